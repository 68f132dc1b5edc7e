/*
 * Builds the bar's row of controls and keeps it in step with NowPlaying. Clicks and slider drags
 * become detached NowPlaying tasks, and every change notification runs _redraw, which rewrites the
 * title, the slider and the time. The button icons are rebuilt only when the playing state flips
 * or the theme changes, and _buttonsShowPlaying records which icon is showing.
 */
#include "media/now_playing_bar.h"

#include "base/detached.h"
#include "media/audio_bar.h"
#include "media/now_playing.h"
#include "media/seek_slider.h"
#include "ui/kit/kelvo_elided_label.h"
#include "ui/kit/readable_width.h"
#include "ui/notification/tabular_figures.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/icons.h"
#include "ui/theme/themed.h"

#include <QHBoxLayout>
#include <QToolButton>

namespace {
constexpr int kEndGap = 4;
constexpr int kTimeGap = 8;
constexpr int kTouch = 40;
constexpr int kSymbol = 24;
// A pointer to a scheme member, read against the current scheme each time icons are made, so a
// theme change picks up its colour.
constexpr ColorRole kInk = &ColorScheme::onSecondaryContainer;

QToolButton* compactButton() {
  auto* button = new QToolButton;
  button->setAutoRaise(true);
  button->setFixedSize(kTouch, kTouch);
  button->setIconSize(QSize(kSymbol, kSymbol));
  button->setCursor(Qt::PointingHandCursor);
  button->setFocusPolicy(Qt::StrongFocus);
  return button;
}

// The tooltip and the accessible name share one text with the icon's meaning.
void announce(QToolButton* button, const QString& icon, const QString& name) {
  button->setIcon(Icons::icon(icon, AppTheme::instance().scheme().*kInk));
  button->setToolTip(name);
  button->setAccessibleName(name);
}
}  // namespace

NowPlayingBar::NowPlayingBar(NowPlaying& nowPlaying, QWidget* parent) : QWidget(parent), _nowPlaying(nowPlaying) {
  setFixedHeight(kHeight);
  _play = compactButton();
  connect(_play, &QToolButton::clicked, this, [this] {
    // Pause or resume is chosen from the state at the moment of the click.
    startDetached(_nowPlaying.playing() ? _nowPlaying.pause() : _nowPlaying.resume(),
                  QStringLiteral("now playing bar"));
  });
  _stop = compactButton();
  connect(_stop, &QToolButton::clicked, this,
          [this] { startDetached(_nowPlaying.stop(), QStringLiteral("now playing bar")); });
  _title = new KelvoElidedLabel;
  Themed::text(_title, TextRole::labelLarge, kInk, 700);
  _slider = new SeekSlider(SeekBarStyle{kInk});
  connect(_slider, &SeekSlider::seekRequested, this, [this](std::chrono::milliseconds at) {
    startDetached(_nowPlaying.seek(at), QStringLiteral("now playing bar"));
  });
  _time = new TabularFigures(QStringLiteral("00:00 / 00:00"));
  Themed::text(_time, TextRole::labelSmall, kInk);

  // On a wide window the controls keep to the readable column, in line with the content.
  auto* controls = new QWidget;
  (new ReadableWidthLayout(this))->addWidget(controls);
  auto* row = new QHBoxLayout(controls);
  row->setContentsMargins(kEndGap, 0, kEndGap, 0);
  row->setSpacing(0);
  row->addWidget(_play);
  row->addWidget(_stop);
  row->addSpacing(kEndGap);
  // Title and slider share the spare width 2:3. The Ignored horizontal policy below keeps either
  // from claiming room for its content, so a long title elides instead of widening the row.
  row->addWidget(_title, 2);
  row->addWidget(_slider, 3);
  row->addWidget(_time);
  row->addSpacing(kTimeGap);
  _title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  _slider->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  // The icons' colour is fixed when they are made, so each theme change rebuilds them.
  Themed::follow(this, [this] { _paintButtons(); });
  connect(&_nowPlaying, &ChangeNotifier::changed, this, &NowPlayingBar::_redraw);
  // Run once so the bar is right before the first change arrives.
  _redraw();
}

void NowPlayingBar::_paintButtons() {
  if (_nowPlaying.playing()) {
    announce(_play, QStringLiteral("pause"), QStringLiteral("Pause"));
  } else {
    announce(_play, QStringLiteral("play_arrow"), QStringLiteral("Play"));
  }
  announce(_stop, QStringLiteral("stop"), QStringLiteral("Stop"));
  _buttonsShowPlaying = _nowPlaying.playing();
}

void NowPlayingBar::_redraw() {
  // Icons are rebuilt only when playing flips, not on every position tick.
  if (_nowPlaying.playing() != _buttonsShowPlaying) _paintButtons();
  _title->setText(_nowPlaying.title());
  const auto position = _nowPlaying.position();
  const auto duration = _nowPlaying.duration();
  // With the duration still zero, the slider is told it is unknown and the time shows the position
  // alone rather than position and length.
  const bool known = duration > std::chrono::milliseconds(0);
  _slider->showPosition(position, duration, known);
  _time->setText(known ? AudioBar::clockText(position) + QStringLiteral(" / ") + AudioBar::clockText(duration)
                       : AudioBar::clockText(position));
}
