#pragma once

#include <QWidget>

#include <functional>
#include <memory>

// The one main window: title, place and size in logical pixels, and the application's
// root inside it. It is shown only once its first frame has been drawn.
class HostWindow : public QWidget {
  Q_OBJECT
public:
  static inline const QString kTitle = QStringLiteral("Kelvo Suite Sound Recorder");
  static constexpr QPoint kOrigin{10, 10};
  static constexpr QSize kSize{1280, 720};
  // How long afterFirstFrame waits for a window that is not shown on the screen.
  static constexpr int kFirstFrameWaitMs = 2000;

  explicit HostWindow(QWidget* root);

  // Lays out and paints the first frame off screen, then shows the window.
  void showWhenDrawn();
  // Calls then once, when the window's first exposure has been painted, or after
  // kFirstFrameWaitMs when the window is not exposed by then (started minimised).
  void afterFirstFrame(std::function<void()> then);

  // Shows the window again where the user left it, out of the task bar if it was minimised,
  // above the other windows and with the keyboard focus.
  void bringToFront();
};
