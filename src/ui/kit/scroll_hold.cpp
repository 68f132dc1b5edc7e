#include "ui/kit/scroll_hold.h"

#include <QAbstractScrollArea>
#include <QLayout>
#include <QScrollBar>

namespace {
int topOf(const QAbstractScrollArea* view) { return view->viewport()->mapToGlobal(QPoint(0, 0)).y(); }

// Every layout from the window down, so that the geometry is the new one now, not on a later
// turn of the event loop.
void layOutNow(QWidget* widget) {
  if (QLayout* layout = widget->layout()) layout->activate();
  for (QWidget* child : widget->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (child->isVisible()) layOutNow(child);
  }
}
}  // namespace

ScrollHold::ScrollHold(QWidget* root) : _root(root) {
  for (QAbstractScrollArea* view : root->findChildren<QAbstractScrollArea*>()) {
    if (view->isVisible()) _held.append({view, topOf(view)});
  }
}

void ScrollHold::release() {
  if (!_root) return;
  layOutNow(_root->window());
  for (const Held& held : std::as_const(_held)) {
    if (!held.view || !held.view->isVisible()) continue;
    QScrollBar* bar = held.view->verticalScrollBar();
    bar->setValue(bar->value() + topOf(held.view) - held.top);
  }
}
