/*
 * Tests the EditorToolRules functions directly, with no audio engine, widgets or ffmpeg process.
 * It checks which stretch a fade covers and its afade text, where inserts go, how close to an end
 * a split may be, which gain, speed and equalizer answers are dropped as changing nothing, and how
 * number questions step and word their values. Data rows are filled in each _data slot and read
 * back with QFETCH, or compared by column name with QTEST.
 */
#include "audio_editor/editor_tool_rules.h"
#include "audio_editor/sound_effects.h"
#include "ffmpeg/tempo_filters.h"

#include <QtTest>

#include <optional>

// These declarations let QTest::addColumn and QFETCH carry the optional range, the range and the
// Fade enum.
Q_DECLARE_METATYPE(std::optional<SoundRange>)
Q_DECLARE_METATYPE(SoundRange)
Q_DECLARE_METATYPE(EditorToolRules::Fade)

using namespace EditorToolRules;

// The tools' rules without sound or widgets: stretches, answers that change nothing, the
// questions' words.
class EditorToolRulesTest : public QObject {
  Q_OBJECT
 private slots:
  // With no selection, a fade covers the last or first 2000 ms of the sound, or the whole sound if
  // it is shorter. A selection is used as it stands. The filter always starts at st=0 and gives
  // the stretch's length in seconds to three decimals: 250 ms becomes d=0.250.
  void fadesSpanTheirStretch_data() {
    QTest::addColumn<Fade>("fade");
    QTest::addColumn<std::optional<SoundRange>>("selection");
    QTest::addColumn<qint64>("length");
    QTest::addColumn<SoundRange>("stretch");
    QTest::addColumn<QString>("filter");
    QTest::addRow("out on 10 s: the last two seconds") << Fade::out << std::optional<SoundRange>() << qint64(10000)
                                                       << SoundRange{8000, 10000} << "afade=t=out:st=0:d=2.000";
    QTest::addRow("out on 1.5 s: the whole sound") << Fade::out << std::optional<SoundRange>() << qint64(1500)
                                                   << SoundRange{0, 1500} << "afade=t=out:st=0:d=1.500";
    QTest::addRow("in on 10 s: the first two seconds")
        << Fade::in << std::optional<SoundRange>() << qint64(10000) << SoundRange{0, 2000} << "afade=t=in:st=0:d=2.000";
    QTest::addRow("in on 1.5 s: the whole sound")
        << Fade::in << std::optional<SoundRange>() << qint64(1500) << SoundRange{0, 1500} << "afade=t=in:st=0:d=1.500";
    QTest::addRow("a selection is the stretch") << Fade::out << std::optional(SoundRange{3000, 3250}) << qint64(10000)
                                                << SoundRange{3000, 3250} << "afade=t=out:st=0:d=0.250";
  }
  void fadesSpanTheirStretch() {
    QFETCH(Fade, fade);
    QFETCH(std::optional<SoundRange>, selection);
    QFETCH(qint64, length);
    const SoundRange stretch = fadeStretch(fade, selection, length);
    QTEST(stretch, "stretch");
    // The filter is built from the stretch fadeStretch returned, so its duration always matches
    // that stretch.
    QTEST(fadeFilter(fade, stretch), "filter");
  }

  void insertsGoOverTheSelectionOrAtThePlayLine() {
    // Without a selection, the insert is an empty range at the play line. A selection wins
    // wherever the play line is.
    QCOMPARE(insertStretch(std::nullopt, 1234), (SoundRange{1234, 1234}));
    QCOMPARE(insertStretch(SoundRange{100, 900}, 1234), (SoundRange{100, 900}));
  }

  // On a 10000 ms sound, a split needs at least 100 ms on each side. Positions 100 through 9900
  // are accepted, and 99 and 9901 are refused.
  void splitNeedsRoomOnBothSides_data() {
    QTest::addColumn<qint64>("playMs");
    QTest::addColumn<bool>("splits");
    QTest::addRow("50 ms from the start") << qint64(50) << false;
    QTest::addRow("99 ms from the start") << qint64(99) << false;
    QTest::addRow("100 ms from the start") << qint64(100) << true;
    QTest::addRow("the middle") << qint64(5000) << true;
    QTest::addRow("100 ms before the end") << qint64(9900) << true;
    QTest::addRow("99 ms before the end") << qint64(9901) << false;
    QTest::addRow("50 ms before the end") << qint64(9950) << false;
  }
  void splitNeedsRoomOnBothSides() {
    QFETCH(qint64, playMs);
    QTEST(canSplitAt(playMs, 10000), "splits");
  }

  // A gain of ±0.4 dB rounds to 0 and gives nullopt, while -0.6 rounds to -1 dB. Speeds 0.995 and
  // 1.005 are dropped and 1.05 is kept.
  void answersThatChangeNothingRunNothing() {
    QCOMPARE(gainDb(0.4), std::nullopt);
    QCOMPARE(gainDb(-0.4), std::nullopt);
    QCOMPARE(gainDb(-0.6), std::optional(-1));
    // The rounded gain is written with one decimal as a volume filter.
    QCOMPARE(SoundEffects::gain(*gainDb(-0.6)), QString("volume=-1.0dB"));
    QCOMPARE(gainBusyText(3), QString("Making it louder…"));
    QCOMPARE(gainBusyText(-1), QString("Making it quieter…"));
    QCOMPARE(speedFactor(1.005), std::nullopt);
    QCOMPARE(speedFactor(0.995), std::nullopt);
    // The speed factor is written with four decimals for atempo.
    QCOMPARE(TempoFilters::speed(*speedFactor(0.5)), QString("atempo=0.5000"));
    QCOMPARE(speedFactor(1.05), std::optional(1.05));
    // When both bands round to 0 there is no filter. A band at 0 is left out of the chain, as
    // "treble=g=5.0" alone shows.
    QCOMPARE(equalizerFilter(0.4, -0.4), std::nullopt);
    QCOMPARE(equalizerFilter(3, -2), std::optional<QString>("bass=g=3.0,treble=g=-2.0"));
    QCOMPARE(equalizerFilter(0, 5), std::optional<QString>("treble=g=5.0"));
    // silenceMs turns seconds into milliseconds: 1.5 s gives 1500.
    QCOMPARE(silenceMs(1.5), qint64(1500));
    QCOMPARE(silenceMs(0.5), qint64(500));
  }

