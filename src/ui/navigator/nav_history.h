#pragma once

#include "base/change_notifier.h"
#include "ui/navigator/navigator_observer.h"
#include "ui/navigator/route.h"

#include <QList>
#include <QPointer>

class Navigator;

// Back and forward like a web browser's over the screens of a navigator: screens left with
// Back are remembered and Forward builds them anew. A screen closed with a result (it
// answered its caller) is not remembered. Listeners are told right after the navigator
// operation that caused a change, never in its middle.
class NavHistory : public ChangeNotifier, public NavigatorObserver {
  Q_OBJECT
public:
  static NavHistory& instance();
  NavHistory() = default;

  bool canBack(const QWidget* context) const;
  // Asks the context's navigator to close its top screen, which may refuse.
  void back(const QWidget* context);
  bool canForward(const QWidget* context) const;
  // Opens the last closed screen again; returns its result, or nothing when there was none.
  std::optional<QFuture<QVariant>> forward(const QWidget* context);

  qsizetype forwardCount() const { return _ahead.size(); }

  void didPop(Route* route, Route* previous) override;

private:
  struct AheadRoute {
    quint64 id;
    QPointer<Navigator> navigator;
    PageRoute::Builder builder;
    RouteSettings settings;
  };

  void forget(quint64 id);
  void clear();
  void notifySoon();

  QList<AheadRoute> _ahead;
  quint64 _nextId = 1;
  bool _notifyPending = false;
};
