#include "ui/hints/hints_layout.h"

#include <QGuiApplication>
#include <QTest>

#include <cmath>

using namespace hints_layout;

namespace {
// Stands for the fonts' metrics with round numbers: every character is half the font size
// wide, a line is 1.25 font sizes high, and a text wraps into at most three lines.
HintTextMetrics simpleMetrics() {
  HintTextMetrics metrics;
  metrics.callout = [](const QString& text, double size, double maxWidth) {
    const double width = text.size() * size / 2;
    const int lines = std::min(3, std::max(1, int(std::ceil(width / maxWidth))));
    return QSizeF(std::min(width, maxWidth), lines * size * 1.25);
  };
  metrics.legendLine = [](double size) { return size * 1.25; };
  return metrics;
}

HintsLayout layout(const QList<Hint>& hints, QSizeF size) {
  return layoutAll(hints, HintsArea{size, 0, 0}, kDefaultCalloutSize, kDefaultLegendSize, simpleMetrics());
}

double overlap(const QRectF& a, const QRectF& b) {
  const QRectF both = a.intersected(b);
  return both.isEmpty() ? 0 : both.width() * both.height();
}
}  // namespace

class HintsLayoutTest : public QObject {
  Q_OBJECT
private slots:
  void duplicatesWithinFourPixels_data() {
    QTest::addColumn<QString>("secondText");
    QTest::addColumn<double>("apart");
    QTest::addColumn<int>("hints");
    QTest::newRow("same text 2 apart") << "Play" << 2.0 << 1;
    QTest::newRow("same text 10 apart") << "Play" << 10.0 << 2;
    QTest::newRow("other text 2 apart") << "Stop" << 2.0 << 2;
  }
  void duplicatesWithinFourPixels() {
    QFETCH(QString, secondText);
    QFETCH(double, apart);
    QFETCH(int, hints);
    QList<Hint> list;
    addUnlessDuplicate(list, {QStringLiteral("Play"), QRectF(100, 100, 40, 40)});
    addUnlessDuplicate(list, {secondText, QRectF(100 + apart, 100, 40, 40)});
    QCOMPARE(list.size(), hints);
  }

  void readingOrder_data() {
    QTest::addColumn<double>("rightY");
    QTest::addColumn<QStringList>("order");
    QTest::newRow("6 apart: one row, left first") << 106.0 << QStringList{"left", "right"};
    QTest::newRow("10 apart: the higher first") << 90.0 << QStringList{"right", "left"};
  }
  void readingOrder() {
    QFETCH(double, rightY);
    QFETCH(QStringList, order);
    QList<Hint> hints{{QStringLiteral("right"), QRectF(300, rightY - 10, 20, 20)},
                      {QStringLiteral("left"), QRectF(50, 90, 20, 20)}};
    sortInReadingOrder(hints);
    QCOMPARE((QStringList{hints.at(0).text, hints.at(1).text}), order);
  }

  // Probes go row by row from the top; the search stops as soon as the answer is known.
  void onTopNeedsSixOfNine_data() {
    QTest::addColumn<int>("reaching");
    QTest::addColumn<bool>("expected");
    QTest::addColumn<int>("probes");
    QTest::newRow("all reach") << 9 << true << 6;
    QTest::newRow("6 reach") << 6 << true << 6;
    QTest::newRow("5 reach") << 5 << false << 9;
    QTest::newRow("none reach") << 0 << false << 4;
  }
  void onTopNeedsSixOfNine() {
    QFETCH(int, reaching);
    QFETCH(bool, expected);
    QFETCH(int, probes);
    int asked = 0;
    QList<QPointF> points;
    const bool result = onTop(QRectF(0, 0, 60, 60), [&](QPointF p) {
      points.append(p);
      return asked++ < reaching;
    });
    QCOMPARE(result, expected);
    QCOMPARE(asked, probes);
    QCOMPARE(points.first(), QPointF(10, 10));
    if (points.size() == 9) QCOMPARE(points.last(), QPointF(50, 50));
  }

  void loneButtonGetsItsCalloutCentredAbove() {
    const QRectF button(380, 300, 40, 40);
    const HintsLayout result = layout({{QStringLiteral("Record"), button}}, QSizeF(800, 600));
    QVERIFY(result.placed.first().callout);
    const QRectF callout = *result.placed.first().callout;
    QCOMPARE(result.placed.first().side, HintSide::above);
    QCOMPARE(callout.bottom(), button.top() - kControlGap);
    QCOMPARE(callout.center().x(), button.center().x());
    QVERIFY(!result.legend);
  }

  void buttonAtTheTopGetsItsCalloutBelow() {
    const QRectF button(380, 0, 40, 40);
    const HintsLayout result = layout({{QStringLiteral("Record"), button}}, QSizeF(800, 600));
    QCOMPARE(result.placed.first().side, HintSide::below);
    QCOMPARE(result.placed.first().callout->top(), button.bottom() + kControlGap);
  }

