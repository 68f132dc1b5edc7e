/*
 * Puts the now-playing bar above a child screen and shows it only while NowPlaying has something
 * loaded. The bar lives in an Overlay inside a fixed-height area at the top of a column. When
 * loading starts, a new BarSurface wrapping a fresh NowPlayingBar is inserted; when it ends, every
 * entry is removed. The safe-area insets are split: the area takes the top inset, and a Navigator
 * child gets the rest, with its top zeroed while the bar shows.
 */
#include "media/now_playing_bar_host.h"

#include "media/now_playing.h"
#include "media/now_playing_bar.h"
#include "ui/kit/motion.h"
#include "ui/kit/scroll_hold.h"
#include "ui/navigator/navigator.h"
#include "ui/navigator/overlay.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/kelvo_tint.h"
#include "ui/theme/kelvo_tokens.h"

#include <QPainter>
#include <QVBoxLayout>

namespace {
// The bar's surface: the secondary container colour, moving to the new one over
// a short time when the theme changes.
class BarSurface : public QWidget {
public:
  // A fade of 1 shows the target colour fully, so the surface starts settled on the current theme.
  explicit BarSurface(QWidget* content) : _fade(new MotionValue(1, this)) {
    _to = colour();
    _from = _to;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);
    connect(_fade, &MotionValue::valueChanged, this, qOverload<>(&QWidget::update));
    connect(&AppTheme::instance(), &ChangeNotifier::changed, this, [this] {
      // Starts from the colour on screen rather than the old theme's, so a theme change in the
      // middle of a fade carries on without a jump.
      _from = shown();
      _to = colour();
      _fade->jumpTo(0);
      _fade->animateTo(1, kelvo_tokens::kShortMotionMs);
    });
  }

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), shown());
  }

private:
  static QColor colour() { return AppTheme::instance().scheme().secondaryContainer; }
  QColor shown() const { return blendOver(_to, _fade->value(), _from); }

  MotionValue* _fade;
  QColor _from;
  QColor _to;
};
}  // namespace

NowPlayingBarHost::NowPlayingBarHost(QWidget* child, NowPlaying* nowPlaying, QWidget* parent)
    : QWidget(parent), _nowPlaying(nowPlaying ? *nowPlaying : NowPlaying::instance()), _child(child) {
  _area = new QWidget;
  _layer = new Overlay;
  auto* holder = new QVBoxLayout(_area);
  holder->setSpacing(0);
  holder->addWidget(_layer);
  _area->hide();
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(_area);
  column->addWidget(child, 1);
  connect(&_nowPlaying, &ChangeNotifier::changed, this, &NowPlayingBarHost::_follow);
  _follow();
}

bool NowPlayingBarHost::barShown() const { return _shown; }

// Null while hidden; otherwise the bar is found inside the first overlay entry's widget.
NowPlayingBar* NowPlayingBarHost::bar() const {
  const QList<OverlayEntry*> entries = _layer->entries();
  if (!_shown || entries.isEmpty()) return nullptr;
  return entries.first()->widget()->findChild<NowPlayingBar*>();
}

void NowPlayingBarHost::setSafeArea(const QMargins& safeArea) {
  _safeArea = safeArea;
  _applySafeArea();
}

// Only a flip between something loaded and nothing loaded changes anything
// here; the bar follows the rest itself.
void NowPlayingBarHost::_follow() {
  const bool loaded = _nowPlaying.current().has_value();
  if (loaded == _shown) return;
  // The screen below moves by the bar's height; its lists scroll by as much, so the next click
  // lands where the user aimed.
  ScrollHold hold(_child);
  _shown = loaded;
  if (loaded) {
    auto* entry = new OverlayEntry(new BarSurface(new NowPlayingBar(_nowPlaying)));
    _layer->insert(entry);
  } else {
    // Every entry goes, so no earlier bar can be left behind.
    for (OverlayEntry* entry : _layer->entries()) entry->remove();
  }
  _area->setVisible(loaded);
  // Height and insets depend on _shown, so they are set before the hold is released.
  _applySafeArea();
  hold.release();
}

void NowPlayingBarHost::_applySafeArea() {
  // A top inset of 24, for example, makes the area 68 px high: 44 for the bar and 24 above it.
  _area->setFixedHeight(NowPlayingBar::kHeight + _safeArea.top());
  _area->layout()->setContentsMargins(_safeArea.left(), _safeArea.top(), _safeArea.right(), 0);
  if (auto* navigator = qobject_cast<Navigator*>(_child)) {
    QMargins below = _safeArea;
    // While the bar shows, the area already takes the top inset, so the child must not pad for it
    // again.
    if (_shown) below.setTop(0);
    navigator->setSafeArea(below);
  }
}
