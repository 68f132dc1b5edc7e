#pragma once

#include <QPixmap>
#include <QWidget>

class MotionValue;

// Lets a theme switch happen over 200 ms instead of at once: just before the switch it takes
// a picture of the window's content and lays it over the new look, fading it out. Input goes
// straight through to what lies below. With motion off the switch stays instant.
class ThemeCrossFade : public QWidget {
  Q_OBJECT
public:
  // Fades root's whole content on every theme switch from now on; root owns the fade.
  static ThemeCrossFade* install(QWidget* root);

  // How much of the old picture still shows: 1 at the switch, 0 once the fade is over.
  double opacity() const;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

private:
  explicit ThemeCrossFade(QWidget* root);
  void takePicture();
  void fadeStep();

  QWidget* _root;
  QPixmap _picture;
  MotionValue* _fade;
};