  void narrowWindowKeepsCalloutsInside() {
    const QString longText(80, QLatin1Char('x'));
    const HintsLayout result = layout({{longText, QRectF(80, 300, 40, 40)}}, QSizeF(200, 600));
    const QRectF callout = *result.placed.first().callout;
    QVERIFY(callout.width() <= 184);
    QVERIFY(callout.left() >= 8);
    QVERIFY(callout.right() <= 192);
  }

  // The closing pill covers no control: beside one it would cover, as near the middle as
  // there is room, else above it, with the callouts above the pill.
  void thePillLeavesTheControlsFree_data() {
    QTest::addColumn<QSizeF>("size");
    QTest::addColumn<QRectF>("button");
    QTest::addColumn<QRectF>("pill");
    const QSizeF pill(260, 34);
    QTest::addRow("nothing under the middle") << QSizeF(900, 700) << QRectF(20, 20, 40, 40)
                                              << QRectF(320, 650, 260, 34);
    QTest::addRow("the record button under the middle: beside it")
        << QSizeF(900, 700) << QRectF(418, 612, 64, 64) << QRectF(146, 650, 260, 34);
    QTest::addRow("no room beside it: above it")
        << QSizeF(480, 700) << QRectF(208, 612, 64, 64) << QRectF(110, 566, 260, 34);
  }
  void thePillLeavesTheControlsFree() {
    QFETCH(QSizeF, size);
    QFETCH(QRectF, button);
    QFETCH(QRectF, pill);
    const QList<Hint> hints{{QStringLiteral("Record"), button}};
    const HintsLayout result = layoutAll(hints, HintsArea{size, 0, 0, QSizeF(260, 34)}, kDefaultCalloutSize,
                                         kDefaultLegendSize, simpleMetrics());
    QCOMPARE(result.pill, pill);
    QVERIFY(result.placed.first().callout);
    QCOMPARE(overlap(*result.placed.first().callout, result.pill), 0.0);
  }

  // A crowded toolbar: every callout finds a place that covers no other callout and not its
  // own control, inside the band left free of the closing pill.
  void crowdedRowPlacesWithoutOverlaps() {
    QList<Hint> hints;
    for (int i = 0; i < 10; ++i) hints.append({QStringLiteral("Action number %1").arg(i), QRectF(20 + i * 48, 200, 40, 40)});
    const QSizeF size(520, 600);
    const HintsLayout result = layout(hints, size);
    for (int i = 0; i < result.placed.size(); ++i) {
      const auto& a = result.placed.at(i);
      if (!a.callout) continue;
      QCOMPARE(overlap(*a.callout, a.control), 0.0);
      QVERIFY(a.callout->left() >= 8 && a.callout->right() <= size.width() - 8);
      QVERIFY(a.callout->top() >= 4 && a.callout->bottom() <= size.height() - kPillBand);
      for (int j = i + 1; j < result.placed.size(); ++j) {
        if (result.placed.at(j).callout) QCOMPARE(overlap(*a.callout, *result.placed.at(j).callout), 0.0);
      }
      if (result.legend) QCOMPARE(overlap(*a.callout, *result.legend), 0.0);
    }
    QVERIFY(result.leftovers().size() < 10);
  }

  // Too little height for any callout: all ten go into the legend, which lists eight and
  // one line for the rest.
  void tenLeftoversFillTheLegend() {
    QList<Hint> hints;
    for (int i = 0; i < 10; ++i) hints.append({QStringLiteral("Hint %1").arg(i), QRectF(10 + i * 30, 20, 20, 20)});
    const QSizeF size(400, 90);
    const HintsLayout result = layout(hints, size);
    QCOMPARE(result.leftovers().size(), 10);
    QVERIFY(result.legend);
    // Every text size was tried; the first (largest) is kept on a tie.
    QCOMPARE(result.legendFontSize, kDefaultLegendSize);
    const double line = kDefaultLegendSize * 1.25 + 12;
    QCOMPARE(result.legend->height(), 16 + 9 * line);
    QCOMPARE(result.legend->width(), 368.0);
    QCOMPARE(result.legend->bottom(), size.height() - kPillBand - 8);
  }

  // A callout that only fits at a smaller text size gets that size.
  void smallerTextIsTriedBeforeGivingUp() {
    // Band from 4 to 34: a 32-high callout (16 px text) fits nowhere, a 30-high one (14.4 px)
    // fits to the right of the control.
    const QList<Hint> hints{{QStringLiteral("Go"), QRectF(10, 4, 20, 30)}};
    const HintsLayout result = layout(hints, QSizeF(400, 98));
    QVERIFY(result.leftovers().isEmpty());
    QCOMPARE(result.calloutFontSize, 0.9 * kDefaultCalloutSize);
    QCOMPARE(result.placed.first().side, HintSide::right);
  }
};

int main(int argc, char** argv) {
  QGuiApplication application(argc, argv);
  HintsLayoutTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "hints_layout_test.moc"
