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
};

namespace hints_layout {
inline constexpr double kDuplicateDistance = 4;  // same text closer than this: one control
inline constexpr double kRowTolerance = 8;        // centres this close vertically: one row
inline constexpr double kControlGap = 10;         // between a control and its callout
inline constexpr double kPillBand = 64;           // kept free at the bottom for the closing pill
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

// One layout at fixed text sizes.
HintsLayout layoutOnce(const QList<Hint>& hints, const HintsArea& area, double calloutSize, double legendSize,
                       const HintTextMetrics& metrics);
// Tries the text at 100, 90, 80 and 70 % and keeps the layout with the fewest leftovers.
HintsLayout layoutAll(const QList<Hint>& hints, const HintsArea& area, double calloutBase, double legendBase,
                      const HintTextMetrics& metrics);
}  // namespace hints_layout
