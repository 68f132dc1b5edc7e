/*
 * Lays out help callouts beside the controls they explain, in an area that also holds a closing
 * pill and, for hints with no room, a legend. layoutOnce places the pill first, then searches
 * candidate rectangles for each hint in order. It rejects those that cover the hint's own control,
 * miss it with the pointer or overlap a placed callout, and charges for covering other controls.
 * Unplaced hints go to the legend, which may evict more callouts. layoutAll repeats this at
 * smaller text sizes.
 */
#include "ui/hints/hints_layout.h"

#include <QLineF>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace hints_layout {
namespace {
constexpr double kEdge = 8;            // callouts keep this far from the left and right edges
constexpr double kRingStep = 4;        // between the rings of candidates above and below
// Costs add up per candidate: ring k costs 0.6 k, below adds 0.2, a side position costs 0.4, and
// each 100 square pixels of another control covered adds 1.
constexpr double kRingCost = 0.6;
constexpr double kBelowCost = 0.2;
constexpr double kSideCost = 0.4;
constexpr double kGoodEnough = 0.05;   // a candidate this cheap ends the search
constexpr double kCoverWeight = 100;   // square pixels of another control that cost 1
constexpr double kLegendMaxWidth = 420;

double overlapArea(const QRectF& a, const QRectF& b) {
  const QRectF both = a.intersected(b);
  return both.isEmpty() ? 0 : both.width() * both.height();
}

// Rectangles filed by the grid cells they touch, so that a candidate meets only its neighbours
// and a crowded screen costs about the same per hint as a sparse one.
class RectGrid {
public:
  // At least one column and one row, so an empty area still has a cell; a 200 by 100 area gives 3
  // by 2 cells of 96.
  explicit RectGrid(QSizeF area)
      : _columns(std::max(1, int(std::ceil(area.width() / kCell)))),
        _rows(std::max(1, int(std::ceil(area.height() / kCell)))), _cells(size_t(_columns) * size_t(_rows)) {}

  void add(int index, const QRectF& rect) {
    // Indexes may arrive out of order; the list grows to hold the largest one added so far.
    _rects.resize(std::max<size_t>(_rects.size(), size_t(index) + 1));
    _rects[size_t(index)] = rect;
    forCells(rect, [&](std::vector<int>& cell) { cell.push_back(index); });
  }

  // The indexes of the rectangles that overlap rect with positive area, in ascending order.
  const std::vector<int>& overlapping(const QRectF& rect) {
    _found.clear();
    forCells(rect, [&](const std::vector<int>& cell) {
      for (int index : cell) {
        if (overlapArea(rect, _rects[size_t(index)]) > 0) _found.push_back(index);
      }
    });
    // A rectangle spanning several cells is met once per cell, so the result is sorted and
    // deduplicated.
    std::sort(_found.begin(), _found.end());
    _found.erase(std::unique(_found.begin(), _found.end()), _found.end());
    return _found;
  }

  bool anyOverlapping(const QRectF& rect) {
    bool found = false;
    forCells(rect, [&](const std::vector<int>& cell) {
      found = found || std::any_of(cell.begin(), cell.end(),
                                   [&](int index) { return overlapArea(rect, _rects[size_t(index)]) > 0; });
    });
    return found;
  }

  const QRectF& rect(int index) const { return _rects[size_t(index)]; }

private:
  static constexpr double kCell = 96;

  template <typename Visit>
  void forCells(const QRectF& rect, Visit visit) {
    const int left = cellOf(rect.left(), _columns);
    const int right = cellOf(rect.right(), _columns);
    const int top = cellOf(rect.top(), _rows);
    const int bottom = cellOf(rect.bottom(), _rows);
    for (int row = top; row <= bottom; ++row) {
      for (int column = left; column <= right; ++column) visit(_cells[size_t(row) * size_t(_columns) + size_t(column)]);
    }
  }

  // Rectangles beyond the area share the edge cells, so none is ever missed.
  static int cellOf(double at, int count) { return std::clamp(int(std::floor(at / kCell)), 0, count - 1); }

  int _columns;
  int _rows;
  std::vector<std::vector<int>> _cells;
  std::vector<QRectF> _rects;
  std::vector<int> _found;
};

struct Candidate {
  QRectF rect;
  HintSide side;
  double cost;
};

// The controls of every hint and the callouts placed so far, as the candidate search sees them.
struct Occupied {
  RectGrid controls;
  RectGrid callouts;
};

// Picks the cheapest candidate for hint i, or none.
class CandidateSearch {
public:
  CandidateSearch(Occupied& occupied, int index, const QRectF& own)
      : _occupied(occupied), _index(index), _own(own) {}

