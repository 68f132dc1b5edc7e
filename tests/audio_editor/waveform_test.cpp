/*
 * Unit tests for the waveform editor's pure parts: time-to-pixel geometry, the gesture handler,
 * ruler steps and labels, the peak pyramid and the painter. Gesture tests go through a Page that
 * feeds each reported change back into the gestures with setInputs, so a later event sees the
 * state an earlier one produced, as in the live editor. Geometry and ruler tests call free
 * functions directly with data-driven rows. Painting tests render into a QImage and check single
 * pixels against a fixed palette.
 */
#include "audio_editor/ruler_marks.h"
#include "audio_editor/sound_wave_painter.h"
#include "audio_editor/waveform_geometry.h"
#include "audio_editor/waveform_gestures.h"

#include <QImage>
#include <QPainter>
#include <QtTest>

// Registers SoundRange and its optional with the meta-type system, which QTest::addColumn and
// QFETCH need in order to store them in test rows.
Q_DECLARE_METATYPE(SoundRange)
Q_DECLARE_METATYPE(std::optional<SoundRange>)

using namespace WaveformGeometry;

namespace {
// Everything the gestures told the page, in order, and the page's state after it: a page that
// stores each change, as the editor does.
struct Page {
  // The visible stretch in milliseconds; with the default 1,000-pixel width, 10 s across the view
  // makes one pixel 10 ms.
  SoundRange window{0, 10000};
  qint64 lengthMs = 10000;
  std::optional<SoundRange> selection;
  qint64 playMs = 0;
  // Names of the callbacks in the order they fired, so tests can check which changes were reported
  // and in what sequence.
  QStringList told;
  // Callbacks in order: window changed, selection changed, play position moved. The first two feed
  // the new state back through give(). The play move does not, because the play position is not
  // among the gestures' inputs.
  WaveformGestures gestures{{[this](SoundRange w) {
                               window = w, told << "window";
                               give();
                             },
                             [this](std::optional<SoundRange> s) {
                               selection = s, told << "select";
                               give();
                             },
                             [this](qint64 ms) { playMs = ms, told << "move"; }}};

  // The width is set before the first give() so the gestures can turn pixels into milliseconds
  // from their very first event.
  explicit Page(double width = 1000) {
    gestures.setWidth(width);
    give();
  }
  // Hands the current window, length and selection to the gestures; a test that edits these fields
  // directly must call it before sending events.
  void give() { gestures.setInputs({window, lengthMs, selection}); }
};

// A painter's picture on a white ground, for looking at single pixels.
QImage picture(const SoundWavePainter& painter, QSize size) {
  // ARGB32 lets pixelColor return exact colours that can be compared with the palette.
  QImage image(size, QImage::Format_ARGB32);
  image.fill(Qt::white);
  QPainter canvas(&image);
  painter.paint(canvas, QSizeF(size));
  return image;
}

// The rows of column x in the wave colour.
std::pair<int, int> waveRows(const QImage& image, int x, QColor wave) {
  // Both stay -1 when the column holds no pixel of the wave colour.
  int top = -1, bottom = -1;
  for (int y = 0; y < image.height(); ++y)
    if (image.pixelColor(x, y) == wave) {
      if (top < 0) top = y;
      bottom = y;
    }
  return {top, bottom};
}

// Wave blue, selection pure green, play line red and background black, as the pixel checks below
// read them; distinct primaries keep the exact comparisons unambiguous.
const SoundWavePainter::Colors kColors{Qt::blue, QColor(0, 255, 0), Qt::red, Qt::black};
}  // namespace

