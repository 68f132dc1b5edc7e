/*
 * Builds the callout bubble's colours, bold title font and faint shadow from a colour scheme,
 * either a given one or the app theme's current one. It also places a bubble of a given size next
 * to a control inside its window's bounds. The placement is plain integer arithmetic on rectangles
 * and takes the bubble size as given.
 */
#include "ui/theme/style/callout_look.h"

#include "ui/theme/app_theme.h"
#include "ui/theme/kelvo_tint.h"
#include "ui/theme/typography.h"

#include <algorithm>

CalloutLook CalloutLook::of(const ColorScheme& scheme) {
  CalloutLook look;
  look.background = scheme.inverseSurface;
  look.text = scheme.onInverseSurface;
  look.font = Typography::font(TextRole::titleMedium, 700);
  look.shadow = withOpacity(scheme.shadow, 0.25);
  return look;
}

CalloutLook CalloutLook::current() { return of(AppTheme::instance().scheme()); }

QRect placeCallout(const QRect& control, const QSize& size, const QRect& bounds, int gap, int sideMargin) {
  const int aboveTop = control.top() - gap - size.height();
  // QRect::bottom() is top + height - 1, so the row just under the control is bottom() + 1.
  const int belowTop = control.bottom() + 1 + gap;
  const bool fitsAbove = aboveTop >= bounds.top();
  const bool fitsBelow = belowTop + size.height() <= bounds.bottom() + 1;
  const bool below = !fitsAbove && fitsBelow;
  // When it fits neither way it stays above, pushed down to the bounds' top. Example: control top
  // 200, gap 56, height 40 gives aboveTop 104, which fits when bounds start at 0.
  const int top = below ? belowTop : std::max(aboveTop, bounds.top());

  const int freeWidth = bounds.width() - size.width();
  int left;
  // With no more than 2 * sideMargin spare width the bubble is centred in the window instead.
  // Example: bounds 300 wide, bubble 280 gives freeWidth 20 ≤ 32, so left = bounds.left() + 10.
  // Otherwise freeWidth > 2 * sideMargin keeps clamp's low bound at or below its high bound.
  if (freeWidth <= 2 * sideMargin) {
    left = bounds.left() + freeWidth / 2;
  } else {
    const int centred = control.left() + (control.width() - size.width()) / 2;
    left = std::clamp(centred, bounds.left() + sideMargin, bounds.right() + 1 - sideMargin - size.width());
  }
  return QRect(QPoint(left, top), size);
}