  // False once the search can stop.
  bool offer(const QRectF& rect, HintSide side, double cost) {
    // Returning true means keep searching, so a rejected candidate never ends the search. Rejected
    // are candidates covering their own control, those whose pointer would miss it, and those
    // overlapping a callout already placed.
    if (overlapArea(rect, _own) > 0 || !pointsAtItsControl(rect, _own, side)) return true;
    if (_occupied.callouts.anyOverlapping(rect)) return true;
    for (int j : _occupied.controls.overlapping(rect)) {
      // The hint's own control is skipped, though a candidate reaching here does not overlap it
      // anyway.
      if (j != _index) cost += overlapArea(rect, _occupied.controls.rect(j)) / kCoverWeight;
    }
    // Ties keep the earlier candidate, so the order of offers breaks them.
    if (!_best || cost < _best->cost) _best = Candidate{rect, side, cost};
    // Below a cost of 0.05 the search stops. The centred ring-0 position above starts at cost 0,
    // so if it is accepted and covers no other control, nothing else is tried.
    return cost >= kGoodEnough;
  }

  const std::optional<Candidate>& best() const { return _best; }

private:
  Occupied& _occupied;
  int _index;
  QRectF _own;
  std::optional<Candidate> _best;
};

struct Band {
  double width;
  double minY;
  double maxY;
};

std::optional<Candidate> place(Occupied& occupied, const QList<Hint>& hints, int i, QSizeF size,
                               const Band& band) {
  const QRectF& r = hints.at(i).control;
  const double w = size.width();
  const double h = size.height();
  // d centres the callout on the control; s is half a callout plus the edge gap, so the seven xs
  // step out alternately left and right by s.
  const double d = r.center().x() - w / 2;
  const double s = w / 2 + kEdge;
  const std::array<double, 7> xs{d, d - s, d + s, d - 2 * s, d + 2 * s, d - 3 * s, d + 3 * s};
  // Falls back to kEdge when the callout is too wide for the band, so the clamp's upper bound
  // never drops below its lower one.
  const double maxLeft = std::max(kEdge, band.width - kEdge - w);
  CandidateSearch search(occupied, i, r);

  auto ring = [&](int k, HintSide side) {
    // Ring k lies k times (h + 4) further off. With h = 30 above a control whose top is 200, ring
    // 0 starts at y 160 and ring 1 at 126.
    const double y = side == HintSide::above ? r.top() - kControlGap - h - k * (h + kRingStep)
                                             : r.bottom() + kControlGap + k * (h + kRingStep);
    if (y < band.minY || y + h > band.maxY) return true;
    for (double x : xs) {
      // Each pixel away from the centred x adds a thousandth, so among equal rings the nearer
      // position wins.
      const double cost = kRingCost * k + (side == HintSide::below ? kBelowCost : 0) + std::abs(x - d) / 1000;
      if (!search.offer(QRectF(std::clamp(x, kEdge, maxLeft), y, w, h), side, cost)) return false;
    }
    return true;
  };
  auto sides = [&] {
    // Side callouts centre vertically on the control, clamped into the band; the max guards a band
    // shorter than the callout.
    const double top = std::clamp(r.center().y() - h / 2, band.minY, std::max(band.minY, band.maxY - h));
    const double leftX = r.left() - kControlGap - w;
    if (leftX >= kEdge && top + h <= band.maxY) {
      if (!search.offer(QRectF(leftX, top, w, h), HintSide::left, kSideCost)) return false;
    }
    const double rightX = r.right() + kControlGap;
    if (rightX + w <= band.width - kEdge && top + h <= band.maxY) {
      if (!search.offer(QRectF(rightX, top, w, h), HintSide::right, kSideCost)) return false;
    }
    return true;
  };

  // Order of trial: ring 0 above, ring 0 below, then both sides; rings 1 to 3 follow only if
  // nothing ended the search.
  bool going = ring(0, HintSide::above) && ring(0, HintSide::below) && sides();
  for (int k = 1; going && k < 4; ++k) going = ring(k, HintSide::above) && ring(k, HintSide::below);
  return search.best();
}

// Leftovers go into the legend; callouts it covers join them until nothing changes.
void addLegend(HintsLayout& layout, const HintsArea& area, double maxY, double lineHeight) {
  const double width = std::min(area.size.width() - 32, kLegendMaxWidth);
  for (;;) {
    const qsizetype count = layout.leftovers().size();
    if (count == 0) {
      layout.legend.reset();
      return;
    }
    // One line per leftover up to 8, plus one for the "and N more" line, so 10 leftovers take 9
    // lines.
    const qsizetype lines = std::min<qsizetype>(count, kLegendLines) + (count > kLegendLines ? 1 : 0);
    const double height = 16 + lines * (lineHeight + 12);
    const QRectF box((area.size.width() - width) / 2, maxY - 8 - height, width, height);
    layout.legend = box;
    bool changed = false;
    for (PlacedHint& placed : layout.placed) {
      if (placed.callout && overlapArea(*placed.callout, box) > 0) {
        placed.callout.reset();
        // An evicted callout joins the leftovers, which can grow the box and evict more. The loop
        // ends on a pass that changes nothing, at the latest once no callout is left.
        placed.side = HintSide::above;
        changed = true;
      }
    }
    if (!changed) return;
  }
}
}  // namespace

