/*
 * Replaces Qt's tooltip windows with a bubble painted inside the control's own window. The
 * application-wide event filter turns each QEvent::ToolTip into a call to schedule, which stores
 * the control, text and anchor and starts a single-shot timer. When the timer fires, showNow
 * creates or reuses the Bubble child of that window, and layoutBubble places it with placeCallout.
 * Pointer, key, hide and resize events go to hide, which clears all of the stored state. A theme
 * change lays out a showing bubble again, because the look sets its size and gap.
 */
#include "ui/theme/style/kelvo_tooltips.h"

#include "ui/theme/app_theme.h"
#include "ui/theme/style/callout_painter.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QPainter>
#include <QStyle>

namespace {
// Paints the bubble; its rectangle leaves room for the shadow on every side.
class Bubble : public QWidget {
public:
  explicit Bubble(QWidget* window) : QWidget(window) {
    // A bubble that took the pointer would make the control underneath receive Leave, and the
    // filter would hide the bubble at once.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
  }
  QString text;

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    const CalloutLook look = CalloutLook::current();
    // layoutBubble sets the geometry to the bubble plus its shadow margins, so removing them gives
    // back exactly bubbleRect.
    CalloutPainter::paint(painter, QRectF(rect().marginsRemoved(CalloutPainter::shadowMargins(look))), look, text);
  }
};

// The item under the pointer of an item view's viewport, and its tooltip.
bool itemToolTip(QWidget* viewport, const QPoint& pos, QString* text, QRect* anchor) {
  auto* view = qobject_cast<QAbstractItemView*>(viewport->parentWidget());
  // Only the viewport of an item view qualifies; other children of the view fall through.
  if (!view || view->viewport() != viewport) return false;
  const QModelIndex index = view->indexAt(pos);
  if (!index.isValid()) return false;
  *text = index.data(Qt::ToolTipRole).toString();
  *anchor = view->visualRect(index).intersected(viewport->rect());
  // An item whose tooltip is empty counts as having none.
  return !text->isEmpty();
}
}  // namespace

KelvoToolTips::KelvoToolTips(QObject* parent) : QObject(parent) {
  _wait.setSingleShot(true);
  connect(&_wait, &QTimer::timeout, this, [this] {
    // The control may have been destroyed while waiting; the QPointer then reads null.
    if (_control) showNow(_control, _text, _anchor);
  });
  connect(&AppTheme::instance(), &ChangeNotifier::changed, this, [this] {
    if (isShowing()) layoutBubble();
  });
}

KelvoToolTips& KelvoToolTips::install(QApplication& app) {
  // The single filter is created once and owned by the application; later calls return it and
  // ignore their argument.
  static KelvoToolTips* tips = nullptr;
  if (!tips) {
    tips = new KelvoToolTips(&app);
    app.installEventFilter(tips);
  }
  return *tips;
}

bool KelvoToolTips::isShowing() const { return _bubble && _bubble->isVisible(); }

void KelvoToolTips::schedule(QWidget* control, const QString& text, const QRect& anchor) {
  // Repeated ToolTip events for the bubble already showing neither restart the wait nor flicker
  // it.
  if (isShowing() && control == _control && text == _text && anchor == _anchor) return;
  _control = control;
  _text = text;
  _anchor = anchor;
  // Qt has already waited its wake-up delay before sending QEvent::ToolTip.
  const int waited = control->style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay, nullptr, control);
  // Only the remaining wait is timed. If the look asks for 300 ms and the style already waited
  // 100, the timer runs 200 ms; a longer style delay clamps to 0.
  _wait.start(std::max(0, CalloutLook::current().waitMs - waited));
}

void KelvoToolTips::showNow(QWidget* control, const QString& text, const QRect& anchor) {
  _wait.stop();
  if (!control || text.isEmpty()) {
    hide();
    return;
  }
  _control = control;
  _text = text;
  _anchor = anchor;
  QWidget* window = control->window();
  // The bubble must be a child of the control's window, so it is rebuilt when the control lives in
  // another window.
  if (!_bubble || _bubble->parentWidget() != window) {
    delete _bubble;
    _bubble = new Bubble(window);
  }
  layoutBubble();
  _bubble->raise();
  _bubble->show();
}

void KelvoToolTips::layoutBubble() {
  if (!_control || !_bubble) return;
  QWidget* window = _control->window();
  const CalloutLook look = CalloutLook::current();
  const QRect anchor = _anchor.isEmpty() ? _control->rect() : _anchor;
  // The anchor is mapped into window coordinates, since the bubble and its bounds are laid out
  // there.
  const QRect control(_control->mapTo(window, anchor.topLeft()), anchor.size());
  const QRect bounds = window->rect();
  // Text wraps to the window width minus a side margin at each side.
  const QSize size = CalloutPainter::bubbleSize(look, _text, bounds.width() - 2 * look.sideMargin);
  _bubbleRect = placeCallout(control, size, bounds, look.gap, look.sideMargin);
  // _bubble only ever holds a Bubble, created in showNow.
  static_cast<Bubble*>(_bubble.data())->text = _text;
  _bubble->setGeometry(_bubbleRect.marginsAdded(CalloutPainter::shadowMargins(look)));
  _bubble->update();
}

void KelvoToolTips::hide() {
  _wait.stop();
  if (_bubble) _bubble->hide();
  _control = nullptr;
  _text.clear();
  _anchor = {};
  _bubbleRect = {};
}

bool KelvoToolTips::takeToolTip(QWidget* widget, QHelpEvent* event) {
  QString text = widget->toolTip();
  QRect anchor;
  // A widget's own tooltip wins; item tooltips are only looked up when it has none.
  if (text.isEmpty() && !itemToolTip(widget, event->pos(), &text, &anchor)) {
    // Nothing to explain here: a bubble for this widget goes, and an ancestor may have one.
    if (widget == _control) hide();
    return false;
  }
  schedule(widget, text, anchor);
  // Accepting and returning true consumes the event, so Qt's own tooltip is not shown as well.
  event->accept();
  return true;
}

bool KelvoToolTips::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::ToolTip:
      if (auto* widget = qobject_cast<QWidget*>(watched)) return takeToolTip(widget, static_cast<QHelpEvent*>(event));
      break;
    case QEvent::Leave:
    case QEvent::Hide:
      // Hiding or leaving either the control or its whole window ends the bubble.
      if (_control && (watched == _control || watched == _control->window())) hide();
      break;
    case QEvent::Resize:
      // A resized window would leave the bubble out of place relative to the control.
      if (_control && watched == _control->window()) hide();
      break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::Wheel:
    case QEvent::WindowDeactivate:
      // Any input also cancels a bubble still waiting on the timer.
      if (_control || _wait.isActive()) hide();
      break;
    default:
      break;
  }
  return false;
}
