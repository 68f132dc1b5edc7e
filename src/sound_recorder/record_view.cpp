/*
 * Builds the recording screen as a two-page stack. One page holds only the failure text; the other
 * holds the microphone symbol, clock, state word, device line, level bar, notices, the Pause, Stop
 * and Cancel row, and the keep-recording check row. setState picks the page and updates the words
 * and enabled buttons. follow links the clock and level bar to holders that change on their own.
 * The buttons run the actions given at construction, and _restyle recolours for paused or
 * recording on each state change and each theme change.
 */
#include "sound_recorder/record_view.h"

#include "base/desktop_words.h"
#include "sound_recorder/active_recording.h"
#include "sound_recorder/mic_recording.h"
#include "sound_recorder/record_looks.h"
#include "ui/kit/kelvo_symbol.h"
#include "ui/kit/readable_width.h"
#include "ui/kit/shortcut_tip.h"
#include "ui/notification/tabular_figures.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/icons.h"
#include "ui/theme/kelvo_tokens.h"
#include "ui/theme/style/kelvo_style.h"
#include "ui/theme/themed.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

using std::chrono::milliseconds;

namespace {
constexpr int kButtonGap = 12;
constexpr int kKeepRowMaxWidth = 360;

QColor recordingRed() { return QColor(QRgb(kelvo_tokens::kRecordingRedRgb)); }

// The colour of paused things: the scheme's outline colour.
QColor pausedColour() { return AppTheme::instance().scheme().outline; }

// Lays its items out in centred rows, wrapping when the width runs out.
class CentredFlowLayout : public QLayout {
public:
  explicit CentredFlowLayout(QWidget* parent, int gap) : QLayout(parent), _gap(gap) {
    setContentsMargins(0, 0, 0, 0);
  }
  // The layout owns its items, so each one taken out is deleted; takeAt returns null once none are
  // left, which ends the loop.
  ~CentredFlowLayout() override {
    while (QLayoutItem* item = takeAt(0)) delete item;
  }
  void addItem(QLayoutItem* item) override { _items.append(item); }
  int count() const override { return int(_items.size()); }
  QLayoutItem* itemAt(int index) const override { return _items.value(index); }
  QLayoutItem* takeAt(int index) override {
    return index >= 0 && index < _items.size() ? _items.takeAt(index) : nullptr;
  }
  Qt::Orientations expandingDirections() const override { return {}; }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), false); }
  // The widest and tallest single item, since at the narrowest width each item can sit on a row of
  // its own.
  QSize minimumSize() const override {
    QSize size;
    for (QLayoutItem* item : _items) size = size.expandedTo(item->minimumSize());
    return size;
  }
  // Every item on one row with a gap between neighbours: the width at which nothing wraps.
  QSize sizeHint() const override {
    int width = 0;
    int height = 0;
    for (QLayoutItem* item : _items) {
      width += item->sizeHint().width() + (width > 0 ? _gap : 0);
      height = std::max(height, item->sizeHint().height());
    }
    return {width, height};
  }
  void setGeometry(const QRect& rect) override {
    QLayout::setGeometry(rect);
    arrange(rect, true);
  }

private:
  // Groups the shown items into rows, left to right, and returns the total height; only when place
  // is true does it set each item's geometry. A row's first item stays on it even when wider than
  // the rectangle. With width 200, gap 12 and items 100, 80 and 90 wide: 100 + 12 + 80 = 192 fits
  // on the first row, and 90 starts a second. The first row is indented (200 - 192) / 2 = 4 and
  // the second 55. Two rows 40 tall measure 40 + 12 + 40 = 92.
  int arrange(const QRect& rect, bool place) const {
    QList<QList<QLayoutItem*>> rows{{}};
    int used = 0;
    for (QLayoutItem* item : _items) {
      if (item->isEmpty()) continue;
      const int width = item->sizeHint().width();
      if (!rows.last().isEmpty() && used + _gap + width > rect.width()) {
        rows.append(QList<QLayoutItem*>());
        used = 0;
      }
      used += (rows.last().isEmpty() ? 0 : _gap) + width;
      rows.last().append(item);
    }
    int y = rect.y();
    for (const QList<QLayoutItem*>& row : rows) {
      int width = 0;
      int height = 0;
      for (QLayoutItem* item : row) {
        width += item->sizeHint().width() + (width > 0 ? _gap : 0);
        height = std::max(height, item->sizeHint().height());
      }
      int x = rect.x() + std::max(0, (rect.width() - width) / 2);
      for (QLayoutItem* item : row) {
        const QSize size = item->sizeHint();
        if (place) item->setGeometry(QRect(QPoint(x, y + (height - size.height()) / 2), size));
        x += size.width() + _gap;
      }
      y += height + _gap;
    }
    // The last row added a trailing gap, which is taken back here; with nothing shown, the single
    // empty row gives 0.
    return y - rect.y() - _gap;
  }

  QList<QLayoutItem*> _items;
  int _gap;
};