class WaveformTest : public QObject {
  Q_OBJECT
 private slots:
  void zoomKeepsTheMillisecondUnderThePointer_data() {
    QTest::addColumn<SoundRange>("window");
    QTest::addColumn<qint64>("length");
    QTest::addColumn<double>("deltaY");
    QTest::addColumn<double>("x");
    QTest::addColumn<SoundRange>("expected");
    // 1,000 pixels over 10 s: x 500 is 5,000 ms, which stays at x 500.
    QTest::addRow("wheel up in the middle zooms in")
        << SoundRange{0, 10000} << qint64(60000) << -120.0 << 500.0 << SoundRange{1000, 9000};
    // Each notch of 120 scales the span by 1.25 outwards or 0.8 inwards (the row above: 10,000 to
    // 8,000). Here x 500 is 15,000 ms, and half of 12,500 on each side gives 8,750 to 21,250.
    QTest::addRow("wheel down zooms out")
        << SoundRange{10000, 20000} << qint64(60000) << 120.0 << 500.0 << SoundRange{8750, 21250};
    // x 100 is 1,000 ms with a tenth of the new 12,500 span to its left, which would start at
    // -250; the window slides to start at 0 and keeps its span.
    QTest::addRow("clamped at the start")
        << SoundRange{0, 10000} << qint64(60000) << 120.0 << 100.0 << SoundRange{0, 12500};
    // x 900 is 59,000 ms; placing 90 % of 12,500 to its left gives 47,750 to 60,250, which slides
    // back by 250 to end at the sound's end.
    QTest::addRow("never past the end") << SoundRange{50000, 60000} << qint64(60000) << 120.0 << 900.0
                                        << SoundRange{47500, 60000};
    // 9,000 × 1.25 = 11,250 exceeds the 10,000 ms sound, so the window becomes the whole sound.
    QTest::addRow("never wider than the sound")
        << SoundRange{0, 9000} << qint64(10000) << 120.0 << 500.0 << SoundRange{0, 10000};
    // 220 × 0.8 = 176 is raised to the 200 ms floor, kept around the 1,110 ms under x 500: 1,010
    // to 1,210.
    QTest::addRow("never narrower than 200 ms")
        << SoundRange{1000, 1220} << qint64(10000) << -120.0 << 500.0 << SoundRange{1010, 1210};
    // When the sound is shorter than the floor, the window stays the whole sound rather than
    // growing past it.
    QTest::addRow("a sound under 200 ms stays whole")
        << SoundRange{0, 150} << qint64(150) << -120.0 << 500.0 << SoundRange{0, 150};
  }
  void zoomKeepsTheMillisecondUnderThePointer() {
    QFETCH(SoundRange, window);
    QFETCH(qint64, length);
    QFETCH(double, deltaY);
    QFETCH(double, x);
    // A fresh Page, then the row's window and length, then give() so the wheel sees them.
    Page page;
    page.window = window;
    page.lengthMs = length;
    page.give();
    page.gestures.wheel(x, deltaY);
    QTEST(page.window, "expected");
  }

  void timesAndPixels() {
    // 2,000 ms over 400 pixels is 5 ms a pixel: x 201 is 1,000 + 1,005 = 2,005 ms, and 2,000 ms
    // sits at x 200. msAt clamps to the sound's 0 to 5,000, while xOf does not clamp.
    const View view{{1000, 3000}, 5000, 400};
    QCOMPARE(view.msAt(0), 1000);
    QCOMPARE(view.msAt(201), 2005);
    QCOMPARE(view.msAt(-1000), 0);  // clamped to the sound
    QCOMPARE(view.msAt(10000), 5000);
    QCOMPARE(view.xOf(2000), 200.0);
    QCOMPARE(view.xOf(500), -100.0);  // out of view to the left
  }

