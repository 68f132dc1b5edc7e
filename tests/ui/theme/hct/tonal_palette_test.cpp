#include "ui/theme/hct/hct.h"
#include "ui/theme/hct/srgb.h"
#include "ui/theme/hct/tonal_palette.h"

#include <QtTest>

#include <cmath>

using namespace hct;

// Reference tones from material-color-utilities' palettes_test: the palette of pure blue's own
// hue and chroma (far more chroma than sRGB has at most tones, so the gamut fallback is used),
// and of the same hue at chroma 16.
class TonalPaletteTest : public QObject {
  Q_OBJECT

  static QString hex(QRgb argb) { return QStringLiteral("#%1").arg(argb & 0xFFFFFF, 6, 16, QLatin1Char('0')); }

private slots:
  void publishedTonesOfBlue_data() {
    QTest::addColumn<double>("chroma");
    QTest::addColumn<double>("tone");
    QTest::addColumn<QRgb>("expected");
    const double full = Hct::fromArgb(0xff0000ff).chroma();
    const struct {
      int tone;
      QRgb full;
      QRgb muted;
    } rows[] = {
        {0, 0xff000000, 0xff000000},   {10, 0xff00006e, 0xff191a2c}, {20, 0xff0001ac, 0xff2e2f42},
        {30, 0xff0000ef, 0xff444559},  {40, 0xff343dff, 0xff5c5d72}, {50, 0xff5a64ff, 0xff75758b},
        {60, 0xff7c84ff, 0xff8f8fa6},  {70, 0xff9da3ff, 0xffa9a9c1}, {80, 0xffbec2ff, 0xffc5c4dd},
        {90, 0xffe0e0ff, 0xffe1e0f9},  {95, 0xfff1efff, 0xfff1efff}, {100, 0xffffffff, 0xffffffff},
    };
    for (const auto& row : rows) {
      QTest::addRow("blue chroma, tone %d", row.tone) << full << double(row.tone) << row.full;
      QTest::addRow("chroma 16, tone %d", row.tone) << 16.0 << double(row.tone) << row.muted;
    }
    QTest::addRow("blue chroma, tone 3") << full << 3.0 << QRgb(0xff00003c);
    QTest::addRow("blue chroma, tone 99") << full << 99.0 << QRgb(0xfffffbff);
  }

  void publishedTonesOfBlue() {
    QFETCH(double, chroma);
    QFETCH(double, tone);
    QFETCH(QRgb, expected);
    const TonalPalette palette(Hct::fromArgb(0xff0000ff).hue(), chroma);
    QCOMPARE(hex(palette.tone(tone)), hex(expected));
  }

  void everyToneHasItsLightness_data() {
    QTest::addColumn<double>("hue");
    QTest::addColumn<double>("chroma");
    QTest::addRow("blue, chroma 36") << 282.0 << 36.0;
    QTest::addRow("yellow, chroma 60") << 100.0 << 60.0;
    QTest::addRow("red, chroma 84") << 25.0 << 84.0;
    QTest::addRow("cyan, chroma 6") << 200.0 << 6.0;
  }

  // Lightness rises with tone and equals it: what lets a role pick a colour by tone.
  void everyToneHasItsLightness() {
    QFETCH(double, hue);
    QFETCH(double, chroma);
    const TonalPalette palette(hue, chroma);
    double previous = -1.0;
    for (int tone = 0; tone <= 100; ++tone) {
      const double lstar = lstarFromArgb(palette.tone(tone));
      QVERIFY2(std::abs(lstar - tone) <= 0.5, qPrintable(QStringLiteral("tone %1 has L* %2").arg(tone).arg(lstar)));
      QVERIFY2(lstar > previous, qPrintable(QStringLiteral("tone %1 not lighter than tone %2").arg(tone).arg(tone - 1)));
      previous = lstar;
    }
  }

  // Kept tones are keyed by the exact tone: asking in another order, or for tones between whole
  // numbers, gives what a fresh palette gives.
  void keptTonesMatchFreshOnes() {
    const TonalPalette used(282.0, 36.0);
    const QList<double> tones = {40.0, 40.4, 90.0, 39.6, 40.0, 12.5, 90.0};
    QList<QRgb> first;
    for (double tone : tones) first << used.tone(tone);
    for (int i = 0; i < tones.size(); ++i) {
      const TonalPalette fresh(282.0, 36.0);
      QCOMPARE(hex(used.tone(tones[i])), hex(fresh.tone(tones[i])));
      QCOMPARE(hex(first[i]), hex(fresh.tone(tones[i])));
    }
    QVERIFY(used.tone(12.5) != used.tone(40.0));
  }
};

QTEST_GUILESS_MAIN(TonalPaletteTest)
#include "tonal_palette_test.moc"
