/*
 * QtTest checks of the tint helpers, which mix an accent toward a scheme's text or surface colour,
 * and of the soft three-stop gradient.
 */
#include "ui/theme/app_theme.h"
#include "ui/theme/kelvo_tint.h"

#include <QtTest>

class TintTest : public QObject {
  Q_OBJECT
private slots:
  // On the light scheme the ink moves 15% of the way from the accent toward onSurface; on the dark
  // scheme it is the accent unchanged.
  void inkIsMixedTowardTheTextOnlyOnLight() {
    const QColor accent(0xD6, 0x7F, 0xE6);
    const ColorScheme light = AppTheme::light();
    const ColorScheme dark = AppTheme::dark();
    QCOMPARE(KelvoTint::inkOn(dark, accent), accent);
    const QColor ink = KelvoTint::inkOn(light, accent);
    QCOMPARE(ink.red(), qRound(accent.red() + (light.onSurface.red() - accent.red()) * 0.15));
    QCOMPARE(ink.blue(), qRound(accent.blue() + (light.onSurface.blue() - accent.blue()) * 0.15));
  }

  void fillIsTheAccentSoftlyOverTheSurface_data() {
    QTest::addColumn<bool>("dark");
    QTest::addColumn<double>("alpha");
    QTest::addRow("light") << false << 0.16;
    QTest::addRow("dark") << true << 0.28;
  }
  // The fill is fully opaque, a mix of the surface toward the accent by 16% on light and 28% on
  // dark.
  void fillIsTheAccentSoftlyOverTheSurface() {
    QFETCH(bool, dark);
    QFETCH(double, alpha);
    const ColorScheme scheme = dark ? AppTheme::dark() : AppTheme::light();
    const QColor accent(200, 40, 40);
    const QColor fill = KelvoTint::fillOn(scheme, accent);
    QCOMPARE(fill.alpha(), 255);
    QCOMPARE(fill.red(), qRound(scheme.surface.red() + (accent.red() - scheme.surface.red()) * alpha));
    QCOMPARE(fill.green(), qRound(scheme.surface.green() + (accent.green() - scheme.surface.green()) * alpha));
  }

  // Only the middle stop takes the requested opacity, 0.24 × 255 rounded to 61; the end stops are
  // compared by RGB alone, ignoring alpha. The gradient runs diagonally from (0,0) to (1,1).
  void softGradientRunsThroughThreeColoursAtTheOpacityAsked() {
    const QLinearGradient gradient = KelvoColors::soft(0.24);
    const QGradientStops stops = gradient.stops();
    QCOMPARE(stops.size(), 3);
    QCOMPARE(stops.at(1).first, 0.55);
    QCOMPARE(stops.at(0).second.rgb(), QColor(0x95, 0x85, 0xF2).rgb());
    QCOMPARE(stops.at(2).second.rgb(), QColor(0xED, 0xBB, 0x86).rgb());
    QCOMPARE(stops.at(1).second.alpha(), qRound(0.24 * 255));
    QCOMPARE(gradient.start(), QPointF(0, 0));
    QCOMPARE(gradient.finalStop(), QPointF(1, 1));
  }
};

QTEST_GUILESS_MAIN(TintTest)
#include "tint_test.moc"