  void selectingByDragging_data() {
    QTest::addColumn<std::optional<SoundRange>>("before");
    QTest::addColumn<double>("pressX");
    QTest::addColumn<double>("releaseX");
    QTest::addColumn<std::optional<SoundRange>>("after");
    QTest::addColumn<qint64>("playMs");
    const std::optional<SoundRange> none;
    // 1,000 pixels over 10 s: 10 ms a pixel.
    QTest::addRow("a new selection") << none << 100.0 << 300.0 << std::optional(SoundRange{1000, 3000}) << qint64(1000);
    // Press and release order does not matter; the two ends are sorted into a range.
    QTest::addRow("dragged leftwards") << none << 300.0 << 100.0 << std::optional(SoundRange{1000, 3000})
                                       << qint64(1000);
    // The start edge sits at x 400. A press 20 pixels away takes hold of that edge, so only the
    // start follows the pointer, and the play line goes to the new start.
    QTest::addRow("the start edge moves, the end stays") << std::optional(SoundRange{4000, 6000}) << 420.0 << 200.0
                                                         << std::optional(SoundRange{2000, 6000}) << qint64(2000);
    QTest::addRow("the end edge moves, the start stays") << std::optional(SoundRange{4000, 6000}) << 580.0 << 800.0
                                                         << std::optional(SoundRange{4000, 8000}) << qint64(4000);
    // At 24 pixels the press is too far from the start edge, so a new selection begins at the
    // press, 4,240 ms.
    QTest::addRow("24 pixels from an edge starts anew") << std::optional(SoundRange{4000, 6000}) << 424.0 << 900.0
                                                        << std::optional(SoundRange{4240, 9000}) << qint64(4240);
    // 1.9 pixels is 19 ms, under the 20 ms minimum, so the selection is cleared and the play line
    // stays at the press, 5,000 ms.
    QTest::addRow("shorter than 20 ms ends with none") << none << 500.0 << 501.9 << none << qint64(5000);
  }
  void selectingByDragging() {
    QFETCH(std::optional<SoundRange>, before);
    QFETCH(double, pressX);
    QFETCH(double, releaseX);
    Page page;
    page.selection = before;
    page.give();
    // The second argument is 1 here and 2 in the pinch test, where the same calls zoom instead of
    // selecting. The midway update makes the drag a sequence of moves rather than a single jump.
    page.gestures.dragStart(pressX, 1);
    page.gestures.dragUpdate((pressX + releaseX) / 2, 1);
    page.gestures.dragUpdate(releaseX, 1);
    page.gestures.dragEnd();
    QTEST(page.selection, "after");
    QTEST(page.playMs, "playMs");
  }

  void aTapClearsTheSelectionAndPutsThePlayLine() {
    Page page;
    page.selection = SoundRange{1000, 2000};
    page.give();
    // At 10 ms a pixel, x 755 is 7,550 ms; told shows the selection is cleared before the play
    // line moves.
    page.gestures.tap(755);
    QCOMPARE(page.selection, std::nullopt);
    QCOMPARE(page.playMs, 7550);
    QCOMPARE(page.told, (QStringList{"select", "move"}));
  }

  void aPinchZoomsAroundItsFocus() {
    // 4,000 ms over 1,000 pixels is 4 ms a pixel, so x 250 is 3,000 ms, a quarter of the way into
    // the window.
    Page page;
    page.window = {2000, 6000};
    page.give();
    page.gestures.dragStart(250, 2);  // the focus is 3,000 ms
    page.gestures.dragUpdate(250, 2, 2.0);
    // Scale 2 halves the 4,000 span to 2,000 and keeps the focus a quarter in: 3,000 − 500 to
    // 3,000 + 1,500.
    QCOMPARE(page.window, (SoundRange{2500, 4500}));
    page.gestures.dragUpdate(250, 2, 4.0);  // against the start, not the last step
    QCOMPARE(page.window, (SoundRange{2750, 3750}));
    page.gestures.dragEnd();
    QVERIFY(!page.told.contains("select"));  // a pinch never touches the selection
  }

  void sidewaysMovesTheWindowWithinTheSound() {
    Page page;
    page.window = {1000, 3000};
    page.give();
    page.gestures.pan(250);  // a quarter of the view
    QCOMPARE(page.window, (SoundRange{1500, 3500}));
    // −10,000 pixels is −20,000 ms; the window stops at the sound's start with its 2,000 ms span
    // unchanged.
    page.gestures.pan(-10000);
    QCOMPARE(page.window, (SoundRange{0, 2000}));
  }

