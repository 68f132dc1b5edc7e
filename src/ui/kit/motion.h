#pragma once

#include <QObject>

class QVariantAnimation;

// One switch for every animation of the kit. Tests and reduced motion turn it off; animated
// values then jump straight to their end, so nothing waits on a clock.
class Motion {
public:
  static constexpr int kDurationMs = 200;

  static bool enabled();
  // Turning motion off also finishes every move that is running.
  static void setEnabled(bool enabled);
};

// A number that moves to its targets over time, owned by the widget that paints it: the
// widget repaints on valueChanged and reads value() while painting.
class MotionValue : public QObject {
  Q_OBJECT
public:
  explicit MotionValue(double initial = 0, QObject* parent = nullptr);

  double value() const { return _value; }
  double target() const { return _target; }
  bool isRunning() const;

  // Moves from wherever it is now, so reversing half-way never jumps. While motion is off
  // (or durationMs is 0) it arrives at once.
  void animateTo(double target, int durationMs = Motion::kDurationMs);
  void jumpTo(double target);

signals:
  void valueChanged(double value);
  // The target was reached, by a move or a jump.
  void finished();

private:
  void setValue(double value);

  QVariantAnimation* _animation;
  double _value;
  double _target;
};
