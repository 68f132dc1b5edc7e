/*
 * Provides the painted surface that dialogs and bottom sheets lie on. It holds one content widget
 * that fills it, takes its height from that content's height for a given width, and passes the
 * content's layout requests up. The two styles differ in corner shape, fill colour, shadow and
 * wished width. A shadow caster is made only for raised styles; its shadows and the surface's
 * paint are refreshed through the callback given to Themed::follow.
 */
#include "ui/dialogs/kelvo_popup_surface.h"

#include "ui/theme/app_theme.h"
#include "ui/theme/kelvo_tokens.h"
#include "ui/theme/style/kelvo_shadow_caster.h"
#include "ui/theme/themed.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

namespace {
int wishedHeight(const QWidget* content, int width) {
  if (!content) return 0;
  // Null content gives a height of 0. Content without height-for-width uses its sizeHint height
  // whatever the width.
  return content->hasHeightForWidth() ? content->heightForWidth(width) : content->sizeHint().height();
}

// Rounded at the top, square at the bottom.
QPainterPath roundedAtTheTop(const QRectF& area, double r) {
  QPainterPath shape;
  // The outline runs up the left side, along a quarter arc at the top-left, across the top, along
  // a quarter arc at the top-right and down the right side. The bottom is a straight edge.
  shape.moveTo(area.left(), area.bottom() + 1);
  shape.lineTo(area.left(), area.top() + r);
  shape.arcTo(QRectF(area.left(), area.top(), 2 * r, 2 * r), 180, -90);
  shape.lineTo(area.right() + 1 - r, area.top());
  shape.arcTo(QRectF(area.right() + 1 - 2 * r, area.top(), 2 * r, 2 * r), 90, -90);
  shape.lineTo(area.right() + 1, area.bottom() + 1);
  shape.closeSubpath();
  return shape;
}
}  // namespace

PopupSurfaceStyle PopupSurfaceStyle::dialog() {
  // The fields are, in order: radius, roundedBottom, fill, raised and wishedWidth. So a dialog is
  // rounded all round and raised, while a sheet is square at the bottom and flat.
  return {kelvo_tokens::kDialogRadius, true, &ColorScheme::surfaceContainerHigh, true, kelvo_tokens::kDialogMaxWidth};
}

PopupSurfaceStyle PopupSurfaceStyle::sheet() {
  return {kelvo_tokens::kSheetRadius, false, &ColorScheme::surfaceContainerLow, false, kelvo_tokens::kSheetMaxWidth};
}

KelvoPopupSurface::KelvoPopupSurface(QWidget* content, PopupSurfaceStyle style, QWidget* parent)
    : QWidget(parent), _content(content), _style(style) {
  // Reparenting makes the surface the content's owner; the content is deleted with the surface.
  _content->setParent(this);
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  // A shadow caster is created only for raised styles, so a sheet has none to update.
  KelvoShadowCaster* shadow = _style.raised ? new KelvoShadowCaster(this, _style.radius) : nullptr;
  Themed::follow(this, [this, shadow] {
    if (shadow) shadow->setShadows(KelvoShadow::elevation6(AppTheme::instance().scheme().shadow));
    update();
  });
}

int KelvoPopupSurface::heightForWidth(int width) const { return wishedHeight(_content, width); }

// Asks for the style's width and the content's height at that width.
QSize KelvoPopupSurface::sizeHint() const { return {_style.wishedWidth, heightForWidth(_style.wishedWidth)}; }

void KelvoPopupSurface::resizeEvent(QResizeEvent*) { _content->setGeometry(rect()); }

bool KelvoPopupSurface::event(QEvent* event) {
  // Its content's wish changed: have whoever places the surface place it again.
  if (event->type() == QEvent::LayoutRequest) updateGeometry();
  return QWidget::event(event);
}

void KelvoPopupSurface::paintEvent(QPaintEvent*) {
  const ColorScheme& scheme = AppTheme::instance().scheme();
  // Reads the colour role the style names from the current scheme. An invalid colour falls back to
  // the scheme's surface.
  const QColor& wished = scheme.*_style.fill;
  const QColor& fill = wished.isValid() ? wished : scheme.surface;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  if (_style.roundedBottom) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(rect()), _style.radius, _style.radius);
  } else {
    // Non-rounded bottoms use the path rounded only at the top, so a sheet's bottom corners stay
    // square.
    painter.fillPath(roundedAtTheTop(rect(), _style.radius), fill);
  }
}