  void theOverviewCentresTheWindowOnThePointer_data() {
    QTest::addColumn<double>("x");
    QTest::addColumn<SoundRange>("expected");
    // 500 pixels over 60 s with a 10 s window.
    QTest::addRow("middle") << 250.0 << SoundRange{25000, 35000};
    // At 120 ms a pixel, x 10 is 1,200 ms, so a centred window would start at −3,800; it is pushed
    // to start at 0 instead.
    QTest::addRow("near the left end") << 10.0 << SoundRange{0, 10000};
    // x 495 is 59,400 ms; the centred window would end past 60,000, so it is pushed back to end
    // there.
    QTest::addRow("near the right end") << 495.0 << SoundRange{50000, 60000};
  }
  void theOverviewCentresTheWindowOnThePointer() {
    QFETCH(double, x);
    QTEST(overviewMoveTo({10000, 20000}, 60000, 500, x), "expected");
  }

  void zoomButtonsKeepTheCentre_data() {
    QTest::addColumn<SoundRange>("window");
    QTest::addColumn<qint64>("length");
    QTest::addColumn<double>("factor");
    QTest::addColumn<SoundRange>("expected");
    // Buttons scale around the window's centre, 4,000 ms here: half of 4,000 is 2,000 spread
    // around it.
    QTest::addRow("in") << SoundRange{2000, 6000} << qint64(10000) << 0.5 << SoundRange{3000, 5000};
    // Double is 8,000 around 4,000, which starts exactly at 0.
    QTest::addRow("out") << SoundRange{2000, 6000} << qint64(10000) << 2.0 << SoundRange{0, 8000};
    QTest::addRow("out never beyond the sound") << SoundRange{0, 8000} << qint64(10000) << 2.0 << SoundRange{0, 10000};
    QTest::addRow("in on 150 ms keeps it whole") << SoundRange{0, 150} << qint64(150) << 0.5 << SoundRange{0, 150};
    // 300 × 0.5 = 150 is raised to the 200 ms floor around the 1,150 ms centre.
    QTest::addRow("in stops at 200 ms") << SoundRange{1000, 1300} << qint64(10000) << 0.5 << SoundRange{1050, 1250};
  }
  void zoomButtonsKeepTheCentre() {
    QFETCH(SoundRange, window);
    QFETCH(qint64, length);
    QFETCH(double, factor);
    QTEST(zoomAroundCentre(window, length, factor), "expected");
  }

