/*
 * Keeps a stack of widgets over one area. Each entry owns one widget and a placement rule.
 * Inserting an entry reparents both to the overlay, places and shows the widget, then raises every
 * widget in list order, so the newest lies on top. A widget that asks for a new layout is placed
 * again, and a resize places them all again.
 */
#include "ui/navigator/overlay.h"

#include "ui/theme/style/kelvo_shadow_caster.h"

#include <QEvent>

OverlayEntry::OverlayEntry(QWidget* widget, Placement placement)
    : _widget(widget), _placement(std::move(placement)) {
  if (_widget) _widget->installEventFilter(this);
}

OverlayEntry::~OverlayEntry() {
  // Detaching first keeps a deleted entry out of the overlay's list. _widget is a QPointer, so a
  // widget that is already destroyed becomes a delete of null.
  if (_overlay) _overlay->take(this);
  delete _widget.data();
}

void OverlayEntry::remove() {
  if (!_overlay) return;
  _overlay->take(this);
  if (_widget) _widget->hide();
  // The destructor runs on a later event-loop turn and deletes the widget; _overlay is already
  // null by then.
  deleteLater();
}

QRect OverlayEntry::placeIn(const QRect& area) const {
  if (!_placement || !_widget) return area;
  return _placement(area, _widget);
}

// A widget whose size wish changed (text wrapped anew, a new scale) is placed again.
bool OverlayEntry::eventFilter(QObject* watched, QEvent* event) {
  if (watched == _widget && event->type() == QEvent::LayoutRequest && _overlay && _placement) {
    _widget->setGeometry(placeIn(_overlay->rect()));
  }
  return false;
}

Overlay::Overlay(QWidget* parent) : QWidget(parent) {
  // Banners and popups cast their shadows here, above the screens.
  setProperty(KelvoShadowCaster::kBoundaryProperty, true);
}

Overlay::~Overlay() {
  // The list is copied and each _overlay is cleared first, so the destructors neither call take()
  // nor change the list being walked.
  const QList<OverlayEntry*> entries = _entries;
  for (OverlayEntry* entry : entries) {
    entry->_overlay = nullptr;
    delete entry;
  }
}

Overlay* Overlay::of(const QWidget* widget) {
  for (QWidget* w = widget ? widget->parentWidget() : nullptr; w; w = w->parentWidget()) {
    if (auto* overlay = qobject_cast<Overlay*>(w)) return overlay;
  }
  return nullptr;
}

void Overlay::insert(OverlayEntry* entry) {
  if (entry->_overlay) entry->_overlay->take(entry);
  entry->_overlay = this;
  entry->setParent(this);
  _entries.append(entry);
  if (QWidget* widget = entry->widget()) {
    widget->setParent(this);
    widget->setGeometry(entry->placeIn(rect()));
    widget->show();
  }
  restack();
}

void Overlay::take(OverlayEntry* entry) {
  _entries.removeOne(entry);
  entry->_overlay = nullptr;
}

void Overlay::restack() {
  for (OverlayEntry* entry : _entries) {
    if (entry->widget()) entry->widget()->raise();
  }
}

void Overlay::relayout() {
  for (OverlayEntry* entry : _entries) {
    if (entry->widget()) entry->widget()->setGeometry(entry->placeIn(rect()));
  }
}

void Overlay::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  relayout();
}
