/*
 * Checks the colour maths under the theme against reference numbers: the standard viewing
 * conditions, the L* and luminance curves, CAM16 appearance values, and HCT hue, chroma and tone.
 * Alongside the fixed rows, round trips from sRGB through Cam16, Hct or HctSolver and back must
 * land on the same 8-bit colour, including on a lattice across the whole cube. Colours are
 * compared as six-digit hex strings, so a failure prints readable values and alpha plays no part.
 */
#include "ui/theme/hct/cam16.h"
#include "ui/theme/hct/hct.h"
#include "ui/theme/hct/hct_solver.h"
#include "ui/theme/hct/srgb.h"
#include "ui/theme/hct/viewing_conditions.h"

#include <QtTest>

#include <cmath>

using namespace hct;

// Reference values come from the tests of Google's material-color-utilities (hct_test,
// cam_test, hct_solver_test), published to the digits given here; rows without a published
// value check that a colour survives the trip through HCT unchanged.
class HctTest : public QObject {
  Q_OBJECT

  static QString hex(QRgb argb) { return QStringLiteral("#%1").arg(argb & 0xFFFFFF, 6, 16, QLatin1Char('0')); }

private slots:
  void standardViewingConditions_data() {
    QTest::addColumn<double>("actual");
    QTest::addColumn<double>("published");
    const ViewingConditions& vc = ViewingConditions::standard();
    QTest::addRow("n") << vc.n << 0.184;
    QTest::addRow("aw") << vc.aw << 29.980;
    QTest::addRow("nbb") << vc.nbb << 1.016;
    QTest::addRow("ncb") << vc.ncb << 1.016;
    QTest::addRow("c") << vc.c << 0.69;
    QTest::addRow("nc") << vc.nc << 1.0;
    QTest::addRow("rgbD red") << vc.rgbD[0] << 1.021;
    QTest::addRow("rgbD green") << vc.rgbD[1] << 0.986;
    QTest::addRow("rgbD blue") << vc.rgbD[2] << 0.933;
    QTest::addRow("fl") << vc.fl << 0.388;
    QTest::addRow("fl root") << vc.fLRoot << 0.789;
    QTest::addRow("z") << vc.z << 1.909;
  }

  // The published values are cut, not rounded, to three decimals.
  void standardViewingConditions() {
    QFETCH(double, actual);
    QFETCH(double, published);
    // Accepts any value from the listed number up to just under the next thousandth; for n, 0.1849
    // passes and 0.185 fails. The 1e-12 slack keeps a value that equals the listed one from
    // failing on rounding.
    QVERIFY2(actual >= published - 1e-12 && actual < published + 0.001,
             qPrintable(QString::number(actual, 'f', 6)));
  }

  void lstarAndLuminance_data() {
    QTest::addColumn<double>("lstar");
    QTest::addColumn<double>("y");
    QTest::addRow("black") << 0.0 << 0.0;
    QTest::addRow("mid grey") << 50.0 << 18.418;
    QTest::addRow("white") << 100.0 << 100.0;
  }

  void lstarAndLuminance() {
    QFETCH(double, lstar);
    QFETCH(double, y);
    // Checks the forward curve to a thousandth: L* 50 must give a Y within 0.001 of 18.418. It
    // then demands that the inverse curve recovers the L* almost exactly.
    QVERIFY2(std::abs(yFromLstar(lstar) - y) <= 0.001, qPrintable(QString::number(yFromLstar(lstar), 'f', 6)));
    QVERIFY(std::abs(lstarFromY(yFromLstar(lstar)) - lstar) <= 1e-9);
  }

  void cam16OfKnownColours_data() {
    QTest::addColumn<QRgb>("argb");
    QTest::addColumn<double>("j");
    QTest::addColumn<double>("chroma");
    QTest::addColumn<double>("hue");
    QTest::addColumn<double>("m");
    QTest::addColumn<double>("s");
    QTest::addColumn<double>("q");
    QTest::addRow("red") << QRgb(0xffff0000) << 46.445 << 113.357 << 27.408 << 89.494 << 91.889 << 105.988;
    QTest::addRow("green") << QRgb(0xff00ff00) << 79.331 << 108.410 << 142.139 << 85.587 << 78.604 << 138.520;
    QTest::addRow("blue") << QRgb(0xff0000ff) << 25.465 << 87.230 << 282.788 << 68.867 << 93.674 << 78.481;
    QTest::addRow("white") << QRgb(0xffffffff) << 100.0 << 2.869 << 209.492 << 2.265 << 12.068 << 155.521;
    QTest::addRow("black") << QRgb(0xff000000) << 0.0 << 0.0 << 0.0 << 0.0 << 0.0 << 0.0;
  }