// Kind and tone are set here, before giveIcon reads them back from the button.
QPushButton* button(const QString& label, ButtonKind kind, ButtonTone tone = ButtonTone::accent) {
  auto* made = new QPushButton(label);
  KelvoStyle::setButtonKind(made, kind);
  KelvoStyle::setButtonTone(made, tone);
  made->setAccessibleName(label);
  made->setCursor(Qt::PointingHandCursor);
  // Buttons of a row keep their own width; the row wraps them when narrow.
  made->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  return made;
}

// A symbol in the colour the button draws its text in.
void giveIcon(QPushButton* target, const QString& symbol) {
  const ButtonLook look = ButtonLook::of(AppTheme::instance().scheme(), KelvoStyle::buttonKind(target), ButtonState{},
                                         KelvoStyle::buttonTone(target));
  target->setIcon(Icons::icon(symbol, look.content));
  target->setIconSize(QSize(18, 18));
}

// A title and a subtitle beside a check box; a click anywhere on the row sets the box. Its
// words wrap within its width, and it is as tall as they then need.
class CheckRow : public QWidget {
public:
  CheckRow(QCheckBox* box, const QString& title, const QString& subtitle) : _box(box) {
    auto* titleLabel = new QLabel(title);
    auto* subtitleLabel = new QLabel(subtitle);
    titleLabel->setWordWrap(true);
    subtitleLabel->setWordWrap(true);
    Themed::text(titleLabel, TextRole::bodyLarge);
    Themed::text(subtitleLabel, TextRole::bodyMedium, &ColorScheme::onSurfaceVariant);
    auto* words = new QVBoxLayout;
    words->setContentsMargins(0, 0, 0, 0);
    words->setSpacing(0);
    words->addWidget(titleLabel);
    words->addWidget(subtitleLabel);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 4, 8, 4);
    row->setSpacing(16);
    row->addWidget(box, 0, Qt::AlignVCenter);
    row->addLayout(words, 1);
    box->setAccessibleName(title);
    setCursor(Qt::PointingHandCursor);
    // Fixed vertically with height-for-width, so the parent layout asks heightForWidth and gives
    // the row exactly the height its wrapped words need.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
  }

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override { return layout()->totalHeightForWidth(width); }
  QSize sizeHint() const override {
    // Capped at the maximum width (360 for the keep row), with the height the words need at that
    // width, so the hint never asks for more width than the row accepts.
    const int width = std::min(maximumWidth(), layout()->sizeHint().width());
    return {width, heightForWidth(width)};
  }

protected:
  void mouseReleaseEvent(QMouseEvent* event) override {
    // A press that drags out of the row before release does not toggle; a click on the box itself
    // is handled by the box.
    if (rect().contains(event->position().toPoint())) _box->toggle();
  }

private:
  QCheckBox* _box;
};
}  // namespace

RecordLevelBar::RecordLevelBar(QWidget* parent) : QWidget(parent) {
  setFixedSize(kelvo_tokens::kLevelBarWidth, kelvo_tokens::kLevelBarHeight);
  setAccessibleName(QStringLiteral("Level"));
}

// Skips the repaint when the fraction has not moved, since it is set on every change of the level.
void RecordLevelBar::setFraction(double fraction) {
  if (fraction == _fraction) return;
  _fraction = fraction;
  update();
}

QSize RecordLevelBar::sizeHint() const { return {kelvo_tokens::kLevelBarWidth, kelvo_tokens::kLevelBarHeight}; }

void RecordLevelBar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // The radius is capped at half the height, so the ends stay round even if the token radius is
  // larger.
  const double radius = std::min<double>(kelvo_tokens::kLevelBarRadius, height() / 2.0);
  QColor track = recordingRed();
  track.setAlphaF(0.16);
  painter.setPen(Qt::NoPen);
  painter.setBrush(track);
  painter.drawRoundedRect(QRectF(rect()), radius, radius);
  if (_fraction <= 0) return;
  painter.setBrush(recordingRed());
  painter.drawRoundedRect(QRectF(0, 0, width() * _fraction, height()), radius, radius);
}

