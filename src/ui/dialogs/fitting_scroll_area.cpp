/*
 * Makes a scroll area report its content's height at a given width as its own, so layouts give it
 * that much when they can and it scrolls when they don't. heightForWidth and sizeHint subtract the
 * frame and an always-on scroll bar before asking the content. The event filter turns layout
 * requests from the content or viewport into a geometry update of the area and a layout request to
 * itself.
 */
#include "ui/dialogs/fitting_scroll_area.h"

#include <QCoreApplication>
#include <QEvent>
#include <QScrollBar>

#include <algorithm>

FittingScrollArea::FittingScrollArea(QWidget* content, QWidget* parent) : QScrollArea(parent) {
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setWidgetResizable(true);
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  setWidget(content);
  // See-through: setWidget() fills the content's background, so this comes after it.
  viewport()->setAutoFillBackground(false);
  content->setAutoFillBackground(false);
  content->installEventFilter(this);
  viewport()->installEventFilter(this);
}

int FittingScrollArea::barSpace() const {
  // Only an always-on vertical bar is subtracted; under any other policy this counts 0.
  return verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn ? verticalScrollBar()->sizeHint().width() : 0;
}

int FittingScrollArea::heightForWidth(int width) const {
  const QWidget* content = widget();
  if (!content) return 0;
  // With no frame and a 12-wide always-on bar, width 300 asks the content for its height at 288; a
  // negative result is clamped to 0.
  const int inner = std::max(0, width - barSpace() - 2 * frameWidth());
  const int height = content->hasHeightForWidth() ? content->heightForWidth(inner) : content->sizeHint().height();
  return std::max(0, height) + 2 * frameWidth();
}

QSize FittingScrollArea::sizeHint() const {
  const QWidget* content = widget();
  const int width = content ? content->sizeHint().width() + barSpace() + 2 * frameWidth() : 0;
  // Before the first resize width() is 0, so the height is taken at the content's own wished width
  // plus bar and frame.
  return {width, heightForWidth(this->width() > 0 ? this->width() : width)};
}

// It may shrink to nothing: the content scrolls.
QSize FittingScrollArea::minimumSizeHint() const { return {0, 0}; }

bool FittingScrollArea::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::LayoutRequest && (watched == widget() || watched == viewport())) {
    updateGeometry();
    // Has the view lay out its bars for the content's new size.
    QEvent request(QEvent::LayoutRequest);
    QCoreApplication::sendEvent(this, &request);
  }
  return QScrollArea::eventFilter(watched, event);
}