  void cam16OfKnownColours() {
    QFETCH(QRgb, argb);
    QFETCH(double, j);
    QFETCH(double, chroma);
    QFETCH(double, hue);
    QFETCH(double, m);
    QFETCH(double, s);
    QFETCH(double, q);
    const Cam16 cam = Cam16::fromArgb(argb);
    // One absolute tolerance serves every quantity, from hue in degrees to brightness q.
    const double tolerance = 0.001;
    QVERIFY2(std::abs(cam.j - j) <= tolerance, qPrintable(QString::number(cam.j, 'f', 4)));
    QVERIFY2(std::abs(cam.chroma - chroma) <= tolerance, qPrintable(QString::number(cam.chroma, 'f', 4)));
    QVERIFY2(std::abs(cam.hue - hue) <= tolerance, qPrintable(QString::number(cam.hue, 'f', 4)));
    QVERIFY2(std::abs(cam.m - m) <= tolerance, qPrintable(QString::number(cam.m, 'f', 4)));
    QVERIFY2(std::abs(cam.s - s) <= tolerance, qPrintable(QString::number(cam.s, 'f', 4)));
    QVERIFY2(std::abs(cam.q - q) <= tolerance, qPrintable(QString::number(cam.q, 'f', 4)));
  }

  void cam16ViewedBackIsTheSameColour_data() {
    QTest::addColumn<QRgb>("argb");
    QTest::addRow("red") << QRgb(0xffff0000);
    QTest::addRow("green") << QRgb(0xff00ff00);
    QTest::addRow("blue") << QRgb(0xff0000ff);
    QTest::addRow("mid grey") << QRgb(0xff777777);
  }

  void cam16ViewedBackIsTheSameColour() {
    QFETCH(QRgb, argb);
    const Cam16 cam = Cam16::fromArgb(argb);
    QCOMPARE(hex(cam.toArgb()), hex(argb));
    // Rebuilding from j, chroma and hue alone must also land on the starting colour, so those
    // three values carry everything needed to get it back.
    QCOMPARE(hex(Cam16::fromJch(cam.j, cam.chroma, cam.hue).toArgb()), hex(argb));
  }

  void hctOfKnownColours_data() {
    QTest::addColumn<QRgb>("argb");
    QTest::addColumn<double>("hue");
    QTest::addColumn<double>("chroma");
    QTest::addColumn<double>("tone");
    // Published to three decimals and checked to two.
    QTest::addRow("green") << QRgb(0xff00ff00) << 142.139 << 108.410 << 87.737;
    QTest::addRow("blue") << QRgb(0xff0000ff) << 282.788 << 87.230 << 32.302;
  }

  void hctOfKnownColours() {
    QFETCH(QRgb, argb);
    QFETCH(double, hue);
    QFETCH(double, chroma);
    QFETCH(double, tone);
    const Hct hct = Hct::fromArgb(argb);
    // A margin of 0.005 checks each three-decimal reference to about two decimals.
    QVERIFY(std::abs(hct.hue() - hue) <= 0.005);
    QVERIFY(std::abs(hct.chroma() - chroma) <= 0.005);
    QVERIFY(std::abs(hct.tone() - tone) <= 0.005);
    QCOMPARE(hex(hct.toArgb()), hex(argb));
  }

  void greysHaveNoChromaAndTheirLstarAsTone_data() {
    QTest::addColumn<QRgb>("argb");
    QTest::addColumn<double>("tone");
    QTest::addRow("black") << QRgb(0xff000000) << 0.0;
    QTest::addRow("white") << QRgb(0xffffffff) << 100.0;
    // Worked out by hand from the sRGB transfer curve and the CIE L* formula.
    QTest::addRow("mid grey #777777") << QRgb(0xff777777) << 50.0344;
  }

  void greysHaveNoChromaAndTheirLstarAsTone() {
    QFETCH(QRgb, argb);
    QFETCH(double, tone);
    const Hct hct = Hct::fromArgb(argb);
    QVERIFY2(std::abs(hct.tone() - tone) <= 0.0001, qPrintable(QString::number(hct.tone(), 'f', 6)));
    // CAM16 sees D65 white as faintly blue, so greys keep a trace of chroma.
    QVERIFY2(hct.chroma() < 3.0, qPrintable(QString::number(hct.chroma())));
    // With chroma forced to 0, the grey must still come back exactly, so the small chroma just
    // measured is not needed to rebuild it.
    QCOMPARE(hex(Hct::from(hct.hue(), 0.0, hct.tone()).toArgb()), hex(argb));
  }

  void solverRecoversColours_data() {
    QTest::addColumn<QRgb>("argb");
    QTest::addRow("near red #FE0315") << QRgb(0xFFFE0315);
    QTest::addRow("near green #15FE03") << QRgb(0xFF15FE03);
    QTest::addRow("near blue #0315FE") << QRgb(0xFF0315FE);
    QTest::addRow("Google blue #4285F4") << QRgb(0xFF4285F4);
    QTest::addRow("seed #3D5AFE") << QRgb(0xFF3D5AFE);
    QTest::addRow("white") << QRgb(0xFFFFFFFF);
    QTest::addRow("black") << QRgb(0xFF000000);
  }

  void solverRecoversColours() {
    QFETCH(QRgb, argb);
    const Hct hct = Hct::fromArgb(argb);
    // The solver gets the measured hue, chroma and tone directly, without going through Hct::from,
    // and must hit the same 8-bit colour.
    QCOMPARE(hex(HctSolver::solveToArgb(hct.hue(), hct.chroma(), hct.tone())), hex(argb));
  }