RecordView::RecordView(Actions actions, QWidget* parent)
    : QWidget(parent), _pages(new QStackedWidget(this)), _error(new QLabel) {
  _error->setWordWrap(true);
  _error->setAlignment(Qt::AlignCenter);
  Themed::text(_error, TextRole::bodyLarge);
  // The error page goes in first and the recording page second; setState relies on the recording
  // page being index 1.
  _pages->addWidget(_error);
  _pages->addWidget(_buildRecording());

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(24, 24, 24, 24);
  layout->addWidget(new KelvoReadableColumn(_pages));

  // An empty action leaves its button doing nothing, rather than calling an empty std::function,
  // which would throw.
  connect(_pause, &QPushButton::clicked, this, [run = actions.pauseOrResume] { if (run) run(); });
  connect(_stop, &QPushButton::clicked, this, [run = actions.stop] { if (run) run(); });
  connect(_cancel, &QPushButton::clicked, this, [run = actions.cancel] { if (run) run(); });
  Themed::follow(this, [this] { _restyle(); });
  // Runs last, once every widget exists: an empty State shows the recording page with "Starting…",
  // the dot hidden, and Pause and Stop disabled.
  setState({});
}

QWidget* RecordView::_buildRecording() {
  auto* content = new QWidget;
  _mic = new KelvoSymbol(QStringLiteral("mic"), 56, recordingRed());
  _dot = new KelvoSymbol(QStringLiteral("fiber_manual_record"), 14, recordingRed());
  _clock = new TabularFigures(QStringLiteral("00:00"));
  _stateLabel = new QLabel;
  _stateLabel->setAlignment(Qt::AlignCenter);
  Themed::text(_stateLabel, TextRole::titleMedium, &ColorScheme::onSurfaceVariant);
  _level = new RecordLevelBar;
  _device = new QLabel;
  _device->setAlignment(Qt::AlignCenter);
  _device->setWordWrap(true);
  _device->hide();
  Themed::text(_device, TextRole::bodyMedium, &ColorScheme::onSurfaceVariant);
  _notices = new QLabel;
  _notices->setAlignment(Qt::AlignCenter);
  _notices->setWordWrap(true);
  _notices->hide();
  Themed::text(_notices, TextRole::bodyLarge, &ColorScheme::error);

  auto* clock = new QHBoxLayout;
  clock->setSpacing(8);
  clock->addStretch(1);
  clock->addWidget(_dot, 0, Qt::AlignVCenter);
  clock->addWidget(_clock, 0, Qt::AlignVCenter);
  clock->addStretch(1);

  _pause = button(QStringLiteral("Pause"), ButtonKind::outlined);
  _stop = button(QStringLiteral("Stop"), ButtonKind::filled, ButtonTone::danger);
  _cancel = button(QStringLiteral("Cancel"), ButtonKind::text);
  auto* buttons = new QWidget;
  auto* flow = new CentredFlowLayout(buttons, kButtonGap);
  flow->addWidget(_pause);
  flow->addWidget(_stop);
  flow->addWidget(_cancel);

  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(16);
  column->addStretch(1);
  column->addWidget(_mic, 0, Qt::AlignHCenter);
  column->addLayout(clock);
  column->addWidget(_stateLabel);
  column->addWidget(_device);
  column->addWidget(_level, 0, Qt::AlignHCenter);
  column->addWidget(_notices);
  column->addSpacing(8);
  column->addWidget(buttons);
  auto* keepRow = new QHBoxLayout;
  keepRow->addStretch(0);
  keepRow->addWidget(_buildKeepRow(), 1);
  keepRow->addStretch(0);
  column->addLayout(keepRow);
  column->addStretch(1);
  return content;
}

QWidget* RecordView::_buildKeepRow() {
  _keep = new QCheckBox;
  ValueHolder<bool>& keep = ActiveRecording::keepWhenAway();
  _keep->setChecked(keep.value());
  // Links both ways: a toggle writes the holder, and a change from elsewhere sets the box.
  // setChecked with the box's current value does not emit toggled, so the echo stops after one
  // round. The holder is captured by reference.
  connect(_keep, &QCheckBox::toggled, this, [&keep](bool checked) { keep.set(checked); });
  connect(&keep, &ChangeNotifier::changed, _keep, [this, &keep] { _keep->setChecked(keep.value()); });
  auto* row = new CheckRow(_keep, QStringLiteral("Record when this screen is not active"),
                           DesktopWords::kKeepRecordingWhenAway);
  row->setMaximumWidth(kKeepRowMaxWidth);
  return row;
}

QString RecordView::clockOf(milliseconds elapsed) { return RecordLooks::time(elapsed); }

