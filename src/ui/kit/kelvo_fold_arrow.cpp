/*
 * Paints a round badge with a surface fill and a faint orchid ring, holding a chevron rotated by
 * an animated turn value. setOpen animates the turn between 0 and 0.5, and each step repaints.
 * Mouse events pass through it.
 */
#include "ui/kit/kelvo_fold_arrow.h"

#include "ui/kit/motion.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/icons.h"
#include "ui/theme/kelvo_tint.h"
#include "ui/theme/themed.h"

#include <QPainter>

#include <cmath>

namespace {
// Turns are fractions of a full circle: 0.5 × 360 gives 180 degrees.
constexpr double kOpenTurn = 0.5;
// A 34 arrow gets a chevron of 23.8.
constexpr double kChevronShare = 0.7;
}  // namespace

KelvoFoldArrow::KelvoFoldArrow(bool open, double size, QWidget* parent)
    : QWidget(parent), _open(open), _size(size), _turn(new MotionValue(open ? kOpenTurn : 0, this)) {
  const int side = static_cast<int>(std::ceil(size));
  setFixedSize(side, side);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  connect(_turn, &MotionValue::valueChanged, this, qOverload<>(&QWidget::update));
  Themed::follow(this, [this] { update(); });
}

void KelvoFoldArrow::setOpen(bool open) {
  if (open == _open) return;
  _open = open;
  _turn->animateTo(open ? kOpenTurn : 0);
}

double KelvoFoldArrow::turn() const { return _turn->value(); }

void KelvoFoldArrow::paintEvent(QPaintEvent*) {
  const ColorScheme& scheme = AppTheme::instance().scheme();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  const QRectF area = rect();
  painter.setBrush(scheme.surface);
  painter.setPen(QPen(withOpacity(KelvoColors::kOrchid, 0.6), 1));
  // Inset by half the pen so that the 1-pixel ring is not clipped at the edges.
  painter.drawEllipse(area.adjusted(0.5, 0.5, -0.5, -0.5));

  painter.translate(area.center());
  painter.rotate(_turn->value() * 360);
  // The box is centred on the translated origin, so the chevron turns about its own middle.
  const QRectF box(-area.width() / 2, -area.height() / 2, area.width(), area.height());
  Icons::paint(painter, box, QStringLiteral("expand_more"), scheme.onSurfaceVariant, _size * kChevronShare);
}