  // The ruler's labels stand at least 96 pixels apart whatever the zoom, on the roundest step
  // that allows it, and its small ticks divide that step where they stand at least 8 apart.
  void theRulerFollowsTheZoom_data() {
    QTest::addColumn<qint64>("spanMs");
    QTest::addColumn<double>("width");
    QTest::addColumn<qint64>("labelStep");
    QTest::addColumn<qint64>("tickStep");
    // At 0.2 ms a pixel, 96 pixels is 19.2 ms, so labels fall every 20 ms (100 px) and ticks every
    // 10 ms (50 px).
    QTest::addRow("200 ms across 1000 px: twentieths") << qint64(200) << 1000.0 << qint64(20) << qint64(10);
    QTest::addRow("2 s across 1000 px: fifths") << qint64(2000) << 1000.0 << qint64(200) << qint64(20);
    QTest::addRow("10 s across 1000 px: each second") << qint64(10000) << 1000.0 << qint64(1000) << qint64(100);
    // At 60 ms a pixel, 96 px needs 5,760 ms; a 5 s step would be only 83 px, so labels fall every
    // 10 s and ticks every second, about 17 px apart.
    QTest::addRow("a minute across 1000 px: every 10 s") << qint64(60000) << 1000.0 << qint64(10000)
                                                         << qint64(1000);
    // At 200 ms a pixel, the gap needs 19,200 ms, giving a 30 s step (150 px); ticks of 5 s are 25
    // px apart.
    QTest::addRow("a minute across 300 px: every 30 s, ticks every 5") << qint64(60000) << 300.0
                                                                       << qint64(30000) << qint64(5000);
    QTest::addRow("an hour across 1000 px: every 10 min") << qint64(3600000) << 1000.0 << qint64(600000)
                                                          << qint64(60000);
    // At 172,800 ms a pixel, the gap needs about 16.6 million ms; 5 h is 104 px and 30-minute
    // ticks are about 10 px apart.
    QTest::addRow("a day across 500 px: every 5 h") << qint64(86400000) << 500.0 << qint64(18000000)
                                                    << qint64(1800000);
    // At 2,419,200 ms a pixel, the gap needs about 232 million ms; 10 h doubled three times is 80
    // h, 288 million ms, about 119 px.
    QTest::addRow("two weeks: 10 h doubled until there is room") << qint64(14 * 86400000LL) << 500.0
                                                                 << qint64(288000000) << qint64(36000000);
    // Over 1 s in 50 px, a 96-pixel gap needs 1,920 ms, so the expected 2 s step is wider than the
    // whole span.
    QTest::addRow("too narrow to hold two labels: one step") << qint64(1000) << 50.0 << qint64(2000)
                                                             << qint64(200);
  }
  void theRulerFollowsTheZoom() {
    QFETCH(qint64, spanMs);
    QFETCH(double, width);
    QFETCH(qint64, labelStep);
    QFETCH(qint64, tickStep);
    // 96 and 8 are the least label and tick gaps in pixels.
    QCOMPARE(RulerMarks::stepsFor(spanMs, width, 96, 8), (RulerMarks::Steps{labelStep, tickStep}));
  }

  void theRulerWritesTimesAtItsStep_data() {
    QTest::addColumn<qint64>("ms");
    QTest::addColumn<qint64>("step");
    QTest::addColumn<QString>("label");
    // Digits after the seconds follow the step: none for whole-second steps, tenths for 500 ms,
    // hundredths for 50 ms. Hours appear once the time reaches an hour.
    QTest::addRow("seconds") << qint64(5000) << qint64(1000) << "0:05";
    QTest::addRow("minutes") << qint64(90000) << qint64(30000) << "1:30";
    QTest::addRow("an hour and more") << qint64(3723000) << qint64(60000) << "1:02:03";
    QTest::addRow("tenths below a second") << qint64(1500) << qint64(500) << "0:01.5";
    QTest::addRow("hundredths below a tenth") << qint64(250) << qint64(50) << "0:00.25";
    // The tenths digit is written even when it is zero, because the step, not the time, sets the
    // precision.
    QTest::addRow("a whole second at a tenths step") << qint64(2000) << qint64(200) << "0:02.0";
  }
  void theRulerWritesTimesAtItsStep() {
    QFETCH(qint64, ms);
    QFETCH(qint64, step);
    QFETCH(QString, label);
    QCOMPARE(RulerMarks::label(ms, step), label);
  }

  // Marks lie where the waveform draws their times, from the first step in the window on.
  void theRulerMarksLieOnTheirTimes() {
    // At 10 ms a pixel, labels fall every second (100 px) and ticks every 100 ms (10 px); the
    // first mark is 1,500, a tick time, though not a label time.
    const std::vector<RulerMarks::Mark> marks = RulerMarks::marks({1500, 4500}, 300, 96, 8);
    QVERIFY(!marks.empty());
    QCOMPARE(marks.front().ms, qint64(1500));
    QCOMPARE(marks.back().ms, qint64(4500));
    const View view{{1500, 4500}, 10000, 300};
    QStringList labels;
    for (const RulerMarks::Mark& mark : marks) {
      // Exact equality shows the marks use the same View mapping the waveform draws with.
      QCOMPARE(mark.x, view.xOf(mark.ms));
      if (!mark.label.isEmpty()) labels << mark.label;
    }
    QCOMPARE(labels, QStringList({"0:02", "0:03", "0:04"}));
    QCOMPARE(marks.size(), size_t(31));  // every 100 ms, 10 pixels apart
  }

