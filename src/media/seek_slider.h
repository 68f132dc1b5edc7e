#pragma once

#include "ui/theme/color_scheme.h"

#include <QSlider>

#include <chrono>

// How a player's position slider looks: a thin track in one colour role, the
// part still to play faded, a round thumb and no highlight around it.
struct SeekBarStyle {
  ColorRole colour = &ColorScheme::onSurface;
  double track = 3;
  double thumb = 12;
  double inactiveOpacity = 0.3;
};

// A position slider over milliseconds. It shows what it is told, except while
// the user holds it, and asks to seek at every movement the user makes.
class SeekSlider : public QSlider {
  Q_OBJECT
public:
  using Ms = std::chrono::milliseconds;

  explicit SeekSlider(SeekBarStyle look = {}, QWidget* parent = nullptr);

  // A length of zero shows 0 out of 1, disabled. Seeking is offered only when
  // canSeek.
  void showPosition(Ms position, Ms length, bool canSeek);

signals:
  void seekRequested(std::chrono::milliseconds position);

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  SeekBarStyle _look;
  bool _updating = false;
};
