#pragma once

#include <QObject>
#include <QString>

class QAbstractScrollArea;
class QApplication;
class QWidget;

// The program-wide scroll behaviour: watches every scroll view as it is polished, shown,
// moved to another parent or its popup host is marked, and decides whether it gets an
// AlwaysScrollbar. Views inside a popup other than a dialog or bottom sheet (menus,
// drop-down lists, the hints overlay) scroll without any bar; every other view gets one.
//
// A popup host says what it is with the dynamic property "kelvoPopupKind" ("dialog", "sheet",
// "menu", "dropdown", "hints"). Qt's own popup windows count as menus or drop-down lists.
class AppScrollBehavior : public QObject {
  Q_OBJECT
public:
  static AppScrollBehavior& install(QApplication& app);

  // Decides for one view now.
  static void apply(QAbstractScrollArea* area);
  // The kind of the innermost popup holding widget, or an empty text when it lies in none.
  static QString popupKindOf(const QWidget* widget);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  explicit AppScrollBehavior(QObject* parent);
};
