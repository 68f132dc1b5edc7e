/*
 * Measures and paints the callout bubble that a CalloutLook describes. bubbleSize wraps the text
 * to a width budget and adds padding. shadowMargins says how far the blurred shadow spills past
 * the bubble on each side. paint draws the shadow, the rounded fill and the text with the same
 * flags used for measuring, so the measured wrap and the drawn wrap agree.
 */
#include "ui/theme/style/callout_painter.h"

#include "ui/theme/style/kelvo_shadow.h"

#include <QFontMetrics>
#include <QPainter>

namespace {
constexpr int kTextFlags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap;

// No offset and no spread, so the shadow spills evenly, matching the four equal margins from
// shadowMargins.
ShadowSpec shadowOf(const CalloutLook& look) { return {look.shadow, look.shadowBlur, {}, 0}; }
}  // namespace

QSize CalloutPainter::bubbleSize(const CalloutLook& look, const QString& text, int maxWidth) {
  const int horizontal = look.padding.left() + look.padding.right();
  const int vertical = look.padding.top() + look.padding.bottom();
  // At least 1, so a maxWidth below the padding still gives a usable layout rectangle.
  const int textWidth = std::max(1, maxWidth - horizontal);
  const QFontMetrics metrics(look.font);
  // The 100000 height is room enough that only the width limits wrapping.
  const QRect bounds = metrics.boundingRect(QRect(0, 0, textWidth, 100000), kTextFlags, text);
  // Never narrower than a round bubble.
  const int width = std::max(bounds.width() + horizontal, int(2 * look.radius));
  // The width is capped at maxWidth, but never below horizontal + 1. That cap matters when the
  // round minimum or an unbreakable word is wider than the budget: with padding 32 and maxWidth 20
  // the width is at most 33.
  return {std::min(width, std::max(maxWidth, horizontal + 1)), bounds.height() + vertical};
}

QMargins CalloutPainter::shadowMargins(const CalloutLook& look) {
  const int r = KelvoShadow::reach(shadowOf(look));
  return {r, r, r, r};
}

void CalloutPainter::paint(QPainter& painter, const QRectF& bubble, const CalloutLook& look, const QString& text) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  KelvoShadow::paint(painter, bubble, look.radius, shadowOf(look));
  painter.setPen(Qt::NoPen);
  painter.setBrush(look.background);
  painter.drawRoundedRect(bubble, look.radius, look.radius);
  painter.setFont(look.font);
  painter.setPen(look.text);
  // Text goes inside the padding with the same flags bubbleSize measured with.
  painter.drawText(bubble.marginsRemoved(QMarginsF(look.padding)), kTextFlags, text);
  painter.restore();
}
