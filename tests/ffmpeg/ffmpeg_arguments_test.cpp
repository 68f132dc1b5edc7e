/*
 * Checks the pure argument builders behind the ffmpeg runs, without starting any process. It
 * covers the pitch factor, the per-edit filter list and whether it needs the input's sample rate,
 * and the atempo chains. It also covers the refusal of meaningless speeds and options, and the
 * full command lines for the preview, graph, render and smaller copy. Each `_data` slot fills
 * named columns row by row, and its partner slot fetches them, so one row is one case. QTEST
 * compares a result with the column of that name.
 */
#include "ffmpeg/ffmpeg_arguments.h"
#include "ffmpeg/tempo_filters.h"

#include <QtTest>

#include <limits>
#include <stdexcept>

using namespace std::chrono_literals;

// Registered so these types can travel through QTest data columns and QFETCH.
Q_DECLARE_METATYPE(EditOptions)
Q_DECLARE_METATYPE(std::optional<int>)

class FfmpegArgumentsTest : public QObject {
  Q_OBJECT
private slots:
  // The rows fit a factor of 2^(semitones/12), multiplied by the speed when the pitch moves with
  // it and divided by the speed when the pitch is kept. For example, 12 semitones at speed 0.5
  // without keeping gives 2 × 0.5 = 1.
  void pitchFactor_data() {
    QTest::addColumn<bool>("keepPitch");
    QTest::addColumn<double>("semitones");
    QTest::addColumn<double>("speed");
    QTest::addColumn<double>("factor");
    QTest::addRow("faster with the pitch kept is lower") << true << 0.0 << 2.0 << 0.5;
    QTest::addRow("faster without it is higher") << false << 0.0 << 2.0 << 2.0;
    QTest::addRow("an octave up") << true << 12.0 << 1.0 << 2.0;
    QTest::addRow("an octave down") << true << -12.0 << 1.0 << 0.5;
    QTest::addRow("slower and an octave up cancel out") << false << 12.0 << 0.5 << 1.0;
    QTest::addRow("nothing changed") << true << 0.0 << 1.0 << 1.0;
  }
  void pitchFactor() {
    QFETCH(bool, keepPitch);
    QFETCH(double, semitones);
    QFETCH(double, speed);
    QFETCH(double, factor);
    QCOMPARE(audioPitchFactor(keepPitch, semitones, speed), factor);
  }

  // EditOptions reads {volume, speed, keepPitch, semitones}. In these rows asetrate sets the rate
  // to the input's rate times the pitch factor, aresample brings it back to the input's rate, and
  // atempo makes up the rest of the speed. At speed 1.5 with the pitch kept, the factor is 2/3, so
  // 44100 × 2/3 = 29400, and the tempo left is 1.5 ÷ (2/3) = 2.25, split into 2.0 and 1.125.
  void editFilters_data() {
    QTest::addColumn<EditOptions>("options");
    QTest::addColumn<std::optional<int>>("sampleRate");
    QTest::addColumn<QStringList>("filters");
    QTest::addColumn<bool>("needsRate");
    QTest::addRow("all defaults: no filters") << EditOptions{} << std::optional<int>() << QStringList{} << false;
    QTest::addRow("volume with two decimals")
        << EditOptions{1.5, 1.0, true, 0.0} << std::optional<int>() << QStringList{"volume=1.50"} << false;
    QTest::addRow("12 semitones up") << EditOptions{1.0, 1.0, true, 12.0} << std::optional<int>(44100)
                                     << QStringList{"asetrate=88200", "aresample=44100", "atempo=0.5000"} << true;
    // A factor of 2 already gives speed 2, so the tempo left is 1 and no atempo follows.
    QTest::addRow("speed 2, pitch moves with it: no tempo filter")
        << EditOptions{1.0, 2.0, false, 0.0} << std::optional<int>(44100)
        << QStringList{"asetrate=88200", "aresample=44100"} << true;
    QTest::addRow("speed 1.5 with the pitch kept")
        << EditOptions{1.0, 1.5, true, 0.0} << std::optional<int>(44100)
        << QStringList{"asetrate=29400", "aresample=44100", "atempo=2.0", "atempo=1.1250"} << true;
    QTest::addRow("unknown sample rate counts as 44,100 Hz")
        << EditOptions{1.0, 1.5, true, 0.0} << std::optional<int>()
        << QStringList{"asetrate=29400", "aresample=44100", "atempo=2.0", "atempo=1.1250"} << true;
    QTest::addRow("48 kHz input") << EditOptions{1.0, 1.5, true, 0.0} << std::optional<int>(48000)
                                  << QStringList{"asetrate=32000", "aresample=48000", "atempo=2.0", "atempo=1.1250"}
                                  << true;
    QTest::addRow("volume before the speed filters")
        << EditOptions{0.5, 2.0, false, 0.0} << std::optional<int>(44100)
        << QStringList{"volume=0.50", "asetrate=88200", "aresample=44100"} << true;
    // The factor is 2 × 0.5 = 1, so there is no rate change and no sample rate is needed; only the
    // tempo of 0.5 remains.
    QTest::addRow("slower and an octave up: tempo only")
        << EditOptions{1.0, 0.5, false, 12.0} << std::optional<int>() << QStringList{"atempo=0.5000"} << false;
  }
  // In these rows needsRate is true exactly where an asetrate filter appears, that is, where the
  // pitch factor is not 1.
  void editFilters() {
    QFETCH(EditOptions, options);
    QFETCH(std::optional<int>, sampleRate);
    QTEST(FfmpegArguments::editFilters(options, sampleRate), "filters");
    QTEST(FfmpegArguments::needsSampleRate(options), "needsRate");
  }