void addUnlessDuplicate(QList<Hint>& hints, Hint hint) {
  const QPointF centre = hint.control.center();
  for (const Hint& other : hints) {
    // A new hint is dropped only when an earlier one has equal text and a centre closer than
    // kDuplicateDistance; the first one added stays.
    if (other.text == hint.text && QLineF(other.control.center(), centre).length() < kDuplicateDistance) return;
  }
  hints.append(std::move(hint));
}

void sortInReadingOrder(QList<Hint>& hints) {
  // A stable merge copes with the row rule not being transitive across long chains.
  std::stable_sort(hints.begin(), hints.end(), [](const Hint& a, const Hint& b) {
    const QPointF ca = a.control.center();
    const QPointF cb = b.control.center();
    if (std::abs(ca.y() - cb.y()) > kRowTolerance) return ca.y() < cb.y();
    return ca.x() < cb.x();
  });
}

bool onTop(const QRectF& rect, const std::function<bool(QPointF)>& probe) {
  constexpr std::array<double, 3> kAt{1.0 / 6, 1.0 / 2, 5.0 / 6};
  constexpr int kNeeded = 6;
  int reached = 0;
  int left = 9;
  for (double fy : kAt) {
    for (double fx : kAt) {
      --left;
      if (probe(QPointF(rect.left() + fx * rect.width(), rect.top() + fy * rect.height()))) ++reached;
      // Stops early: after 6 hits the answer is true, and once too few points remain to reach 6 it
      // is false. For example, four misses leave 5 points, so it returns false.
      if (reached >= kNeeded) return true;
      if (reached + left < kNeeded) return false;
    }
  }
  return false;
}

QPointF pointerBase(const QRectF& callout, const QRectF& control, HintSide side) {
  const QRectF& c = callout;
  switch (side) {
    case HintSide::above:
    case HintSide::below: {
      const double x = std::clamp(control.center().x(), c.left() + kPointerInsetX,
                                  std::max(c.left() + kPointerInsetX, c.right() - kPointerInsetX));
      return QPointF(x, side == HintSide::above ? c.bottom() : c.top());
    }
    case HintSide::left:
    case HintSide::right: {
      const double y = std::clamp(control.center().y(), c.top() + kPointerInsetY,
                                  std::max(c.top() + kPointerInsetY, c.bottom() - kPointerInsetY));
      return QPointF(side == HintSide::left ? c.right() : c.left(), y);
    }
  }
  return c.center();
}

bool pointsAtItsControl(const QRectF& callout, const QRectF& control, HintSide side) {
  const QPointF base = pointerBase(callout, control, side);
  const bool across = side == HintSide::above || side == HintSide::below;
  // Off the control's centre by no more than lets the whole base stand over the control.
  const double off = across ? std::abs(base.x() - control.center().x()) : std::abs(base.y() - control.center().y());
  const double half = (across ? control.width() : control.height()) / 2;
  // The half-base of 6 must fit within half the control. A control 40 wide lets the base lie up to
  // 14 off its centre; one 12 wide or narrower needs it exactly centred.
  return off <= std::max(0.0, half - kPointerBase / 2);
}

