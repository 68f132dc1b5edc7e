#include "ui/kit/motion.h"

#include "base/change_notifier.h"

#include <QEasingCurve>
#include <QVariantAnimation>

namespace {
bool& motionOn() {
  static bool on = true;
  return on;
}

// Told when motion is switched off, so that running moves end where they were going.
ChangeNotifier& motionSwitch() {
  static auto* notifier = new ChangeNotifier();
  return *notifier;
}
}  // namespace

bool Motion::enabled() { return motionOn(); }

void Motion::setEnabled(bool enabled) {
  if (motionOn() == enabled) return;
  motionOn() = enabled;
  motionSwitch().notifyListeners();
}

MotionValue::MotionValue(double initial, QObject* parent)
    : QObject(parent), _animation(new QVariantAnimation(this)), _value(initial), _target(initial) {
  // Material's standard curve: quick start, gentle landing.
  _animation->setEasingCurve(QEasingCurve::InOutCubic);
  // A stopped animation reports a value too when its end is moved; only a running one counts.
  connect(_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
    if (isRunning()) setValue(value.toDouble());
  });
  connect(_animation, &QVariantAnimation::finished, this, [this] {
    setValue(_target);
    emit finished();
  });
  connect(&motionSwitch(), &ChangeNotifier::changed, this, [this] {
    if (!Motion::enabled() && isRunning()) jumpTo(_target);
  });
}

bool MotionValue::isRunning() const { return _animation->state() == QAbstractAnimation::Running; }

void MotionValue::animateTo(double target, int durationMs) {
  if (!Motion::enabled() || durationMs <= 0) {
    jumpTo(target);
    return;
  }
  if (target == _target && (isRunning() || _value == target)) return;
  _target = target;
  _animation->stop();
  _animation->setStartValue(_value);
  _animation->setEndValue(target);
  _animation->setDuration(durationMs);
  _animation->start();
}

void MotionValue::jumpTo(double target) {
  _animation->stop();
  _target = target;
  setValue(target);
  emit finished();
}

void MotionValue::setValue(double value) {
  if (value == _value) return;
  _value = value;
  emit valueChanged(value);
}
