#pragma once

#include <QWidget>

#include <memory>

// The one main window: title, place and size in logical pixels, and the application's
// root inside it. It is shown only once its first frame has been drawn.
class HostWindow : public QWidget {
  Q_OBJECT
public:
  static inline const QString kTitle = QStringLiteral("Kelvo Suite Sound Recorder");
  static constexpr QPoint kOrigin{10, 10};
  static constexpr QSize kSize{1280, 720};

  explicit HostWindow(QWidget* root);

  // Lays out and paints the first frame off screen, then shows the window.
  void showWhenDrawn();

  // Shows the window again where the user left it, out of the task bar if it was minimised,
  // above the other windows and with the keyboard focus.
  void bringToFront();
};
