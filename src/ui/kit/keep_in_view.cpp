/*
 * Finds the nearest QAbstractScrollArea ancestor and moves its vertical scroll bar by the least
 * amount that shows the widget, measuring both in global coordinates relative to the viewport.
 */
#include "ui/kit/keep_in_view.h"

#include <QAbstractScrollArea>
#include <QScrollBar>
#include <QWidget>

void keepInView(QWidget* widget) {
  if (!widget || !widget->isVisible()) return;
  QAbstractScrollArea* area = nullptr;
  for (QWidget* up = widget->parentWidget(); up && !area; up = up->parentWidget()) {
    area = qobject_cast<QAbstractScrollArea*>(up);
  }
  if (!area) return;
  QWidget* view = area->viewport();
  const int top = widget->mapToGlobal(QPoint(0, 0)).y() - view->mapToGlobal(QPoint(0, 0)).y();
  const int bottom = top + widget->height();
  int by = 0;
  if (bottom > view->height()) by = bottom - view->height();
  // In a 300 px view, top 250 and height 100 need 50; top 50 and height 400 would need 150, but
  // that hides the top, so it scrolls 50 instead.
  if (top - by < 0) by = top;
  if (by != 0) area->verticalScrollBar()->setValue(area->verticalScrollBar()->value() + by);
}
