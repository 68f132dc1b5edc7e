/*
 * Attaching marks both of the view's scroll bars with a dynamic property and forces always-on
 * policies; detaching clears the marks and puts the saved policies back. The constructor attaches,
 * while the destructor and setScrollArea detach first, so a view's policies are saved before they
 * are changed and restored afterwards. Both steps end with a layout request so the view makes room
 * for the new bar width.
 */
#include "ui/theme/style/always_scrollbar.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QEvent>
#include <QScrollBar>

namespace {
void mark(QScrollBar* bar, bool on) {
  if (!bar) return;
  // An invalid QVariant removes the property rather than storing false; updateGeometry makes the
  // view read the bar's new size hint.
  bar->setProperty(AlwaysScrollbar::kBarProperty, on ? QVariant(true) : QVariant());
  bar->updateGeometry();
  bar->update();
}

// The bars' widths changed: have the view lay out its viewport and bars again.
void relayout(QAbstractScrollArea* area) {
  QEvent request(QEvent::LayoutRequest);
  QCoreApplication::sendEvent(area, &request);
}
}  // namespace

AlwaysScrollbar::AlwaysScrollbar(QAbstractScrollArea* area, Qt::Orientations directions)
    : QObject(area), _area(area), _directions(directions) {
  attach();
}

AlwaysScrollbar::~AlwaysScrollbar() { detach(); }

void AlwaysScrollbar::setScrollArea(QAbstractScrollArea* area, Qt::Orientations directions) {
  // Same view and directions: nothing to undo or redo.
  if (area == _area && directions == _directions) return;
  detach();
  _area = area;
  _directions = directions;
  // Staying a child of the served view is what lets of() find it and deletes it along with the
  // view.
  setParent(area);
  attach();
}

AlwaysScrollbar* AlwaysScrollbar::of(const QAbstractScrollArea* area) {
  // Only direct children are searched, so a bar serving a nested view is not returned for its
  // outer view.
  return area ? area->findChild<AlwaysScrollbar*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

bool AlwaysScrollbar::isAlwaysBar(const QWidget* bar) { return bar && bar->property(kBarProperty).toBool(); }

void AlwaysScrollbar::attach() {
  QAbstractScrollArea* area = scrollArea();
  if (!area) return;
  _previousVertical = area->verticalScrollBarPolicy();
  _previousHorizontal = area->horizontalScrollBarPolicy();
  _vertical = area->verticalScrollBar();
  _horizontal = area->horizontalScrollBar();
  // Both bars are marked even when only one direction is forced on.
  mark(_vertical, true);
  mark(_horizontal, true);
  if (_directions & Qt::Vertical) area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  if (_directions & Qt::Horizontal) area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  relayout(area);
}

void AlwaysScrollbar::detach() {
  // While the view is being destroyed only its QWidget part is left: leave it alone then.
  QAbstractScrollArea* area = scrollArea();
  mark(_vertical, false);
  mark(_horizontal, false);
  _vertical = nullptr;
  _horizontal = nullptr;
  // The marks are cleared even when the view is gone, but policies are only restored while it is
  // still a scroll area.
  if (!area) return;
  area->setVerticalScrollBarPolicy(Qt::ScrollBarPolicy(_previousVertical));
  area->setHorizontalScrollBarPolicy(Qt::ScrollBarPolicy(_previousHorizontal));
  relayout(area);
}
