/*
 * Checks fitBarActions, which splits app bar items into those shown and those moved to a More
 * menu, given a width and whether navigation buttons are present. items() turns a short code
 * string into a BarItem list. Each row checks the shown indices, the menu indices, and where More
 * stands, which is -1 when no More is needed.
 */
#include "ui/app_bar/app_bar_fitting.h"

#include <QtTest>

namespace {
// "a" bar action, "i" other action (48), "sN" spacer of width N, "s" spacer without width.
QList<BarItem> items(const QString& code) {
  QList<BarItem> result;
  // Splitting skips empty parts, so extra spaces in a code do no harm.
  for (const QString& part : code.split(' ', Qt::SkipEmptyParts)) {
    if (part == "a") {
      result << BarItem{BarItem::Kind::barAction, 0};
    } else if (part.startsWith('s')) {
      // A bare s gives mid(1) as empty text, and toInt returns 0 for it, so the spacer has width
      // 0.
      result << BarItem{BarItem::Kind::spacer, part.mid(1).toInt()};
    } else {
      // Any code other than a or one starting with s becomes an other item, including i.
      result << BarItem{BarItem::Kind::other, 0};
    }
  }
  return result;
}
}  // namespace

using IndexList = QList<int>;

class AppBarFittingTest : public QObject {
  Q_OBJECT
private slots:
  void fit_data() {
    QTest::addColumn<QString>("actions");
    QTest::addColumn<double>("width");
    QTest::addColumn<bool>("navigation");
    QTest::addColumn<IndexList>("shown");
    QTest::addColumn<IndexList>("menu");
    QTest::addColumn<int>("moreAt");
    // Three icon actions and the hints action.
    QTest::addRow("400 wide with navigation: all fit") << "i i i a" << 400.0 << true << IndexList{0, 1, 2, 3}
                                                        << IndexList{} << -1;
    QTest::addRow("280 wide with navigation: hints to More") << "i i i a" << 280.0 << true << IndexList{0, 1, 2}
                                                             << IndexList{3} << 3;
    // A bar action alone fits at 72 but not at 71, so it needs 72 when nothing else is present.
    QTest::addRow("hints alone at 72") << "a" << 72.0 << false << IndexList{0} << IndexList{} << -1;
    QTest::addRow("hints alone at 71") << "a" << 71.0 << false << IndexList{} << IndexList{0} << 0;
    // 48 for the icon, 8 for the spacer and 72 for the bar action add up to exactly 128.
    QTest::addRow("spacer of 8 counts 8") << "i s8 a" << 128.0 << false << IndexList{0, 1, 2} << IndexList{} << -1;
    // One short of 128, so the bar action goes to the menu and More takes its index.
    QTest::addRow("spacer of 8 tips it over") << "i s8 a" << 127.0 << false << IndexList{0, 1} << IndexList{2} << 2;
    // 48 + 0 + 72 = 120, so a width of 120 is just enough.
    QTest::addRow("empty spacer counts 0") << "i s a" << 120.0 << false << IndexList{0, 1, 2} << IndexList{} << -1;
    // Once one bar action goes to the menu, the later ones follow even if room is left.
    QTest::addRow("later bar actions follow") << "a a a" << 150.0 << false << IndexList{0} << IndexList{1, 2} << 1;
    // More stands where the last bar action was: after the shown ones before it.
    QTest::addRow("More before trailing actions") << "a a i" << 150.0 << false << IndexList{2} << IndexList{0, 1}
                                                  << 0;
    // At 40 even one 48-wide icon overflows, yet other items stay shown and only the bar action
    // moves.
    QTest::addRow("other actions show at any width") << "i i a" << 40.0 << true << IndexList{0, 1} << IndexList{2}
                                                     << 2;
  }
  void fit() {
    QFETCH(QString, actions);
    QFETCH(double, width);
    QFETCH(bool, navigation);
    QFETCH(IndexList, shown);
    QFETCH(IndexList, menu);
    QFETCH(int, moreAt);
    const BarFit fit = fitBarActions(items(actions), width, navigation);
    QCOMPARE(fit.shown, shown);
    QCOMPARE(fit.menu, menu);
    QCOMPARE(fit.moreAt, moreAt);
  }
};

// The shared main calls this, so both app bar test classes run in one binary under one
// QApplication.
int runAppBarFittingTest(int argc, char** argv) {
  AppBarFittingTest test;
  return QTest::qExec(&test, argc, argv);
}
#include "app_bar_fitting_test.moc"
