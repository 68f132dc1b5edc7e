/*
 * Checks which scroll areas get the always-visible bar. The installed behaviour reads the nearest
 * kelvoPopupKind property up a view's parents, and a Qt::Popup window with no property reads as
 * dropdown. Plain screens, dialogs and sheets get an AlwaysScrollbar and ScrollBarAlwaysOn, while
 * menus, drop-downs and hints get ScrollBarAlwaysOff. Further tests check the bars' sizes, that a
 * change of kind or parent re-decides for existing views, and how an AlwaysScrollbar hands over to
 * another view and goes with its view.
 */
#include "ui/theme/style/always_scrollbar.h"
#include "ui/theme/style/app_scroll_behavior.h"
#include "ui/theme/style/kelvo_style.h"

#include <QApplication>
#include <QListWidget>
#include <QScrollBar>
#include <QStringListModel>
#include <QStyleOption>
#include <QVBoxLayout>
#include <QtTest>

namespace {
QStringList rows(int count) {
  QStringList list;
  for (int i = 0; i < count; ++i) list << QStringLiteral("Recording %1").arg(i);
  return list;
}

// A host with an optional popup kind holding one long list.
struct Host {
  // The top-level window, shown at the end of the constructor. popup fills it and holds the list.
  QWidget window;
  QWidget* popup = nullptr;
  QListWidget* list = nullptr;

  // An empty kind leaves the property unset, which reads as a plain screen.
  explicit Host(const QString& kind) {
    window.resize(300, 300);
    popup = new QWidget(&window);
    if (!kind.isEmpty()) popup->setProperty("kelvoPopupKind", kind);
    auto* layout = new QVBoxLayout(popup);
    list = new QListWidget(popup);
    list->addItems(rows(100));
    layout->addWidget(list);
    popup->setGeometry(0, 0, 300, 300);
    // Shown last, so the property and the parent chain are in place when the list first appears.
    window.show();
  }
};

// No horizontal state flag is set, so this is used only on vertical bars.
QRect thumbOf(const QScrollBar* bar) {
  QStyleOptionSlider option;
  option.initFrom(bar);
  option.orientation = bar->orientation();
  option.minimum = bar->minimum();
  option.maximum = bar->maximum();
  option.sliderPosition = bar->sliderPosition();
  option.sliderValue = bar->value();
  option.pageStep = bar->pageStep();
  return bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, bar);
}

// hasBar needs all three conditions: a helper attached, the policy always on, and the bar visible.
// hasNoBar needs all three reversed, so a half-applied state fails both.
bool hasBar(QAbstractScrollArea* area) {
  return AlwaysScrollbar::of(area) && area->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn &&
         area->verticalScrollBar()->isVisible();
}
bool hasNoBar(QAbstractScrollArea* area) {
  return !AlwaysScrollbar::of(area) && area->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff &&
         !area->verticalScrollBar()->isVisible();
}
}  // namespace

class ScrollBehaviorTest : public QObject {
  Q_OBJECT
private slots:
  void initTestCase() {
    KelvoStyle::install(*qApp);
    AppScrollBehavior::install(*qApp);
  }

