#pragma once

#include "base/one_shot.h"

#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>

class Navigator;
class OverlayEntry;

struct RouteSettings {
  QString name;
  QVariant arguments;
};

// One screen, dialog, sheet or menu on a navigator. Its result completes exactly once,
// when it is popped, removed or replaced: with the value it was closed with, or with an
// invalid QVariant ("nothing").
class Route : public QObject {
  Q_OBJECT
public:
  explicit Route(RouteSettings settings = {});
  ~Route() override;

  const RouteSettings& settings() const { return _settings; }
  // The navigator that shows it, or showed it until it was closed (while that still exists).
  Navigator* navigator() const;
  QFuture<QVariant> result() const { return _result.future(); }

  virtual bool isPageRoute() const { return false; }
  bool isActive() const { return _active; }
  bool isCurrent() const;

  // A screen may refuse a back request (unsaved work, a question first).
  using WillPop = std::function<QCoro::Task<bool>()>;
  void setWillPop(WillPop willPop) { _willPop = std::move(willPop); }
  QCoro::Task<bool> willPop();

  // Closes this route with a result, whether it is on top or not.
  void close(QVariant result = {});

  // The route that shows the widget, or none.
  static Route* of(const QWidget* widget);

protected:
  // The widget laid into the overlay for this route, made once when it is pushed.
  virtual QWidget* buildHost() = 0;
  // Where the host lies in the overlay; the default fills it.
  virtual QRect place(const QRect& area, QWidget* host) const;

private:
  friend class Navigator;
  OverlayEntry* makeEntry();
  bool complete(QVariant result) { return _result.complete(std::move(result)); }

  RouteSettings _settings;
  OneShot<QVariant> _result;
  WillPop _willPop;
  QPointer<QWidget> _navigator;  // a Navigator
  bool _active = false;
  QPointer<OverlayEntry> _entry;
  QPointer<QWidget> _lastFocus;  // held while a route above it is open
};

// A full screen made by a builder. Only the topmost page of a navigator is shown.
class PageRoute : public Route {
  Q_OBJECT
public:
  using Builder = std::function<QWidget*()>;
  explicit PageRoute(Builder builder, RouteSettings settings = {});

  bool isPageRoute() const override { return true; }
  // Screens that a builder can make again (and so be brought back by Forward).
  virtual bool isStandardPage() const { return true; }
  const Builder& builder() const { return _builder; }

protected:
  QWidget* buildHost() override;

private:
  Builder _builder;
};

// A dialog, sheet, menu or the hints overlay: content above the pages, behind a barrier
// that takes every input outside the content while the popup is open.
class PopupRoute : public Route {
  Q_OBJECT
public:
  enum class Barrier { dimmed, clear };
  enum class Kind { dialog, sheet, menu, dropdown, hints };
  using Builder = std::function<QWidget*()>;
  // Where the content lies within the area, given its size wish.
  using Placement = std::function<QRect(const QRect& area, QWidget* content)>;

  struct Options {
    Kind kind = Kind::dialog;
    Barrier barrier = Barrier::dimmed;
    bool dismissible = true;
    Placement placement;  // centred at its size wish when empty
  };

  PopupRoute(Builder builder, Options options, RouteSettings settings = {});

  const Options& options() const { return _options; }
  static QString kindName(Kind kind);

protected:
  QWidget* buildHost() override;

private:
  Builder _builder;
  Options _options;
};
