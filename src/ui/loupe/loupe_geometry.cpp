/*
 * Places the hold loupe's two lenses, which share one left edge, and the pill, and picks the
 * pill's wording from the field's selection and the clipboard.
 */
#include "ui/loupe/loupe_geometry.h"

#include <algorithm>

namespace loupe_geometry {

double lensLeft(double x, double width) {
  // A negative left edge centres the lens: width 200 gives -15.
  if (width < kDiameter) return (width - kDiameter) / 2;
  // For example, width 400 and x 10 give clamp(-105, 0, 170) = 0.
  return std::clamp(x - kDiameter / 2, 0.0, width - kDiameter);
}

QRectF upperLens(QPointF finger, double width) {
  return QRectF(lensLeft(finger.x(), width), finger.y() - kGap - kDiameter, kDiameter, kDiameter);
}

QRectF lowerLens(QPointF finger, double width) {
  return QRectF(lensLeft(finger.x(), width), finger.y() + kGap, kDiameter, kDiameter);
}

double pillTop(QPointF finger, double width) {
  const QRectF upper = upperLens(finger, width);
  // When the upper lens starts above the layer, the pill sits on the lower lens instead.
  const QRectF lens = upper.top() < 0 ? lowerLens(finger, width) : upper;
  return lens.top() + kDiameter - kPillLift;
}

std::optional<QString> hintFor(const FieldState& field, bool clipboardHasText) {
  const bool valid = field.selectionStart >= 0 && field.selectionEnd >= 0;
  const bool selection = valid && field.selectionStart != field.selectionEnd;
  const bool canPaste = clipboardHasText && !field.readOnly;
  if (selection && canPaste) return QStringLiteral("Release to copy/paste");
  if (selection) return QStringLiteral("Release to copy");
  // Paste needs a valid cursor position; -1 means there is no position.
  if (canPaste && valid) return QStringLiteral("Release to paste");
  return std::nullopt;
}
}  // namespace loupe_geometry