  // Screens, dialogs and sheets keep a bar, while menus, drop-down lists and hint overlays scroll
  // without one.
  void popupKindDecidesTheBar_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("bar");
    QTest::addRow("plain screen") << QString() << true;
    QTest::addRow("dialog") << "dialog" << true;
    QTest::addRow("bottom sheet") << "sheet" << true;
    QTest::addRow("popup menu") << "menu" << false;
    QTest::addRow("drop-down list") << "dropdown" << false;
    QTest::addRow("hints overlay") << "hints" << false;
  }
  void popupKindDecidesTheBar() {
    QFETCH(QString, kind);
    QFETCH(bool, bar);
    Host host(kind);
    // For a plain screen the kind read back is the empty string.
    QCOMPARE(AppScrollBehavior::popupKindOf(host.list), kind);
    if (bar) QVERIFY(hasBar(host.list));
    else QVERIFY(hasNoBar(host.list));
  }

  // The window says menu but the dialog nearer the list says dialog, and the nearer one wins. The
  // popup's own property is cleared so it takes no part.
  void theInnermostPopupDecides() {
    Host host(QStringLiteral("menu"));
    host.popup->setProperty("kelvoPopupKind", QVariant());
    auto* dialog = new QWidget(&host.window);
    dialog->setProperty("kelvoPopupKind", QStringLiteral("dialog"));
    host.window.setProperty("kelvoPopupKind", QStringLiteral("menu"));
    dialog->setGeometry(0, 0, 300, 300);
    host.list->setParent(dialog);
    host.list->resize(300, 300);
    dialog->show();
    QCOMPARE(AppScrollBehavior::popupKindOf(host.list), QStringLiteral("dialog"));
    QVERIFY(hasBar(host.list));
  }

  // A Qt::Popup window with no property counts as a drop-down, so its list gets no bar.
  void qtPopupWindowsScrollWithoutBars() {
    QWidget popup(nullptr, Qt::Popup);
    auto* list = new QListWidget(&popup);
    list->addItems(rows(100));
    popup.resize(200, 200);
    list->resize(200, 200);
    popup.show();
    QCOMPARE(AppScrollBehavior::popupKindOf(list), QStringLiteral("dropdown"));
    QVERIFY(hasNoBar(list));
  }

  // The vertical bar is 10 wide and flush with the list's right edge, and the viewport stops 10
  // short of it. The style reports the extent as 10 for an always bar, against the 4 of a plain
  // bar.
  void verticalBarKeepsTenPixelsOnTheRight() {
    Host host{QString()};
    QListWidget* list = host.list;
    QScrollBar* bar = list->verticalScrollBar();
    QCOMPARE(bar->width(), 10);
    QCOMPARE(list->width() - (list->viewport()->geometry().right() + 1), 10);
    QCOMPARE(bar->mapTo(list, QPoint(bar->width(), 0)).x(), list->width());
    // The thumb is drawn 8 thick and the bar keeps thumb and track.
    QVERIFY(AlwaysScrollbar::isAlwaysBar(bar));
    QCOMPARE(bar->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, bar), 10);
  }

  // With the vertical bar turned off by hand, the helper takes only the horizontal direction, and
  // that bar is 6 high.
  void horizontalBarKeepsSixPixelsAtTheBottom() {
    QWidget window;
    auto* list = new QListWidget(&window);
    list->setFlow(QListView::LeftToRight);
    list->setWrapping(false);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->addItems(rows(100));
    list->resize(300, 100);
    window.resize(300, 100);
    window.show();
    QVERIFY(AlwaysScrollbar::of(list));
    QCOMPARE(AlwaysScrollbar::of(list)->directions(), Qt::Orientations(Qt::Horizontal));
    QCOMPARE(list->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QCOMPARE(list->horizontalScrollBar()->height(), 6);
    QCOMPARE(list->height() - (list->viewport()->geometry().bottom() + 1), 6);
  }

  // Setting or changing the property after views exist re-decides their bar straight away.
  void markingAHostLaterChangesItsViews() {
    Host host{QString()};
    QVERIFY(hasBar(host.list));
    host.popup->setProperty("kelvoPopupKind", QStringLiteral("menu"));
    QVERIFY(hasNoBar(host.list));
    host.popup->setProperty("kelvoPopupKind", QStringLiteral("sheet"));
    QVERIFY(hasBar(host.list));
  }

  // Moving a list from a menu into a plain screen gives it the bar once it is shown again.
  void aViewMovedOutOfAMenuGetsItsBar() {
    Host menu(QStringLiteral("menu"));
    Host screen{QString()};
    QListWidget* list = menu.list;
    QVERIFY(hasNoBar(list));
    list->setParent(screen.popup);
    list->show();
    QVERIFY(hasBar(list));
  }

  void eachBarTracksItsOwnView() {
    // Two views of one model that scroll in step, one taller than the other.
    QStringListModel model(rows(200));
    QWidget window;
    window.resize(600, 700);
    auto* shortView = new QListView(&window);
    auto* tallView = new QListView(&window);
    shortView->setModel(&model);
    tallView->setModel(&model);
    shortView->setGeometry(0, 0, 280, 200);
    tallView->setGeometry(300, 0, 280, 600);
    QObject::connect(shortView->verticalScrollBar(), &QScrollBar::valueChanged, tallView->verticalScrollBar(),
                     &QScrollBar::setValue);
    window.show();

    AlwaysScrollbar* shortBar = AlwaysScrollbar::of(shortView);
    AlwaysScrollbar* tallBar = AlwaysScrollbar::of(tallView);
    QVERIFY(shortBar && tallBar && shortBar != tallBar);
    QCOMPARE(shortBar->scrollArea(), shortView);
    QCOMPARE(tallBar->scrollArea(), tallView);

    QScrollBar* a = shortView->verticalScrollBar();
    QScrollBar* b = tallView->verticalScrollBar();
    // a's valueChanged drives b's setValue, and b clamps the value to its own smaller maximum.
    a->setValue(a->maximum());
    QCOMPARE(b->value(), b->maximum());  // clamped to its own, smaller range
    QVERIFY(a->maximum() > b->maximum());
    // Each thumb sits at the end of its own track, sized by its own page.
    const QRect thumbA = thumbOf(a);
    const QRect thumbB = thumbOf(b);
    // Each thumb ends 2 above the bottom of its own bar. A track is height−4 long, and the short
    // view's thumb takes the smaller share of its track.
    QCOMPARE(thumbA.bottom(), a->height() - 1 - 2);
    QCOMPARE(thumbB.bottom(), b->height() - 1 - 2);
    QVERIFY(double(thumbA.height()) / (a->height() - 4) < double(thumbB.height()) / (b->height() - 4));

    a->setValue(0);
    QCOMPARE(thumbOf(a).top(), 2);
    QCOMPARE(thumbOf(b).top(), 2);
  }

  // Handing the helper to another view restores the first view's earlier AsNeeded policy and its
  // plain 4-wide bar. Deleting the helper likewise restores the second view.
  void handingOverDetachesThePreviousView() {
    QWidget window;
    auto* first = new QListWidget(&window);
    auto* second = new QListWidget(&window);
    for (QListWidget* list : {first, second}) {
      list->addItems(rows(50));
      list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    }
    auto* bar = new AlwaysScrollbar(first);
    QCOMPARE(first->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QVERIFY(AlwaysScrollbar::isAlwaysBar(first->verticalScrollBar()));

    bar->setScrollArea(second);
    QCOMPARE(first->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    QVERIFY(!AlwaysScrollbar::isAlwaysBar(first->verticalScrollBar()));
    QCOMPARE(first->verticalScrollBar()->sizeHint().width(), 4);
    QCOMPARE(second->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QCOMPARE(AlwaysScrollbar::of(second), bar);
    QVERIFY(!AlwaysScrollbar::of(first));

    delete bar;
    QCOMPARE(second->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    QVERIFY(!AlwaysScrollbar::isAlwaysBar(second->verticalScrollBar()));
  }

  // Deleting the view nulls the QPointer, so the helper is destroyed along with it.
  void goesWithItsView() {
    auto* list = new QListWidget();
    QPointer<AlwaysScrollbar> bar = new AlwaysScrollbar(list);
    delete list;
    QVERIFY(bar.isNull());
  }

  // Dragging the thumb 100 pixels down through direct mouse events scrolls the list away from the
  // top.
  void thumbDragsItsView() {
    Host host{QString()};
    QScrollBar* bar = host.list->verticalScrollBar();
    const QPoint grab = thumbOf(bar).center();
    auto send = [bar](QEvent::Type type, const QPoint& pos, Qt::MouseButtons buttons) {
      QMouseEvent event(type, QPointF(pos), QPointF(bar->mapToGlobal(pos)), Qt::LeftButton, buttons, Qt::NoModifier);
      QApplication::sendEvent(bar, &event);
    };
    send(QEvent::MouseButtonPress, grab, Qt::LeftButton);
    send(QEvent::MouseMove, grab + QPoint(0, 100), Qt::LeftButton);
    send(QEvent::MouseButtonRelease, grab + QPoint(0, 100), Qt::NoButton);
    QVERIFY(bar->value() > 0);
  }
};

// QTEST_MAIN creates the QApplication that install and the widgets need.
QTEST_MAIN(ScrollBehaviorTest)
#include "scroll_behavior_test.moc"
