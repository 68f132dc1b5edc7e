/*
 * Lays a snapshot of a root widget over it and fades the snapshot out whenever AppTheme announces
 * a change, so the old look dissolves into the new one. The overlay is a hidden child of the root.
 * The theme signal grabs the picture and shows the overlay. A MotionValue then takes its opacity
 * from 1 to 0, repainting on each step until the fade ends and the overlay hides again. An event
 * filter on the root keeps the overlay sized to the root and above children added later.
 */
#include "ui/theme/theme_cross_fade.h"

#include "ui/kit/motion.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/kelvo_tokens.h"

#include <QEvent>
#include <QPainter>

ThemeCrossFade* ThemeCrossFade::install(QWidget* root) { return new ThemeCrossFade(root); }

ThemeCrossFade::ThemeCrossFade(QWidget* root) : QWidget(root), _root(root), _fade(new MotionValue(0, this)) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setFocusPolicy(Qt::NoFocus);
  hide();
  root->installEventFilter(this);
  connect(&AppTheme::instance(), &AppTheme::aboutToChange, this, &ThemeCrossFade::takePicture);
  connect(_fade, &MotionValue::valueChanged, this, &ThemeCrossFade::fadeStep);
  connect(_fade, &MotionValue::finished, this, &ThemeCrossFade::fadeStep);
}

double ThemeCrossFade::opacity() const { return isVisible() ? _fade->value() : 0.0; }

void ThemeCrossFade::takePicture() {
  // With motion off or the root not on show, no picture is taken and the switch stays instant.
  if (!Motion::enabled() || !_root->isVisible()) return;
  // A fade still running is not part of the picture: the look under it is.
  hide();
  _picture = _root->grab();
  setGeometry(_root->rect());
  raise();
  show();
  _fade->jumpTo(1);
  _fade->animateTo(0, kelvo_tokens::kShortMotionMs);
}

void ThemeCrossFade::fadeStep() {
  // Both must be 0: a fade just restarted has target 0 but value 1, so it keeps drawing.
  if (_fade->value() <= 0 && _fade->target() <= 0) {
    hide();
    _picture = QPixmap();
    return;
  }
  update();
}

bool ThemeCrossFade::eventFilter(QObject* watched, QEvent* event) {
  if (watched == _root && event->type() == QEvent::Resize) setGeometry(_root->rect());
  // Whatever the root gains later still lies under the fade.
  if (watched == _root && event->type() == QEvent::ChildAdded && isVisible()) raise();
  // Returns false so the root still handles every event itself.
  return false;
}

void ThemeCrossFade::paintEvent(QPaintEvent*) {
  if (_picture.isNull()) return;
  QPainter painter(this);
  painter.setOpacity(_fade->value());
  painter.drawPixmap(rect(), _picture);
}
