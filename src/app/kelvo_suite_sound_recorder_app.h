#pragma once

#include <QWidget>

class Navigator;

// The root of the program: the text size around everything, then the now-playing bar above
// the navigator whose home screen is the recordings page. What wraps the navigator stays in
// place while screens are pushed and popped beneath it.
class KelvoSuiteSoundRecorderApp : public QWidget {
  Q_OBJECT
public:
  explicit KelvoSuiteSoundRecorderApp(QWidget* parent = nullptr);

  // The application's navigator, reachable from outside any screen.
  static Navigator* navigator();

protected:
  void paintEvent(QPaintEvent* event) override;
  // Sound and video files dropped anywhere on the window are added to the recordings.
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

private:
  Navigator* _navigator;
};
