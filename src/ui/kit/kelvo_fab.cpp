/*
 * Paints a rounded square button inside a transparent margin that holds its shadow, and only
 * presses on the face count as clicks. Colours are read from the current scheme through member
 * pointers at every paint, and a theme change repaints the button.
 */
#include "ui/kit/kelvo_fab.h"

#include "ui/theme/app_theme.h"
#include "ui/theme/icons.h"
#include "ui/theme/kelvo_tint.h"
#include "ui/theme/style/kelvo_shadow.h"
#include "ui/theme/themed.h"

#include <QPainter>

namespace {
constexpr double kRadius = 28;
constexpr int kShadowRoom = 12;
}  // namespace

KelvoFab::KelvoFab(QString icon, QString tooltip, ColorRole background, ColorRole foreground, int iconSize,
                   QWidget* parent)
    : QAbstractButton(parent), _icon(std::move(icon)), _background(background), _foreground(foreground),
      _iconSize(iconSize) {
  setToolTip(tooltip);
  setAccessibleName(tooltip);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_Hover);
  // Starts at its hint, so a button placed without a layout still has its size.
  resize(sizeHint());
  Themed::follow(this, [this] { update(); });
}

// 96 + 2 × 12 = 120 on each side.
QSize KelvoFab::sizeHint() const { return {kSize + 2 * kShadowRoom, kSize + 2 * kShadowRoom}; }

QRect KelvoFab::face() const { return QRect(kShadowRoom, kShadowRoom, kSize, kSize); }

bool KelvoFab::hitButton(const QPoint& pos) const { return face().contains(pos); }

void KelvoFab::paintEvent(QPaintEvent*) {
  const ColorScheme& scheme = AppTheme::instance().scheme();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF shape = face();
  // The shadows are drawn first so that the face covers their inner part.
  for (const ShadowSpec& shadow : KelvoShadow::elevation6(scheme.shadow)) {
    KelvoShadow::paint(painter, shape, kRadius, shadow);
  }
  QColor fill = scheme.*_background;
  const QColor ink = scheme.*_foreground;
  // Hover, focus and press lay the symbol's colour thinly over the face.
  const double overlay = isDown() ? 0.12 : (underMouse() || hasFocus()) ? 0.08 : 0.0;
  if (overlay > 0) fill = blendOver(ink, overlay, fill);
  painter.setPen(Qt::NoPen);
  painter.setBrush(fill);
  painter.drawRoundedRect(shape, kRadius, kRadius);
  // The symbol is drawn last, on top of the face and its overlay.
  Icons::paint(painter, shape, _icon, ink, _iconSize);
}