QRectF placePill(const HintsArea& area, const QList<Hint>& hints) {
  const double w = area.pill.width(), h = area.pill.height(), width = area.size.width();
  const double y = area.size.height() - area.bottomInset - kPillBottom - h;
  const double centred = (width - w) / 2;
  const auto covers = [&hints](const QRectF& pill) {
    for (const Hint& hint : hints) {
      // Each control counts as 12 larger on every side, so the pill keeps that gap.
      if (pill.intersects(hint.control.adjusted(-kPillGap, -kPillGap, kPillGap, kPillGap))) return true;
    }
    return false;
  };
  const QRectF atCentre(centred, y, w, h);
  if (!covers(atCentre)) return atCentre;
  std::optional<QRectF> beside;
  for (const Hint& hint : hints) {
    for (const double x : {hint.control.left() - kPillGap - w, hint.control.right() + kPillGap}) {
      const QRectF candidate(x, y, w, h);
      if (x < kEdge || x + w > width - kEdge || covers(candidate)) continue;
      // Among positions beside a control that stay within the edges and cover nothing, the one
      // whose left edge is nearest the centred position wins.
      if (!beside || std::abs(x - centred) < std::abs(beside->left() - centred)) beside = candidate;
    }
  }
  if (beside) return *beside;
  double top = y;
  for (const Hint& hint : hints) {
    const QRectF around = hint.control.adjusted(-kPillGap, -kPillGap, kPillGap, kPillGap);
    // Otherwise the centred pill rises just above the highest control it would cover, but never
    // above the top inset.
    if (atCentre.intersects(around)) top = std::min(top, around.top() - h);
  }
  return QRectF(centred, std::max(area.topInset, top), w, h);
}

HintsLayout layoutOnce(const QList<Hint>& hints, const HintsArea& area, double calloutSize, double legendSize,
                       const HintTextMetrics& metrics) {
  HintsLayout layout;
  layout.calloutFontSize = calloutSize;
  layout.legendFontSize = legendSize;
  layout.pill = placePill(area, hints);
  // Callouts are at most 260 wide and 16 narrower than the area; text wraps within that width less
  // 24 of padding.
  const double widest = std::min(area.size.width() - 16, 260.0);
  // Callouts and the legend stay above the pill, also when it had to rise above a control.
  const double maxY = std::min(area.size.height() - area.bottomInset - kPillBand, layout.pill.top() - 8);
  const Band band{area.size.width(), area.topInset + 4, maxY};

  Occupied occupied{RectGrid(area.size), RectGrid(area.size)};
  // All controls are filed before any placement, so early hints also avoid covering the controls
  // of later ones.
  for (int i = 0; i < hints.size(); ++i) occupied.controls.add(i, hints.at(i).control);

  layout.placed.reserve(hints.size());
  for (int i = 0; i < hints.size(); ++i) {
    const QSizeF text = metrics.callout(hints.at(i).text, calloutSize, widest - 24);
    const QSizeF size(std::min(std::ceil(text.width()) + 24, widest), std::ceil(text.height()) + 12);
    const auto best = place(occupied, hints, i, size, band);
    PlacedHint placed{std::nullopt, hints.at(i).control, HintSide::above};
    if (best) {
      placed.callout = best->rect;
      placed.side = best->side;
      occupied.callouts.add(i, best->rect);
    }
    layout.placed.append(placed);
  }
  addLegend(layout, area, band.maxY, metrics.legendLine(legendSize));
  return layout;
}

HintsLayout layoutAll(const QList<Hint>& hints, const HintsArea& area, double calloutBase, double legendBase,
                      const HintTextMetrics& metrics) {
  constexpr std::array<double, 4> kFactors{1.0, 0.9, 0.8, 0.7};
  std::optional<HintsLayout> best;
  for (double f : kFactors) {
    // The legend shrinks no further than 85 %, while callouts go down to 70 %.
    HintsLayout layout = layoutOnce(hints, area, f * calloutBase, std::max(f, 0.85) * legendBase, metrics);
    const qsizetype leftovers = layout.leftovers().size();
    // Only strictly fewer leftovers replace the kept layout, so ties keep the larger text; zero
    // leftovers end the tries.
    if (!best || leftovers < best->leftovers().size()) best = std::move(layout);
    if (leftovers == 0) break;
  }
  return *best;
}
}  // namespace hints_layout

QList<int> HintsLayout::leftovers() const {
  QList<int> indexes;
  for (int i = 0; i < placed.size(); ++i) {
    if (!placed.at(i).callout) indexes.append(i);
  }
  return indexes;
}