  void eachColumnShowsTheLoudestPeakItCovers() {
    // 100 peaks over 1 s makes each peak cover 10 ms.
    QList<float> values(100, 0.1f);
    values[37] = 0.9f;
    const PeakPyramid peaks(values);
    // 1 s over 10 pixels: 10 peaks a column; peak 37 is in column 3 only.
    QCOMPARE(columnLevel(peaks, 100, {0, 1000}, 10, 3), 0.9f);
    // Column 4 covers 400–500 ms, peaks 40 to 49, all 0.1.
    QCOMPARE(columnLevel(peaks, 100, {0, 1000}, 10, 4), 0.1f);
    // Zoomed in to 1 ms a pixel: ten neighbouring columns repeat the same peak.
    for (int x = 0; x < 10; ++x) QCOMPARE(columnLevel(peaks, 100, {370, 470}, 100, x), 0.9f);
    // At 1 ms a pixel, peak 37 covers 370–380 ms, columns 0 to 9; column 10 starts at 380 ms, in
    // peak 38.
    QCOMPARE(columnLevel(peaks, 100, {370, 470}, 100, 10), 0.1f);
    // Past the envelope's end: nothing.
    QCOMPARE(columnLevel(peaks, 100, {900, 1900}, 10, 5), 0.0f);
  }

  void thePyramidFindsTheLoudestOfAnyStretch() {
    // Against a plain scan, over every stretch of envelopes of awkward sizes.
    for (const qsizetype size : {0, 1, 2, 3, 7, 64, 100, 129}) {
      // Values come from a fixed formula so any failure repeats. The sizes include 0 and sizes
      // that are not powers of two.
      QList<float> values(size);
      for (qsizetype i = 0; i < size; ++i) values[i] = float((i * 37 + 11) % 101) / 100.0f;
      const PeakPyramid pyramid(values);
      // Bounds run two past each end, so stretches that start before 0, end past the envelope or
      // are empty are all checked. The plain scan clips to [0, size) and yields 0 when nothing is
      // left, and loudest must match that.
      for (qsizetype first = -2; first <= size + 1; ++first)
        for (qsizetype last = first; last <= size + 2; ++last) {
          float plain = 0;
          for (qsizetype i = std::max<qsizetype>(first, 0); i < std::min(last, size); ++i)
            plain = std::max(plain, values[i]);
          // Exact float equality is expected because both sides take a maximum of the same stored
          // values with no arithmetic.
          QVERIFY2(pyramid.loudest(first, last) == plain,
                   qPrintable(QString("size %1, [%2, %3)").arg(size).arg(first).arg(last)));
        }
    }
  }