void RecordView::setState(const State& state) {
  _state = state;
  // A failure shows only the error page and returns, leaving the recording page's widgets as they
  // last were.
  if (state.error) {
    _error->setText(*state.error);
    _pages->setCurrentWidget(_error);
    return;
  }
  _pages->setCurrentIndex(1);
  _stateLabel->setText(RecordLooks::stateWord(state.started, state.paused));
  _dot->setVisible(state.started && !state.paused);
  // _restyle reads _state, so it must follow the assignment above; it recolours the symbol and
  // clock and renames the pause icon.
  _restyle();
  _pause->setText(state.paused ? QStringLiteral("Resume") : QStringLiteral("Pause"));
  _pause->setAccessibleName(_pause->text());
  _pause->setToolTip(withShortcut(_pause->text(), QKeySequence(Qt::Key_Space)));
  _pause->setEnabled(state.started);
  _stop->setEnabled(state.started);
  // The level is redrawn here because a pause empties the bar even when the level holder has not
  // changed.
  _showLevel();
}

void RecordView::setDevice(const QString& name) {
  _device->setText(name.isEmpty() ? QString() : QStringLiteral("Microphone: %1").arg(name));
  _device->setVisible(!name.isEmpty());
}

void RecordView::setNotices(const QStringList& notices) {
  const QString text = notices.join(QLatin1Char('\n'));
  // Equal text leaves the label alone, so repeating the same notices causes no relayout.
  if (text == _notices->text()) return;
  _notices->setText(text);
  _notices->setVisible(!text.isEmpty());
}

void RecordView::follow(ValueHolder<milliseconds>* elapsed, ValueHolder<double>* level) {
  // A holder is relinked only when it differs from the current one, so repeat calls add no
  // duplicate connections. The old link is dropped first; on the first call it is empty and
  // disconnect does nothing. A null holder leaves that display unlinked.
  if (elapsed != _elapsedHolder) {
    disconnect(_elapsedLink);
    _elapsedHolder = elapsed;
    if (elapsed) _elapsedLink = connect(elapsed, &ChangeNotifier::changed, this, &RecordView::_showTime);
  }
  if (level != _levelHolder) {
    disconnect(_levelLink);
    _levelHolder = level;
    if (level) _levelLink = connect(level, &ChangeNotifier::changed, this, &RecordView::_showLevel);
  }
  // Both displays refresh at once, since the new holders may already hold values that will not be
  // announced again.
  _showTime();
  _showLevel();
}

void RecordView::_restyle() {
  const QColor ink = _state.paused ? pausedColour() : recordingRed();
  _mic->setColour(ink);
  _dot->setColour(recordingRed());
  _clock->setFont(Typography::font(TextRole::displayMedium));
  QPalette palette = _clock->palette();
  palette.setColor(QPalette::WindowText, ink);
  _clock->setPalette(palette);
  giveIcon(_pause, _state.paused ? QStringLiteral("mic") : QStringLiteral("pause"));
  // Room for the longer of its two labels, so the row never moves when it changes.
  _pause->ensurePolished();
  const QString shown = _pause->text();
  int width = 0;
  // The width is the widest of the three labels, so Pause and Resume take the same room. The
  // current text comes last, so the loop leaves the button showing it again.
  for (const QString& label : {QStringLiteral("Pause"), QStringLiteral("Resume"), shown}) {
    _pause->setText(label);
    width = std::max(width, _pause->sizeHint().width());
  }
  _pause->setFixedWidth(width);
  giveIcon(_stop, QStringLiteral("stop"));
}

// With no holder, or once the QPointer has turned null because the holder is gone, the clock reads
// 00:00.
void RecordView::_showTime() { _clock->setText(clockOf(_elapsedHolder ? _elapsedHolder->value() : milliseconds{0})); }

void RecordView::_showLevel() {
  const double level = _levelHolder ? _levelHolder->value() : MicRecording::kSilentDb;
  _level->setFraction(RecordLooks::levelFraction(level, _state.paused));
}

// Empty unless the error page is on show, so an old error left in the label is not reported.
QString RecordView::errorText() const { return _pages->currentWidget() == _error ? _error->text() : QString(); }
QString RecordView::timeText() const { return _clock->text(); }
QString RecordView::stateText() const { return _stateLabel->text(); }
// isHidden reflects the explicit hide done by setDevice and setNotices, not whether the whole view
// is visible.
QString RecordView::deviceText() const { return _device->isHidden() ? QString() : _device->text(); }
QString RecordView::noticeText() const { return _notices->isHidden() ? QString() : _notices->text(); }