  // Each atempo within the 0.5 … 2.0 it accepts, the last with four decimals.
  void tempoFilters_data() {
    QTest::addColumn<double>("factor");
    QTest::addColumn<QString>("filter");
    QTest::addRow("speed 1.25") << 1.25 << "atempo=1.2500";
    // A speed of 3 takes one full 2.0 step, leaving 3 ÷ 2 = 1.5 for the last filter. A speed of 10
    // takes three steps, leaving 10 ÷ 8 = 1.25.
    QTest::addRow("speed 3") << 3.0 << "atempo=2.0,atempo=1.5000";
    QTest::addRow("speed 0.3") << 0.3 << "atempo=0.5,atempo=0.6000";
    // A factor that sits on a bound is a single filter, written as the last one with four decimals
    // rather than as a full step.
    QTest::addRow("speed exactly 2") << 2.0 << "atempo=2.0000";
    QTest::addRow("speed exactly 0.5") << 0.5 << "atempo=0.5000";
    QTest::addRow("speed 1") << 1.0 << "atempo=1.0000";
    QTest::addRow("speed 10") << 10.0 << "atempo=2.0,atempo=2.0,atempo=2.0,atempo=1.2500";
  }
  void tempoFilters() {
    QFETCH(double, factor);
    QTEST(TempoFilters::speed(factor), "filter");
  }

