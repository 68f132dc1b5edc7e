/*
 * Filters the viewport's events and turns touch drags and trackpad scrolls made at the top of the
 * list into PullToRefresh pulls at half speed. The wheel and touch handlers feed pull() and
 * release(), while the pull's changed signal and each viewport resize call _place to position a
 * round busy indicator. Trackpads that report no scroll phases send no end event. For those, each
 * event restarts a 250 ms single-shot timer, and its timeout releases the pull. The glue and the
 * indicator are both children of the scroll area.
 */
#include "ui/kit/refresh_glue.h"

#include "ui/kit/kelvo_busy_dot.h"
#include "ui/kit/pull_to_refresh.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/style/kelvo_shadow.h"
#include "ui/theme/themed.h"

#include <QAbstractScrollArea>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QTouchEvent>
#include <QWheelEvent>

namespace {
constexpr int kSize = 40;
constexpr double kResistance = 0.5;  // the list follows the finger at half its speed
}  // namespace

// A round surface with a turning arc, sliding down with the pull.
class RefreshIndicator : public QWidget {
public:
  explicit RefreshIndicator(QWidget* parent) : QWidget(parent) {
    // Mouse events pass through the indicator to the list beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    resize(kSize, kSize);
    _dot = new KelvoBusyDot(24, QColor(), this);
    // Centres the 24 px dot in the 40 px circle: (40 - 24) / 2 = 8 px on each side.
    _dot->move((kSize - 24) / 2, (kSize - 24) / 2);
    Themed::follow(this, [this] {
      _dot->setColour(AppTheme::instance().scheme().primary);
      update();
    });
  }

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppTheme::instance().scheme().surfaceContainerHigh);
    // Inset by one pixel so the antialiased edge is not cut off at the widget border.
    painter.drawEllipse(rect().adjusted(1, 1, -1, -1));
  }

private:
  KelvoBusyDot* _dot;
};

RefreshGlue::RefreshGlue(QAbstractScrollArea* area, PullToRefresh* pull)
    : QObject(area),
      _area(area),
      _viewport(area->viewport()),
      _pull(pull),
      _indicator(new RefreshIndicator(area)),
      _quiet(new QTimer(this)) {
  _indicator->hide();
  _quiet->setSingleShot(true);
  _quiet->setInterval(250);
  // A pause long enough for the timer to fire counts as letting go.
  connect(_quiet, &QTimer::timeout, _pull, &PullToRefresh::release);
  connect(_pull, &PullToRefresh::changed, this, &RefreshGlue::_place);
  _viewport->setAttribute(Qt::WA_AcceptTouchEvents);
  // Touch events must be enabled on the viewport before they reach this filter.
  _viewport->installEventFilter(this);
}

// Pulls only begin while the vertical scroll bar is at 0.
bool RefreshGlue::_atTop() const { return _area->verticalScrollBar()->value() == 0; }

bool RefreshGlue::eventFilter(QObject* watched, QEvent* event) {
  if (watched != _viewport) return false;
  switch (event->type()) {
    case QEvent::Wheel:
      return _wheel(static_cast<QWheelEvent*>(event));
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
      return _touch(static_cast<QTouchEvent*>(event));
    case QEvent::Resize:
      _place();
      return false;
    default:
      return false;
  }
}

bool RefreshGlue::_wheel(QWheelEvent* event) {
  // Only trackpads report pixel distances or phases; a mouse wheel never pulls.
  const bool trackpad = !event->pixelDelta().isNull() || event->phase() != Qt::NoScrollPhase;
  if (!trackpad) return false;
  // The end of a trackpad gesture, or its momentum phase, counts as letting go.
  if (event->phase() == Qt::ScrollEnd || event->phase() == Qt::ScrollMomentum) {
    _pull->release();
    return _pull->distance() > 0;
  }
  const double down = event->pixelDelta().y();
  // Scrolling below the top, or scrolling up with nothing pulled, is left to the scroll area;
  // scrolling up during a pull shrinks the pull.
  if (!_atTop() || (down <= 0 && _pull->distance() == 0)) return false;
  _pull->pull(down * kResistance);
  // Each phase-less event restarts the pause timer, so the pull is released only after the events
  // stop.
  if (event->phase() == Qt::NoScrollPhase) _quiet->start();
  // Consumed, so the list does not scroll while it is being pulled.
  return true;
}

bool RefreshGlue::_touch(QTouchEvent* event) {
  if (event->points().isEmpty()) return false;
  const double y = event->points().first().position().y();
  switch (event->type()) {
    case QEvent::TouchBegin:
      _lastTouchY = y;
      return true;  // accepted, so that the updates come here
    case QEvent::TouchUpdate: {
      const double down = y - _lastTouchY;
      _lastTouchY = y;
      // Example: at the top, a 10 px downward move grows the pull by 5. Moving up while pulled
      // shrinks the pull first, which clamps at 0, and only later moves scroll the list.
      if (_atTop() && (down > 0 || _pull->distance() > 0)) {
        _pull->pull(down * kResistance);
      } else {
        QScrollBar* bar = _area->verticalScrollBar();
        // Outside a pull the glue scrolls the list itself: a finger moving up 10 px (down = -10)
        // raises the value by 10.
        bar->setValue(bar->value() - int(down));
      }
      return true;
    }
    default:
      // TouchEnd and TouchCancel both let go; release starts a refresh when the pull had reached
      // kTrigger.
      _pull->release();
      return true;
  }
}

void RefreshGlue::_place() {
  const bool shown = _pull->refreshing() || _pull->distance() > 0;
  _indicator->setVisible(shown);
  if (!shown) return;
  // While refreshing, the indicator's centre rests at 40 (kTrigger / 2); while pulling it follows
  // distance / 1.5, reaching 80 at the largest pull of 120.
  const int travel = _pull->refreshing() ? int(PullToRefresh::kTrigger / 2) : int(_pull->distance() / 1.5);
  // Centred horizontally with its middle at travel; raise keeps it above its sibling widgets in
  // the area, the viewport among them.
  _indicator->move((_area->width() - kSize) / 2, travel - kSize / 2);
  _indicator->raise();
}
