/*
 * Counts a banner's time down in ticks of kTickMs, showing the whole seconds left beside a pause
 * button. The timer starts at the first show, pausing stops it and resuming starts it again. Each
 * change redraws the figure, icon, tooltip and accessible names. When the time runs out the timer
 * stops and the timeout callback runs.
 */
#include "ui/notification/notification_countdown.h"

#include "ui/notification/tabular_figures.h"
#include "ui/theme/icons.h"
#include "ui/theme/themed.h"

#include <QHBoxLayout>
#include <QToolButton>

NotificationCountdown::NotificationCountdown(int totalMs, QColor foreground, std::function<void()> onTimeout,
                                             QWidget* parent)
    : QWidget(parent),
      _leftMs(totalMs),
      _foreground(std::move(foreground)),
      _onTimeout(std::move(onTimeout)),
      _pause(new QToolButton(this)),
      // Room for two digits, so the banner's text never moves as the figure counts.
      _seconds(new TabularFigures(QStringLiteral("00s"), this)) {
  _timer.setInterval(kTickMs);
  connect(&_timer, &QTimer::timeout, this, &NotificationCountdown::tick);
  connect(_pause, &QToolButton::clicked, this, &NotificationCountdown::togglePause);
  _pause->setAutoRaise(true);
  _pause->setIconSize(QSize(18, 18));

  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(_pause);
  layout->addWidget(_seconds);

  Themed::follow(_seconds, [this] {
    QFont font = Typography::font(TextRole::labelLarge);
    _seconds->setFont(font);
    QPalette palette = _seconds->palette();
    palette.setColor(QPalette::WindowText, _foreground);
    _seconds->setPalette(palette);
  });
  redraw();
}

// Rounds up, so 2500 ms shows 3s and 1 ms shows 1s.
int NotificationCountdown::secondsShown() const { return (_leftMs + 999) / 1000; }

QString NotificationCountdown::shownText() const { return QString::number(secondsShown()) + QLatin1Char('s'); }

QString NotificationCountdown::accessibleLabel() const {
  const QString left = QString::number(secondsShown()) + QStringLiteral(" seconds left");
  return _paused ? QStringLiteral("Paused, ") + left : left;
}

void NotificationCountdown::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Starts at the first show only, so no time passes before the banner can be seen, and later
  // shows do not restart it.
  if (!_started) start();
}

void NotificationCountdown::start() {
  _started = true;
  // A countdown paused before it was shown waits for a resume.
  if (!_paused) _timer.start();
}

void NotificationCountdown::tick() {
  const int left = _leftMs - kTickMs;
  // When kTickMs or less remains, the timer stops and the callback runs without a redraw, so 0s is
  // never shown.
  if (left > 0) {
    _leftMs = left;
    redraw();
    return;
  }
  _timer.stop();
  if (_onTimeout) _onTimeout();
}

void NotificationCountdown::togglePause() {
  _paused = !_paused;
  if (_paused) {
    _timer.stop();
  } else {
    // Starting again begins a full interval, so the part of a tick that passed before the pause is
    // not counted.
    _timer.start();
  }
  redraw();
}

void NotificationCountdown::redraw() {
  _seconds->setText(shownText());
  _seconds->setAccessibleName(accessibleLabel());
  _pause->setIcon(Icons::icon(_paused ? QStringLiteral("play_arrow") : QStringLiteral("pause"), _foreground));
  _pause->setToolTip(_paused ? QStringLiteral("Resume the countdown") : QStringLiteral("Pause the countdown"));
  _pause->setAccessibleName(_pause->toolTip());
}