  // sRGB -> HCT -> sRGB over a lattice through the whole cube, including its faces and edges,
  // where the solver has the least room.
  void roundTripAcrossTheCube() {
    QStringList wrong;
    // Stepping by 3 from 0 reaches 255 exactly after 85 steps. That gives 86 values per channel
    // and 636,056 colours in all, including every corner, edge and face of the cube.
    for (int r = 0; r <= 255; r += 3) {
      for (int g = 0; g <= 255; g += 3) {
        for (int b = 0; b <= 255; b += 3) {
          const QRgb argb = qRgb(r, g, b);
          const Hct hct = Hct::fromArgb(argb);
          const QRgb back = Hct::from(hct.hue(), hct.chroma(), hct.tone()).toArgb();
          // Failures are collected rather than stopped at, and only the first 20 are printed.
          if (back != argb) wrong << hex(argb) + QStringLiteral(" -> ") + hex(back);
        }
      }
    }
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.mid(0, 20).join(QStringLiteral(", "))));
  }

  // The accuracy the published HCT tests demand over a grid of hues, chromas and tones: hue kept,
  // tone kept, chroma never above what was asked, and chroma short of it only on the sRGB boundary.
  void solvedColoursKeepHueAndTone() {
    QStringList wrong;
    // 12 hues, 11 chromas and 7 tones make 924 requests.
    for (int hue = 15; hue < 360; hue += 30) {
      for (int chroma = 0; chroma <= 100; chroma += 10) {
        for (int tone = 20; tone <= 80; tone += 10) {
          const Hct hct = Hct::from(hue, chroma, tone);
          const QRgb argb = hct.toArgb();
          // A channel is divisible by 255 only at 0 or 255, which puts the colour on a face of the
          // cube, where more chroma cannot be reached.
          const bool onBoundary = qRed(argb) % 255 == 0 || qGreen(argb) % 255 == 0 || qBlue(argb) % 255 == 0;
          const QString where = QStringLiteral("h%1 c%2 t%3 -> %4").arg(hue).arg(chroma).arg(tone).arg(hex(argb));
          // A grey has no meaningful hue, so hue is checked only when some chroma was asked for.
          if (chroma > 0 && std::abs(hct.hue() - hue) > 4.0) wrong << where + QStringLiteral(" hue");
          // Chroma may fall short only when the colour lies on the boundary, and it may never
          // overshoot the request by 2.5 or more.
          if (hct.chroma() >= chroma + 2.5) wrong << where + QStringLiteral(" chroma too high");
          if (hct.chroma() < chroma - 2.5 && !onBoundary) wrong << where + QStringLiteral(" chroma short inside gamut");
          if (std::abs(hct.tone() - tone) > 0.5) wrong << where + QStringLiteral(" tone");
        }
      }
    }
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.mid(0, 20).join(QStringLiteral(", "))));
  }

  void impossibleChromaGivesTheMostSrgbHas() {
    const Hct hct = Hct::from(120.0, 200.0, 50.0);
    const QRgb argb = hct.toArgb();
    // What the Hct reports is the colour it really is.
    const Cam16 cam = Cam16::fromArgb(argb);
    // These comparisons are exact: the hue, chroma and tone an Hct reports must be the ones
    // measured on the colour it resolved to, not the ones requested.
    QCOMPARE(hct.hue(), cam.hue);
    QCOMPARE(hct.chroma(), cam.chroma);
    QCOMPARE(hct.tone(), lstarFromArgb(argb));
    QVERIFY(hct.chroma() < 200.0);
    QVERIFY(std::abs(hct.tone() - 50.0) <= 0.5);
    QVERIFY(std::abs(hct.hue() - 120.0) <= 4.0);
    // The most sRGB has lies on the cube's surface, and asking for still more finds the same colour.
    QVERIFY(qRed(argb) % 255 == 0 || qGreen(argb) % 255 == 0 || qBlue(argb) % 255 == 0);
    // Asking for 20 more chroma than was reached returns the identical colour, which shows the
    // result is already the maximum for that hue and tone.
    QCOMPARE(hex(Hct::from(120.0, hct.chroma() + 20.0, 50.0).toArgb()), hex(argb));
  }

  void toneOutsideRangeGivesBlackOrWhite_data() {
    QTest::addColumn<double>("tone");
    QTest::addColumn<QRgb>("expected");
    QTest::addRow("tone 0") << 0.0 << QRgb(0xff000000);
    QTest::addRow("below 0") << -5.0 << QRgb(0xff000000);
    QTest::addRow("tone 100") << 100.0 << QRgb(0xffffffff);
    QTest::addRow("above 100") << 120.0 << QRgb(0xffffffff);
  }

  void toneOutsideRangeGivesBlackOrWhite() {
    QFETCH(double, tone);
    QFETCH(QRgb, expected);
    // Tones at or beyond either end of the 0 to 100 range give pure black or pure white, whatever
    // hue and chroma are asked for.
    QCOMPARE(hex(Hct::from(250.0, 40.0, tone).toArgb()), hex(expected));
  }
};

QTEST_GUILESS_MAIN(HctTest)
#include "hct_test.moc"
