/*
 * Provides the card behind a dialog and the top-rounded panel behind a bottom sheet. Each
 * reparents a content widget to itself, stretches it over its whole rect on resize, and reports
 * the content's height at a width as its own. When a layout request reaches the surface, it calls
 * updateGeometry so whatever places it asks for its height again. Both register with
 * Themed::follow to repaint, and the dialog card also resets its elevation-6 shadow from the
 * scheme's shadow colour there.
 */
#include "ui/dialogs/popup_surfaces.h"

#include "ui/theme/app_theme.h"
#include "ui/theme/kelvo_tokens.h"
#include "ui/theme/style/kelvo_shadow_caster.h"
#include "ui/theme/themed.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

namespace {
int wishedHeight(const QWidget* content, int width) {
  // A null content wants no height; content without height-for-width gives its preferred height
  // whatever the width.
  if (!content) return 0;
  return content->hasHeightForWidth() ? content->heightForWidth(width) : content->sizeHint().height();
}

QSizePolicy heightForWidthPolicy() {
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  return policy;
}

// Its content's wish changed: have whoever places the surface place it again.
bool askToBePlacedAgain(QWidget* surface, QEvent* event) {
  if (event->type() != QEvent::LayoutRequest) return false;
  surface->updateGeometry();
  return true;
}
}  // namespace

KelvoDialogSurface::KelvoDialogSurface(QWidget* content, QWidget* parent) : QWidget(parent), _content(content) {
  _content->setParent(this);
  // The height-for-width policy lets layouts ask heightForWidth instead of treating the size
  // hint's height as fixed.
  setSizePolicy(heightForWidthPolicy());
  auto* shadow = new KelvoShadowCaster(this, kelvo_tokens::kDialogRadius);
  Themed::follow(this, [this, shadow] {
    shadow->setShadows(KelvoShadow::elevation6(AppTheme::instance().scheme().shadow));
    update();
  });
}

int KelvoDialogSurface::heightForWidth(int width) const { return wishedHeight(_content, width); }

QSize KelvoDialogSurface::sizeHint() const {
  // The preferred size is the widest allowed, with the height the content wants at exactly that
  // width.
  const int width = kelvo_tokens::kDialogMaxWidth;
  return {width, heightForWidth(width)};
}

void KelvoDialogSurface::resizeEvent(QResizeEvent*) { _content->setGeometry(rect()); }

bool KelvoDialogSurface::event(QEvent* event) {
  // The LayoutRequest is still handed on to QWidget::event; the helper's result is not used.
  askToBePlacedAgain(this, event);
  return QWidget::event(event);
}

void KelvoDialogSurface::paintEvent(QPaintEvent*) {
  const ColorScheme& scheme = AppTheme::instance().scheme();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  // An invalid container colour falls back to the plain surface colour.
  painter.setBrush(scheme.surfaceContainerHigh.isValid() ? scheme.surfaceContainerHigh : scheme.surface);
  painter.drawRoundedRect(QRectF(rect()), kelvo_tokens::kDialogRadius, kelvo_tokens::kDialogRadius);
}

KelvoSheetSurface::KelvoSheetSurface(QWidget* content, QWidget* parent) : QWidget(parent), _content(content) {
  _content->setParent(this);
  setSizePolicy(heightForWidthPolicy());
  Themed::follow(this, [this] { update(); });
}

int KelvoSheetSurface::heightForWidth(int width) const { return wishedHeight(_content, width); }

QSize KelvoSheetSurface::sizeHint() const {
  const int width = kelvo_tokens::kSheetMaxWidth;
  return {width, heightForWidth(width)};
}

void KelvoSheetSurface::resizeEvent(QResizeEvent*) { _content->setGeometry(rect()); }

bool KelvoSheetSurface::event(QEvent* event) {
  askToBePlacedAgain(this, event);
  return QWidget::event(event);
}

void KelvoSheetSurface::paintEvent(QPaintEvent*) {
  const ColorScheme& scheme = AppTheme::instance().scheme();
  const double r = kelvo_tokens::kSheetRadius;
  const QRectF area = rect();
  // Rounded at the top, square at the bottom.
  QPainterPath shape;
  shape.moveTo(area.left(), area.bottom() + 1);
  shape.lineTo(area.left(), area.top() + r);
  // Each arc spans a 2r square in a top corner, sweeping 90 degrees clockwise: left to top here,
  // top to right in the next arc.
  shape.arcTo(QRectF(area.left(), area.top(), 2 * r, 2 * r), 180, -90);
  shape.lineTo(area.right() + 1 - r, area.top());
  shape.arcTo(QRectF(area.right() + 1 - 2 * r, area.top(), 2 * r, 2 * r), 90, -90);
  shape.lineTo(area.right() + 1, area.bottom() + 1);
  shape.closeSubpath();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillPath(shape, scheme.surfaceContainerLow.isValid() ? scheme.surfaceContainerLow : scheme.surface);
}