  // None of these is a speed: every way in refuses it at once, where the atempo chain would
  // halve or double it forever.
  void speedsThatAreNoSpeedAreRefused_data() {
    QTest::addColumn<double>("speed");
    QTest::addRow("zero") << 0.0;
    QTest::addRow("negative") << -1.0;
    QTest::addRow("infinite") << std::numeric_limits<double>::infinity();
    QTest::addRow("not a number") << std::numeric_limits<double>::quiet_NaN();
  }
  // Each entry point is checked on its own, for both keepPitch values. This way no path can reach
  // chain building with such a speed, and checkEditOptions and editFilters must both throw
  // std::invalid_argument.
  void speedsThatAreNoSpeedAreRefused() {
    QFETCH(double, speed);
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, TempoFilters::speed(speed));
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, FfmpegArguments::tempoChain(speed));
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, audioPitchFactor(true, 0.0, speed));
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, audioPitchFactor(false, 0.0, speed));
    for (const bool keepPitch : {true, false}) {
      const EditOptions options{1.0, speed, keepPitch, 0.0};
      QVERIFY_THROWS_EXCEPTION(std::invalid_argument, FfmpegArguments::checkEditOptions(options));
      QVERIFY_THROWS_EXCEPTION(std::invalid_argument, FfmpegArguments::editFilters(options, 44100));
    }
  }

  // These rows have a valid speed, so they test the other fields. A NaN or enormous semitone
  // count, and a NaN or negative volume, must each make editFilters throw std::invalid_argument.
  void renderOptionsThatMeanNothingAreRefused_data() {
    QTest::addColumn<EditOptions>("options");
    QTest::addRow("semitones not a number") << EditOptions{1.0, 1.0, true, std::numeric_limits<double>::quiet_NaN()};
    QTest::addRow("semitones past any pitch") << EditOptions{1.0, 1.0, true, 100000.0};
    QTest::addRow("volume not a number") << EditOptions{std::numeric_limits<double>::quiet_NaN(), 1.0, true, 0.0};
    QTest::addRow("negative volume") << EditOptions{-1.0, 1.0, true, 0.0};
  }
  void renderOptionsThatMeanNothingAreRefused() {
    QFETCH(EditOptions, options);
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, FfmpegArguments::editFilters(options, 44100));
  }

  // Within 0.0004 of 1 the chain is empty, while 0.001 away one filter appears, so a speed this
  // close to 1 adds no filter stage.
  void tempoChainIsEmptyNearOne() {
    QCOMPARE(FfmpegArguments::tempoChain(1.0004), QStringList{});
    QCOMPARE(FfmpegArguments::tempoChain(0.9996), QStringList{});
    QCOMPARE(FfmpegArguments::tempoChain(1.001), QStringList{"atempo=1.0010"});
  }

  // The builders run while the rows are made, so each row already holds the finished argument
  // list.
  void commandLines_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("expected");
    QTest::addRow("working WAV") << FfmpegArguments::audioPreviewWav("/in.m4a", "/out.wav")
                                 << QStringList{"-y",        "-i",  "/in.m4a", "-vn",     "-c:a",
                                                "pcm_s16le", "-ar", "44100",   "/out.wav"};
    QTest::addRow("graph over two inputs")
        << FfmpegArguments::runAudioGraph({"/a.wav", "/b.m4a"}, "G", "/out.wav")
        << QStringList{"-y",   "-i",    "/a.wav", "-i",        "/b.m4a", "-filter_complex", "G",
                       "-map", "[out]", "-c:a",   "pcm_s16le", "-ar",    "44100",           "/out.wav"};
    // -ss and -to come before -i and turn milliseconds into seconds with three decimals, so 61234
    // ms becomes 61.234.
    QTest::addRow("render without filters has no -af")
        << FfmpegArguments::editAudio("/in.wav", 0ms, 61234ms, {}, "/out.m4a")
        << QStringList{"-y",   "-ss", "0.000", "-to",  "61.234",    "-i",         "/in.wav", "-vn",
                       "-c:a", "aac", "-b:a",  "128k", "-movflags", "+faststart", "/out.m4a"};
    // The filters are joined with commas into one -af value, in the order given.
    QTest::addRow("render with filters") << FfmpegArguments::editAudio("/in.wav", 1500ms, 3000ms,
                                                                       {"volume=1.50", "atempo=1.2500"}, "/out.m4a")
                                         << QStringList{
                                                "-y",         "-ss",     "1.500", "-to",  "3.000",
                                                "-i",         "/in.wav", "-vn",   "-af",  "volume=1.50,atempo=1.2500",
                                                "-c:a",       "aac",     "-b:a",  "128k", "-movflags",
                                                "+faststart", "/out.m4a"};
  }
  void commandLines() {
    QFETCH(QStringList, arguments);
    QTEST(arguments, "expected");
  }

  // The rows mark the bitrate steps. Channels are kept only from 96,000 up. The rate is 44,100 Hz
  // down to 56,000, 32,000 Hz down to 40,000, 24,000 Hz at 20,000, 16,000 Hz at 16,000, and 8,000
  // Hz below that.
  void smallerCopy_data() {
    QTest::addColumn<int>("bitsPerSecond");
    QTest::addColumn<bool>("mono");
    QTest::addColumn<QString>("sampleRate");
    QTest::addRow("96,000 keeps the channels") << 96000 << false << "44100";
    QTest::addRow("92,000 is mono at 44.1 kHz") << 92000 << true << "44100";
    QTest::addRow("56,000") << 56000 << true << "44100";
    QTest::addRow("just below 56,000") << 55999 << true << "32000";
    QTest::addRow("40,000") << 40000 << true << "32000";
    QTest::addRow("just below 40,000") << 39999 << true << "24000";
    QTest::addRow("20,000") << 20000 << true << "24000";
    QTest::addRow("16,000") << 16000 << true << "16000";
    QTest::addRow("just below 16,000") << 15999 << true << "8000";
    QTest::addRow("12,000") << 12000 << true << "8000";
  }
  void smallerCopy() {
    QFETCH(int, bitsPerSecond);
    QFETCH(bool, mono);
    QFETCH(QString, sampleRate);
    // The list is built in the order shrinkAudio must emit, with "-ac 1" for mono rows only,
    // placed between the bitrate and -ar.
    QStringList expected{"-y", "-i", "/in.m4a", "-vn", "-c:a", "aac", "-b:a", QString::number(bitsPerSecond)};
    if (mono)
      expected << "-ac"
               << "1";
    expected << "-ar" << sampleRate << "-movflags"
             << "+faststart"
             << "/out.m4a";
    QCOMPARE(FfmpegArguments::shrinkAudio("/in.m4a", bitsPerSecond, "/out.m4a"), expected);
    // Asked for less than the rate, the encoder alone changes: the channels and the sample
    // rate still follow the rate.
    expected[7] = QString::number(bitsPerSecond * 85 / 100);
    // Index 7 holds the -b:a value. At 56,000 it becomes 56000 × 85 / 100 = 47600, while -ar stays
    // 44100.
    QCOMPARE(FfmpegArguments::shrinkAudio("/in.m4a", bitsPerSecond, "/out.m4a", bitsPerSecond * 85 / 100), expected);
  }
};

QTEST_GUILESS_MAIN(FfmpegArgumentsTest)
#include "ffmpeg_arguments_test.moc"
