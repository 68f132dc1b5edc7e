/*
 * Builds the widget each route puts into a navigator's overlay and decides how a route closes.
 * makeEntry builds the host, tags it with the route for Route::of, and wraps it in an entry placed
 * by the route's place(). A page host holds the builder's widget edge to edge. A popup host covers
 * the whole area as a barrier, places its content, and handles outside clicks, Escape and Tab.
 */
#include "ui/navigator/route.h"

#include "ui/navigator/navigator.h"
#include "ui/navigator/overlay.h"
#include "ui/theme/kelvo_tokens.h"

#include <QApplication>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace {
const char* const kRouteProperty = "kelvoRoute";

// The popup's own layer: the barrier over the whole area and the content on it.
class PopupHost : public QWidget {
public:
  PopupHost(PopupRoute* route, QWidget* content) : _route(route), _content(content) {
    setProperty("kelvoPopupKind", PopupRoute::kindName(route->options().kind));
    setFocusPolicy(Qt::StrongFocus);
    content->setParent(this);
  }

  QWidget* content() const { return _content; }

protected:
  // A clear barrier paints nothing but still covers the area, so it catches clicks all the same.
  void paintEvent(QPaintEvent*) override {
    if (_route->options().barrier != PopupRoute::Barrier::dimmed) return;
    QPainter painter(this);
    QColor barrier(Qt::black);
    barrier.setAlphaF(kelvo_tokens::kBarrierOpacity);
    painter.fillRect(rect(), barrier);
  }

  void resizeEvent(QResizeEvent*) override { placeContent(); }

  bool event(QEvent* event) override {
    if (event->type() == QEvent::LayoutRequest) placeContent();
    return QWidget::event(event);
  }

  void mousePressEvent(QMouseEvent* event) override {
    // Both positions are in host coordinates. With content at (100,100) sized 200×100, a press at
    // (50,50) closes a dismissible popup; a press inside it does not.
    if (!_content->geometry().contains(event->position().toPoint())) dismiss();
  }

  void keyPressEvent(QKeyEvent* event) override {
    if (event->key() == Qt::Key_Escape) {
      dismiss();
      return;
    }
    QWidget::keyPressEvent(event);
  }

  // Tab and Shift+Tab go round the popup's own controls: the screen behind it is out of reach
  // while it is open.
  bool focusNextPrevChild(bool next) override {
    QList<QWidget*> chain;
    for (QWidget* w = nextInFocusChain(); w != this; w = w->nextInFocusChain()) {
      if (isAncestorOf(w) && w->isVisibleTo(this) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)) {
        chain.append(w);
      }
    }
    // Returning true even with no candidates keeps focus from leaving the popup.
    if (chain.isEmpty()) return true;
    const qsizetype at = chain.indexOf(QApplication::focusWidget());
    qsizetype to = next ? at + 1 : at - 1;
    // Wraps both ways. With three controls, Tab on the last gives (2+1+3)%3 = 0 and Shift+Tab on
    // the first gives (−1+3)%3 = 2. From outside the popup, Tab starts at the first control and
    // Shift+Tab at the last.
    if (at < 0) to = next ? 0 : chain.size() - 1;
    to = (to + chain.size()) % chain.size();
    chain.at(to)->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
  }

private:
  void dismiss() {
    if (_route->options().dismissible) _route->close();
  }

  void placeContent() {
    const auto& placement = _route->options().placement;
    if (placement) {
      _content->setGeometry(placement(rect(), _content));
      return;
    }
    // An 800×600 area and a 1000×300 size wish give 800×300 at (0,150).
    QSize size = _content->sizeHint().boundedTo(rect().size());
    QRect place(QPoint(0, 0), size);
    place.moveCenter(rect().center());
    _content->setGeometry(place);
  }

  PopupRoute* _route;
  QWidget* _content;
};
}  // namespace

Route::Route(RouteSettings settings) : _settings(std::move(settings)) {}

// A route deleted without being closed still settles its future, with an invalid QVariant.
Route::~Route() { _result.complete(QVariant()); }

Navigator* Route::navigator() const { return static_cast<Navigator*>(_navigator.data()); }

bool Route::isCurrent() const { return _active && _navigator && navigator()->currentRoute() == this; }

QCoro::Task<bool> Route::willPop() {
  // Without a handler a route never refuses.
  if (!_willPop) co_return true;
  co_return co_await _willPop();
}

void Route::close(QVariant result) {
  if (!_active || !_navigator) return;
  if (isCurrent()) {
    navigator()->pop(std::move(result));
  } else {
    // Completed before removeRoute, so the future carries this value and not the one removal would
    // give it.
    complete(std::move(result));
    navigator()->removeRoute(this);
  }
}

Route* Route::of(const QWidget* widget) {
  for (const QWidget* w = widget; w; w = w->parentWidget()) {
    const QVariant value = w->property(kRouteProperty);
    // Starts at the widget itself, and the nearest tagged widget wins.
    if (value.isValid()) return qobject_cast<Route*>(value.value<QObject*>());
  }
  return nullptr;
}

QRect Route::place(const QRect& area, QWidget*) const { return area; }

OverlayEntry* Route::makeEntry() {
  QWidget* host = buildHost();
  host->setProperty(kRouteProperty, QVariant::fromValue<QObject*>(this));
  // Calls the virtual place() on every layout, so a subclass's override decides where the host
  // lies.
  auto* entry = new OverlayEntry(host, [this](const QRect& area, QWidget* widget) { return place(area, widget); });
  _entry = entry;
  return entry;
}

PageRoute::PageRoute(Builder builder, RouteSettings settings)
    : Route(std::move(settings)), _builder(std::move(builder)) {}

QWidget* PageRoute::buildHost() {
  auto* host = new QWidget();
  auto* layout = new QVBoxLayout(host);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(_builder());
  host->setAutoFillBackground(false);
  return host;
}

PopupRoute::PopupRoute(Builder builder, Options options, RouteSettings settings)
    : Route(std::move(settings)), _builder(std::move(builder)), _options(std::move(options)) {}

QString PopupRoute::kindName(Kind kind) {
  switch (kind) {
    case Kind::dialog: return QStringLiteral("dialog");
    case Kind::sheet: return QStringLiteral("sheet");
    case Kind::menu: return QStringLiteral("menu");
    case Kind::dropdown: return QStringLiteral("dropdown");
    case Kind::hints: return QStringLiteral("hints");
  }
  // Reached only for a value outside the enum; the name is then empty.
  return {};
}

QWidget* PopupRoute::buildHost() { return new PopupHost(this, _builder()); }
