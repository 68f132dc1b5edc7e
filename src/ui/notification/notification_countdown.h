#pragma once

#include <QColor>
#include <QTimer>
#include <QWidget>

#include <functional>

class QToolButton;
class TabularFigures;

// How long a banner has left, counted down in steps of 250 ms, with a button that pauses
// and resumes it. Runs out by calling its time-out action once.
class NotificationCountdown : public QWidget {
  Q_OBJECT
public:
  static constexpr int kTickMs = 250;

  NotificationCountdown(int totalMs, QColor foreground, std::function<void()> onTimeout,
                        QWidget* parent = nullptr);

  int leftMs() const { return _leftMs; }
  bool isPaused() const { return _paused; }
  bool isRunning() const { return _timer.isActive(); }
  // Whole seconds left, rounded up: what the banner shows before "s".
  int secondsShown() const;
  QString shownText() const;
  QString accessibleLabel() const;
  TabularFigures* figures() const { return _seconds; }

  // One step of the countdown; the timer calls it every 250 ms.
  void tick();
  void togglePause();

protected:
  void showEvent(QShowEvent* event) override;

private:
  void redraw();
  void start();

  int _leftMs;
  QColor _foreground;
  std::function<void()> _onTimeout;
  QTimer _timer;
  bool _paused = false;
  bool _started = false;
  QToolButton* _pause;
  TabularFigures* _seconds;
};
