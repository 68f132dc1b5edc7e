#pragma once

#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <functional>
#include <optional>

// One control's explanation: its tooltip text and its bounds in the overlay's coordinates.
struct Hint {
  QString text;
  QRectF control;
};

enum class HintSide { above, below, left, right };

// Where one hint's callout went; no callout makes it a leftover for the legend.
struct PlacedHint {
  std::optional<QRectF> callout;
  QRectF control;
  HintSide side = HintSide::above;
};

struct HintsLayout {
  QList<PlacedHint> placed;  // in hint order
  std::optional<QRectF> legend;
  QRectF pill;  // the closing pill, clear of every control
  double calloutFontSize = 0;
  double legendFontSize = 0;

  // Indexes of the hints without a callout, in hint order (badge n is leftovers()[n - 1]).
  QList<int> leftovers() const;
};

// How the overlay's texts measure. Tests give simple metrics; the overlay uses the fonts'.
struct HintTextMetrics {
  // A callout's text centred, wrapped into maxWidth, at most three lines.
  std::function<QSizeF(const QString& text, double fontSize, double maxWidth)> callout;
  // The height of one line of legend text.
  std::function<double(double fontSize)> legendLine;
};

struct HintsArea {
  QSizeF size;
  double topInset = 0;
  double bottomInset = 0;
  QSizeF pill;  // the closing pill's size
};

namespace hints_layout {
inline constexpr double kDuplicateDistance = 4;  // same text closer than this: one control
inline constexpr double kRowTolerance = 8;        // centres this close vertically: one row
inline constexpr double kControlGap = 10;         // between a control and its callout
inline constexpr double kPillBand = 64;           // kept free at the bottom for the closing pill
inline constexpr double kPointerBase = 12;        // the pointer's base, which stands over its control
inline constexpr double kPointerInsetX = 12;      // from a callout's side to where a pointer may stand
inline constexpr double kPointerInsetY = 8;       // from a callout's top or bottom, for a side callout
inline constexpr double kPillBottom = 16;         // from the pill to the bottom inset
inline constexpr double kPillGap = 12;            // between the pill and a control it moved off
inline constexpr int kLegendLines = 8;            // leftovers listed before "and N more"
inline constexpr double kDefaultCalloutSize = 16;
inline constexpr double kDefaultLegendSize = 14;

// Adds hint unless one with the same text has its centre closer than kDuplicateDistance.
void addUnlessDuplicate(QList<Hint>& hints, Hint hint);
// Top to bottom by rows of kRowTolerance, left to right within a row.
void sortInReadingOrder(QList<Hint>& hints);
// Whether at least 6 of 9 probe points of rect (thirds' middles, rows top first) reach the
// control, stopping as soon as the answer is known. probe answers for one point.
bool onTop(const QRectF& rect, const std::function<bool(QPointF)>& probe);

// Where a callout's pointer stands on its facing edge: at the control's centre, as near as the
// callout's corners allow.
QPointF pointerBase(const QRectF& callout, const QRectF& control, HintSide side);
// Whether that pointer stands over its control, so that it points at it and at nothing else.
bool pointsAtItsControl(const QRectF& callout, const QRectF& control, HintSide side);

// The closing pill: centred at the bottom, or, where it would cover a control, beside it
// along the bottom as near the centre as there is room, else just above it.
QRectF placePill(const HintsArea& area, const QList<Hint>& hints);

// One layout at fixed text sizes.
HintsLayout layoutOnce(const QList<Hint>& hints, const HintsArea& area, double calloutSize, double legendSize,
                       const HintTextMetrics& metrics);
// Tries the text at 100, 90, 80 and 70 % and keeps the layout with the fewest leftovers.
HintsLayout layoutAll(const QList<Hint>& hints, const HintsArea& area, double calloutBase, double legendBase,
                      const HintTextMetrics& metrics);
}  // namespace hints_layout
