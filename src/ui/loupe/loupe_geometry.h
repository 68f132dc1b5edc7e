#pragma once

#include <QPointF>
#include <QRectF>
#include <QString>

#include <optional>

// Where the hold loupe's two lenses and its pill go, and what the pill says.
namespace loupe_geometry {
inline constexpr double kDiameter = 230;
inline constexpr double kMagnification = 1.5;
inline constexpr double kGap = 70;          // between the finger and each lens
inline constexpr double kPillLift = 42;     // the pill's top above a lens's bottom
inline constexpr double kJumpDistance = 18; // a move farther than this before the lenses show ends the hold

// The lenses' left edge for a finger at x on a layer of width: kept on the layer, or centred
// when the layer is narrower than a lens.
double lensLeft(double x, double width);
QRectF upperLens(QPointF finger, double width);
QRectF lowerLens(QPointF finger, double width);
// The pill's top: near the bottom of the upper lens, or of the lower one when the upper lens
// starts above the layer.
double pillTop(QPointF finger, double width);

// What lifting the finger over the focused text field will offer.
struct FieldState {
  int selectionStart = -1;
  int selectionEnd = -1;
  bool readOnly = false;
};
std::optional<QString> hintFor(const FieldState& field, bool clipboardHasText);
}  // namespace loupe_geometry
