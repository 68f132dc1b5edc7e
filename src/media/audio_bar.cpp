/*
 * Builds the inline player's row (busy circle or play button, seek slider, the speed button it is
 * given) with a clamped time or error line under it. Presses and seeks go out as signals. setState
 * keeps the whole state and redraws from it only when it differs, and a theme change redraws it
 * too, so every look is derived from _state alone.
 */
#include "media/audio_bar.h"

#include "media/playback_words.h"
#include "media/seek_slider.h"
#include "ui/kit/kelvo_busy_dot.h"
#include "ui/kit/kelvo_clamped_text.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/icons.h"
#include "ui/theme/themed.h"
#include "ui/theme/typography.h"

#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
constexpr int kButton = 40;
constexpr int kBusyGap = 8;
constexpr int kTimeIndent = 8;
constexpr int kTimeLines = 2;
}  // namespace

AudioBar::AudioBar(QWidget* speedButton, QWidget* parent) : QWidget(parent) {
  // The busy circle sits in a box the button's size, inset by the gap on each side: 40 - 2 × 8 =
  // 24 pixels across. Swapping box and button while loading therefore keeps the row from shifting.
  _busyBox = new QWidget;
  _busyBox->setFixedSize(kButton, kButton);
  _busy = new KelvoBusyDot(kButton - 2 * kBusyGap, QColor(), _busyBox);
  _busy->move(kBusyGap, kBusyGap);
  _play = new QToolButton;
  _play->setAutoRaise(true);
  _play->setFixedSize(kButton, kButton);
  _play->setIconSize(QSize(kButton, kButton));
  _play->setCursor(Qt::PointingHandCursor);
  connect(_play, &QToolButton::clicked, this, &AudioBar::toggleRequested);
  _slider = new SeekSlider;
  connect(_slider, &SeekSlider::seekRequested, this, &AudioBar::seekRequested);
  _time = new KelvoClampedText(kTimeLines);

  auto* row = new QHBoxLayout;
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  row->addWidget(_busyBox);
  row->addWidget(_play);
  // Only the slider stretches; the buttons keep their fixed widths.
  row->addWidget(_slider, 1);
  row->addWidget(speedButton);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addLayout(row);
  auto* line = new QHBoxLayout;
  line->setContentsMargins(kTimeIndent, 0, 0, 0);
  line->addWidget(_time);
  column->addLayout(line);
  Themed::follow(this, [this] { _redraw(); });
}

QString AudioBar::clockText(Ms time) { return playbackClock(time); }

void AudioBar::setState(const AudioBarState& state) {
  if (state == _state) return;
  _state = state;
  _redraw();
}

void AudioBar::_redraw() {
  _busyBox->setVisible(_state.loading);
  _play->setVisible(!_state.loading);
  _paintButton();
  _slider->showPosition(_state.position, _state.length, _state.canSeek);
  // The line shows only with an error or a known length; with length zero and no error it hides,
  // and its font, colour and text are left as they were.
  const bool timeShown = _state.error || _state.length > Ms(0);
  _time->setVisible(timeShown);
  if (!timeShown) return;
  const ColorScheme& scheme = AppTheme::instance().scheme();
  _time->setFont(Typography::font(TextRole::labelSmall));
  QPalette palette = _time->palette();
  palette.setColor(QPalette::WindowText, _state.error ? scheme.error : scheme.onSurface);
  _time->setPalette(palette);
  // An error replaces the clock; otherwise the line reads position, a slash and length, each in
  // clockText's format.
  _time->setText(_state.error ? *_state.error
                              : clockText(_state.position) + QStringLiteral(" / ") + clockText(_state.length));
}

void AudioBar::_paintButton() {
  const QString tip = _state.playing ? QStringLiteral("Pause") : QStringLiteral("Play");
  const QString icon = _state.playing ? QStringLiteral("pause_circle_filled") : QStringLiteral("play_circle_filled");
  _play->setToolTip(tip);
  _play->setAccessibleName(tip);
  _play->setIcon(Icons::icon(icon, AppTheme::instance().scheme().onSurface));
}