  void paintingFullScaleSilenceSelectionAndPlayLine() {
    // 200 peaks over 2,000 ms on a 200-pixel image: 10 ms per peak and per pixel.
    QList<float> peaks(200, 0.0f);
    for (int i = 100; i < 140; ++i) peaks[i] = 1.0f;  // 1.0 … 1.4 s at full scale
    SoundWavePainter painter;
    painter.peaks = std::make_shared<const PeakPyramid>(peaks);
    painter.range = {0, 2000};
    painter.playMs = 1500;
    painter.selection = SoundRange{-1000, 100};  // reaches out of the range to the left
    painter.colors = kColors;
    const QImage image = picture(painter, {200, 160});
    // Full scale reaches to 2 pixels from the edges; silence is a hairline at the middle.
    const auto [loudTop, loudBottom] = waveRows(image, 120, Qt::blue);
    // On 160 rows, full scale starts at row 2; the bottom may end at 157 or 158, so one row of
    // rounding is allowed.
    QVERIFY2(loudTop == 2 && (loudBottom == 157 || loudBottom == 158),
             qPrintable(QString("%1-%2").arg(loudTop).arg(loudBottom)));
    // x 60 is 600 ms, inside the silent part.
    const auto [top, bottom] = waveRows(image, 60, Qt::blue);
    // Silence must stay within rows 79 and 80, the middle of 160, and must be drawn (top not -1).
    QVERIFY2(top >= 79 && bottom <= 80 && top >= 0, qPrintable(QString("%1-%2").arg(top).arg(bottom)));
    // The selection fills from the area's edge to 100 ms (x 10), behind the wave.
    QCOMPARE(image.pixelColor(5, 40), QColor(0, 255, 0));
    // x 15 is 150 ms, past the selection's end at x 10, so the black ground shows.
    QCOMPARE(image.pixelColor(15, 40), QColor(Qt::black));
    // The play line at 1,500 ms is x 150.
    QCOMPARE(image.pixelColor(150, 40), QColor(Qt::red));

    painter.playMs = 2500;  // out of the range: not drawn
    const QImage later = picture(painter, {200, 160});
    // The play line would be at x 250, off the image; the last columns stay free of red, so it is
    // not drawn at the right edge either.
    for (int x = 190; x < 200; ++x) QVERIFY(later.pixelColor(x, 40) != QColor(Qt::red));
  }

  void theOverviewOutlinesTheWindow() {
    SoundWavePainter painter;
    // 100 silent peaks over 1,000 ms on 100 pixels: 10 ms a pixel, putting the window outline's
    // left edge at x 25.
    painter.peaks = std::make_shared<const PeakPyramid>(QList<float>(100, 0.0f));
    painter.range = {0, 1000};
    // −1 lies outside the range, so no play line is drawn.
    painter.playMs = -1;
    painter.window = SoundRange{250, 750};
    painter.colors = kColors;
    const QImage image = picture(painter, {100, 40});
    const QColor outline = image.pixelColor(25, 20);
    QVERIFY2(outline.red() > 150 && outline.green() < 100, qPrintable(outline.name()));  // red at 80 %
    // Inside the window, away from the outline and from the silent hairline at row 20, the ground
    // stays black.
    QCOMPARE(image.pixelColor(50, 10), QColor(Qt::black));
  }

  void shouldRepaint_data() {
    QTest::addColumn<int>("change");
    QTest::addColumn<bool>("repaints");
    // A copy that shares the peaks and changes nothing must not repaint.
    QTest::addRow("nothing") << 0 << false;
    // An equal pyramid in a new object still repaints, so peaks are not compared by content.
    QTest::addRow("equal peaks in a new array") << 1 << true;
    QTest::addRow("range") << 2 << true;
    QTest::addRow("play line") << 3 << true;
    QTest::addRow("selection") << 4 << true;
    QTest::addRow("outline") << 5 << true;
    QTest::addRow("wave colour") << 6 << true;
  }
  void shouldRepaint() {
    QFETCH(int, change);
    SoundWavePainter old;
    old.peaks = std::make_shared<const PeakPyramid>(QList<float>(100, 0.5f));
    old.range = {0, 1000};
    old.colors = kColors;
    SoundWavePainter next = old;  // shares the peaks array
    switch (change) {
      case 1:
        next.peaks = std::make_shared<const PeakPyramid>(QList<float>(100, 0.5f));
        break;
      case 2:
        next.range = {0, 999};
        break;
      case 3:
        next.playMs = 1;
        break;
      case 4:
        next.selection = SoundRange{0, 10};
        break;
      case 5:
        next.window = SoundRange{0, 10};
        break;
      case 6:
        next.colors.wave = Qt::green;
        break;
      default:
        break;
    }
    QTEST(next.shouldRepaint(old), "repaints");
  }
};

QTEST_MAIN(WaveformTest)
#include "waveform_test.moc"
