/*
 * Lays out and paints thin scroll bars that have no arrow buttons. scrollBarRect splits the groove
 * into the page areas before and after the thumb, using ScrollbarMetrics for the margins and the
 * thumb's span. drawScrollBar paints groove and thumb through it as thin strips along the outer
 * edge. The metrics depend on orientation and on whether AlwaysScrollbar marks the widget.
 */
#include "ui/theme/kelvo_tint.h"
#include "ui/theme/style/always_scrollbar.h"
#include "ui/theme/style/style_parts.h"

#include <QPainter>
#include <QStyleOption>

namespace style_parts {
namespace {
bool horizontalBar(const QStyleOptionSlider* option) { return option->orientation == Qt::Horizontal; }

// The track, as QScrollBar's dragging measures it: the full width across, minus the
// margins along.
QRect grooveOf(const QStyleOptionSlider* option, const ScrollbarMetrics& m) {
  const QRect r = option->rect;
  return horizontalBar(option) ? r.adjusted(m.marginAlong, 0, -m.marginAlong, 0)
                               : r.adjusted(0, m.marginAlong, 0, -m.marginAlong);
}

// The drawn strip within a rect: thickness across, flush with the outer edge.
QRectF strip(const QRectF& r, const ScrollbarMetrics& m, bool horizontal, Qt::LayoutDirection direction) {
  if (horizontal) return {r.left(), r.bottom() + 1 - m.thickness, r.width(), double(m.thickness)};
  // In right-to-left layouts a vertical bar sits on the left side, so its strip hugs the left
  // edge.
  const double left = direction == Qt::RightToLeft ? r.left() : r.right() + 1 - m.thickness;
  return {left, r.top(), double(m.thickness), r.height()};
}
}  // namespace

ScrollbarMetrics scrollbarMetrics(const QWidget* widget, Qt::Orientation orientation) {
  return ScrollbarMetrics::of(orientation, AlwaysScrollbar::isAlwaysBar(widget));
}

QRect scrollBarRect(const QStyleOptionSlider* option, QStyle::SubControl sub, const QWidget* widget) {
  const ScrollbarMetrics m = scrollbarMetrics(widget, option->orientation);
  const bool horizontal = horizontalBar(option);
  const QRect groove = grooveOf(option, m);
  const int length = horizontal ? groove.width() : groove.height();
  // The metrics give the thumb's offset and length in groove pixels, counted from the groove's
  // start.
  const ThumbSpan thumb = m.thumb(length, option->minimum, option->maximum, option->pageStep, option->sliderPosition,
                                  option->upsideDown);
  auto along = [&](int from, int size) {
    return horizontal ? QRect(groove.left() + from, groove.top(), size, groove.height())
                      : QRect(groove.left(), groove.top() + from, groove.width(), size);
  };
  QRect result;
  switch (sub) {
    case QStyle::SC_ScrollBarGroove:
      result = groove;
      break;
    case QStyle::SC_ScrollBarSlider:
      result = along(thumb.offset, thumb.length);
      break;
    // Example: a groove 100 long with the thumb at offset 30 and length 20 gives a sub-page from 0
    // to 30, the slider from 30 to 50 and an add-page from 50 to 100.
    case QStyle::SC_ScrollBarSubPage:
      result = along(0, thumb.offset);
      break;
    case QStyle::SC_ScrollBarAddPage:
      result = along(thumb.offset + thumb.length, length - thumb.offset - thumb.length);
      break;
    default:  // no arrow buttons
      return {};
  }
  // Mirrors the result within the full rect for right-to-left layouts, so a horizontal bar's pages
  // swap sides.
  return QStyle::visualRect(option->direction, option->rect, result);
}

void drawScrollBar(const QStyleOptionSlider* option, QPainter* painter, const QWidget* widget) {
  if (option->maximum <= option->minimum) return;  // nothing to scroll: the space stays empty
  const ScrollbarMetrics m = scrollbarMetrics(widget, option->orientation);
  const bool horizontal = horizontalBar(option);
  const ColorScheme& s = scheme();
  // Groove and thumb both come from scrollBarRect, so the paint matches the areas QScrollBar uses
  // for clicks and drags. The thumb is filled after the track so it shows on top.
  const QRectF track = strip(QRectF(scrollBarRect(option, QStyle::SC_ScrollBarGroove, widget)), m, horizontal, option->direction);
  const QRectF thumb = strip(QRectF(scrollBarRect(option, QStyle::SC_ScrollBarSlider, widget)), m, horizontal, option->direction);
  fillRounded(painter, track, m.radius, withOpacity(s.onSurface, ScrollbarMetrics::kTrackOpacity));
  fillRounded(painter, thumb, m.radius, withOpacity(s.onSurface, ScrollbarMetrics::kThumbOpacity));
}

}  // namespace style_parts