  // which picks the question: 0 silence, 1 gain, 2 speed, 3 the "Bass" shelf. The step is (max -
  // min) / divisions: silence (10 - 0.5) / 19 = 0.5 s, gain 40 / 40 = 1 dB, speed 1.5 / 30 =
  // 0.05×, bass 24 / 24 = 1 dB.
  void questionsStartWhereTheySayAndNameTheirValue_data() {
    QTest::addColumn<bool>("selection");
    QTest::addColumn<int>("which");
    QTest::addColumn<QString>("startLine");
    QTest::addColumn<QString>("lowest");
    QTest::addColumn<QString>("highest");
    QTest::addColumn<int>("divisions");
    QTest::addRow("put in silence") << false << 0 << "Seconds of silence at the play line: 1.0 s"
                                    << "0.5 s"
                                    << "10.0 s" << 19;
    QTest::addRow("louder, whole sound") << false << 1 << "Change the whole sound by: +6 dB"
                                         << "-20 dB"
                                         << "+20 dB" << 40;
    QTest::addRow("louder, selection") << true << 1 << "Change the selection by: +6 dB"
                                       << "-20 dB"
                                       << "+20 dB" << 40;
    QTest::addRow("speed, whole sound") << false << 2 << "Play the whole sound at, the pitch kept: 1.25×"
                                        << "0.50×"
                                        << "2.00×" << 30;
    QTest::addRow("speed, selection") << true << 2 << "Play the selection at, the pitch kept: 1.25×"
                                      << "0.50×"
                                      << "2.00×" << 30;
    QTest::addRow("bass") << false << 3 << "Bass: 0 dB"
                          << "-12 dB"
                          << "+12 dB" << 24;
  }
  void questionsStartWhereTheySayAndNameTheirValue() {
    QFETCH(bool, selection);
    QFETCH(int, which);
    QFETCH(int, divisions);
    const NumberQuestion question = which == 0   ? silenceQuestion()
                                    : which == 1 ? gainQuestion(selection)
                                    : which == 2 ? speedQuestion(selection)
                                                 : shelfQuestion("Bass");
    QCOMPARE(question.divisions, divisions);
    // The start must lie on a step. Silence's 1.0 s is position (1.0 - 0.5) / 0.5 = 1, gain's +6
    // dB is 26, and speed's 1.25× is 15. valueAt must give the start back exactly.
    const int start = question.positionOf(question.start);
    QCOMPARE(question.valueAt(start), question.start);
    QTEST(question.line(question.valueAt(start)), "startLine");
    // Position 0 and position divisions are the ends of the range, so their words are the lowest
    // and highest values.
    QTEST(question.format(question.valueAt(0)), "lowest");
    QTEST(question.format(question.valueAt(divisions)), "highest");
    // Every position is one whole step: no value between the steps is ever offered.
    const double step = (question.max - question.min) / divisions;
    // Every position must survive the round trip through valueAt and positionOf.
    for (int position = 0; position <= divisions; ++position)
      QCOMPARE(question.positionOf(question.valueAt(position)), position);
    // qFuzzyCompare compares relatively, so a step such as 0.05 is checked to about its own
    // precision.
    QVERIFY(qFuzzyCompare(question.valueAt(1) - question.valueAt(0), step));
  }

  // Values round to whole decibels. Positive results get a "+", and -0.4 rounds to an unsigned "0
  // dB".
  void decibelsRoundAndSignTheirValue() {
    QCOMPARE(decibelWords(-3), QString("-3 dB"));
    QCOMPARE(decibelWords(-0.4), QString("0 dB"));
    QCOMPARE(decibelWords(0.6), QString("+1 dB"));
  }

  void everyFixedEffectHasItsBusyText() {
    // Each fixed effect's name must map to busy text. The name is printed when one has none.
    for (const FixedEffect& effect : SoundEffects::fixedEffects())
      QVERIFY2(!fixedEffectBusyText(effect.name).isEmpty(), qPrintable(effect.name));
    QCOMPARE(fixedEffectBusyText("Reduce noise (strong)"), QString("Taking out noise…"));
  }

  void monoIsOfferedForMoreThanOneChannel() {
    // A one-channel sound is not offered mono, while two channels are.
    QVERIFY(!offersMono(1));
    QVERIFY(offersMono(2));
  }

  void theSoundsGroupNamesEveryExtension() {
    const QString filter = soundFileFilter();
    // The group starts with its label and the lower-case extensions in this order. It also lists
    // upper-case forms such as *.M4A and closes with ")".
    QVERIFY(filter.startsWith("Sounds (*.m4a *.mp3 *.aac *.wav *.ogg *.opus *.flac *.mp4 "));
    QVERIFY(filter.contains("*.M4A") && filter.endsWith(")"));
  }
};

// No application object is made, since these rules need no event loop.
QTEST_APPLESS_MAIN(EditorToolRulesTest)
#include "editor_tool_rules_test.moc"
