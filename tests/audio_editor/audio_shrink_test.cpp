/*
 * Tests audio shrinking in two layers. Pure helpers turn byte counts into size words, name the
 * .m4a copy, choose which quality steps to offer and set the size slider's range. The asynchronous
 * measure and atQuality calls run ffmpeg through MediaConversion into a scratch directory.
 * Fixtures are made with ffmpeg and espeak-ng in temporary directories, and the 12 s speech clip
 * is made once and shared by every row of the promise test. The rule checked throughout is that a
 * step is offered, or a copy made, only when its rate is below 0.9 of the file's own rate;
 * otherwise atQuality hands back the input path.
 */
#include "audio_editor/audio_shrink.h"
#include "audio_editor/file_size.h"
#include "ffmpeg/media_conversion.h"
#include "platform/ffmpeg_runner.h"
#include "support/await_task.h"
#include "support/media_fixtures.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// Reduces steps to their labels so whole offered lists can be compared with QCOMPARE in one go.
QStringList labels(const QList<AudioSaveStep>& steps) {
  QStringList result;
  for (const AudioSaveStep& step : steps) result << step.label;
  return result;
}

// Clean speech with pauses, recorded at 128 kbit/s mono: what FFmpeg's AAC encoder overshoots
// most at low rates.
bool speech(const QString& path, int seconds) {
  // espeak-ng writes a short spoken WAV beside the target, and ffmpeg then loops it to the wanted
  // length.
  const QString spoken = path + ".spoken.wav";
  QProcess espeak;
  espeak.start("espeak-ng", {"-s", "150", "-w", spoken,
                             "We met on Thursday to talk about the budget. Nobody had the figures, so we agreed to "
                             "meet again next week. Please bring the numbers."});
  // A missing espeak-ng, a run longer than 60 s or a nonzero exit all make the fixture fail
  // instead of producing an empty file.
  if (!espeak.waitForFinished(60000) || espeak.exitCode() != 0) return false;
  // "-stream_loop -1" repeats the spoken clip endlessly, and "-t" cuts it at exactly `seconds`.
  const bool made = MediaFixtures::ffmpeg({"-stream_loop", "-1", "-i", spoken, "-t", QString::number(seconds), "-af",
                                           "volume=2", "-ar", "44100", "-ac", "1", "-c:a", "aac", "-b:a", "128k"},
                                          path);
  // The intermediate WAV is removed whether or not the encode succeeded, so only `path` is left.
  QFile::remove(spoken);
  return made;
}

// An AAC file of `seconds` at `bitsPerSecond`, mono.
bool aac(const QString& path, int seconds, int bitsPerSecond) {
  // Pink noise is used instead of speech, so the rate under test comes only from "-b:a".
  return MediaFixtures::ffmpeg({"-f", "lavfi", "-i", QStringLiteral("anoisesrc=color=pink:duration=%1").arg(seconds),
                                "-ac", "1", "-c:a", "aac", "-b:a", QString::number(bitsPerSecond)},
                               path);
}
}  // namespace

// Smaller copies: which qualities are worth offering, the words that describe them, and the
// copies ffmpeg really makes.
class AudioShrinkTest : public QObject {
  Q_OBJECT
 private:
  // Lives for the whole test case, so the shared speech clip and the "promised" scratch directory
  // outlast each data row.
  QTemporaryDir _temp;
  QString _speech;  // 12 s

 private slots:
  void initTestCase() {
    _speech = _temp.filePath("talk.m4a");
    // A failure here stops every test in the class, because the promise rows cannot run without
    // the clip.
    QVERIFY(speech(_speech, 12));
  }

  void sizeWords_data() {
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("words");
    QTest::addRow("nothing") << qint64(0) << "";
    QTest::addRow("negative") << qint64(-5) << "";
    QTest::addRow("bytes") << qint64(512) << "512 B";
    QTest::addRow("last byte count") << qint64(1023) << "1023 B";
    // At 12000 b/s for 60 s the size is 90000 bytes, and 90000 / 1024 = 87.9, which rounds to 88.
    QTest::addRow("a minute at 12 kb/s") << qint64(90000) << "88 KB";
    // 1048575 / 1024 = 1023.999, so the value rounds to 1024 KB instead of switching to MB.
    QTest::addRow("top of the KB range rounds up") << qint64(1048575) << "1024 KB";
    QTest::addRow("megabytes") << qint64(3565158) << "3.4 MB";
    QTest::addRow("whole gigabytes") << qint64(2) * 1073741824 << "2 GB";
    QTest::addRow("part gigabytes") << qint64(1610612736) << "1.5 GB";
  }
  void sizeWords() {
    QFETCH(qint64, bytes);
    QFETCH(QString, words);
    QCOMPARE(fileSize(bytes), words);
  }

  void copyNames_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("copy");
    QTest::addRow("wav") << "Meeting.wav"
                         << "Meeting.m4a";
    QTest::addRow("no extension") << "notes"
                                  << "notes.m4a";
    QTest::addRow("hidden name") << ".hidden"
                                 << ".hidden.m4a";
    QTest::addRow("last dot only") << "Talk 1.5 final.ogg"
                                   << "Talk 1.5 final.m4a";
    QTest::addRow("already m4a") << "Talk.m4a"
                                 << "Talk.m4a";
  }
  void copyNames() {
    QFETCH(QString, name);
    QFETCH(QString, copy);
    QCOMPARE(AudioShrink::copyName(name), copy);
  }

  void onlyStepsThatSaveATenthAreOffered_data() {
    QTest::addColumn<int>("fileRate");
    QTest::addColumn<QStringList>("offered");
    const QStringList all = labels(AudioSaveStep::all());
    // rateOf gives 5292000 bytes × 8 / 60 s = 705600 b/s, which is above every step, so all of
    // them are offered.
    QTest::addRow("a WAV minute") << AudioShrink::rateOf(5292000, 60) << all;
    QTest::addRow("64 kb/s") << 64000 << all.mid(0, 4);
    QTest::addRow("12 kb/s") << 12000 << QStringList();
    // 0.9 × 40,000 is exactly 36,000: a step there is not offered, one below is.
    QTest::addRow("exactly 0.9 times is not enough") << 40000 << all.mid(0, 3);
    // 0.9 × 35555 = 31999.5, which is below Standard's 32000, so Standard is left out.
    QTest::addRow("Standard at 35,555 b/s") << 35555 << all.mid(0, 2);
    // 0.9 × 35556 = 32000.4, which is above 32000, so Standard is just offered.
    QTest::addRow("Standard at 35,556 b/s") << 35556 << all.mid(0, 3);
  }
  void onlyStepsThatSaveATenthAreOffered() {
    QFETCH(int, fileRate);
    QFETCH(QStringList, offered);
    QCOMPARE(labels(AudioShrink::offeredSteps(fileRate)), offered);
    // This check does not depend on the row; it pins down the boundary behind the 40000 row
    // directly.
    QCOMPARE(AudioShrink::savesEnough(36000, 40000), false);
  }

  void theWordsOfTheChoices() {
    QCOMPARE(AudioShrink::rateOf(5292000, 60), 705600);
    QCOMPARE(AudioShrink::stepSubtitle(AudioSaveStep::all().first(), 60),
             QStringLiteral("Speech only, the smallest, 12 kb/s · about 88 KB"));
    // 92000 b/s × 60 s / 8 = 690000 bytes, and 690000 / 1024 = 673.8, which shows as "about 674
    // KB".
    QCOMPARE(AudioShrink::stepSubtitle(*AudioSaveStep::at(92000), 60),
             QStringLiteral("Near music quality, 92 kb/s · about 674 KB"));
    QCOMPARE(AudioShrink::soundsLike(20000), QStringLiteral("clear speech, very small"));
    QCOMPARE(AudioShrink::soundsLike(5000), QStringLiteral("speech only, the smallest"));
    QCOMPARE(AudioShrink::soundsLike(500000), QStringLiteral("music quality"));
    // at finds a step only at one of the step rates; 20000 lies between steps, so it yields
    // nothing.
    QCOMPARE(AudioSaveStep::at(20000).has_value(), false);
    QCOMPARE(AudioSaveStep::at(32000)->label, QStringLiteral("Standard"));
  }

  void theSliderRunsFromTheSmallestToTheLargestWorthMaking_data() {
    QTest::addColumn<int>("fileRate");
    QTest::addColumn<double>("seconds");
    QTest::addColumn<qint64>("smallest");
    QTest::addColumn<qint64>("largest");
    QTest::addRow("a WAV minute: up to the best step") << 705600 << 60.0 << qint64(90000) << qint64(960000);
    // The largest size is 0.9 × 64000 × 60 / 8 = 432000 bytes, the most a copy may weigh and still
    // save a tenth.
    QTest::addRow("64 kb/s: up to 0.9 of it") << 64000 << 60.0 << qint64(90000) << qint64(432000);
    // When no step saves a tenth, both ends collapse onto the smallest step's 90000 bytes.
    QTest::addRow("12 kb/s: nothing between") << 12000 << 60.0 << qint64(90000) << qint64(90000);
  }
  void theSliderRunsFromTheSmallestToTheLargestWorthMaking() {
    QFETCH(int, fileRate);
    QFETCH(double, seconds);
    QFETCH(qint64, smallest);
    QFETCH(qint64, largest);
    const ShrinkSizeRange range = AudioShrink::sizeRange(fileRate, seconds);
    QCOMPARE(range.smallest, smallest);
    QCOMPARE(range.largest, largest);
  }

  void aCopyIsMadeOnlyWhenItSavesATenth() {
    QTemporaryDir temp;
    const QString scratch = temp.filePath("scratch");
    FfmpegRunner runner;
    MediaConversion conversion(runner, scratch);
    AudioShrink shrink(conversion);
    // The name holds quotes, a space and "$(x)", so the test fails unless the path reaches ffmpeg
    // exactly as written.
    const QString wav = temp.filePath("Meeting \"one\" $(x).wav");
    QVERIFY(MediaFixtures::ffmpeg(
        {"-f", "lavfi", "-i", "sine=frequency=440:duration=4", "-ac", "1", "-ar", "44100", "-c:a", "pcm_s16le"}, wav));
    const std::optional<ShrinkMeasure> measure = awaitTask(shrink.measure(wav));
    QVERIFY(measure);
    QCOMPARE(measure->bytes, QFileInfo(wav).size());
    QCOMPARE(measure->seconds, 4.0);
    // A 16-bit mono stream at 44100 Hz is 44100 × 16 = 705600 b/s; the tolerance allows for
    // container overhead.
    QVERIFY(qAbs(measure->bitsPerSecond - 705600) < 1000);

    const QString copy = awaitTask(shrink.atQuality(wav, 32000));
    QVERIFY(copy != wav);
    // Copies are written into the conversion's scratch directory, never beside the original.
    QVERIFY(copy.startsWith(scratch + "/"));
    const std::optional<ShrinkMeasure> smaller = awaitTask(shrink.measure(copy));
    QVERIFY(smaller);
    QVERIFY2(smaller->bitsPerSecond < 40000, qPrintable(QString::number(smaller->bitsPerSecond)));

    // At or above 0.9 of the file's own rate, and at 0 ("As recorded"): the file itself, and
    // no new file.
    const QString low = temp.filePath("low.m4a");
    QVERIFY(aac(low, 4, 32000));
    const int lowRate = awaitTask(shrink.measure(low))->bitsPerSecond;
    const int filesBefore = int(QDir(scratch).entryList(QDir::Files).size());
    // For example, if lowRate were 32000, then int(28800) + 1 = 28801, which is not below 0.9 of
    // the rate, so the file itself comes back.
    QCOMPARE(awaitTask(shrink.atQuality(low, int(lowRate * 0.9) + 1)), low);
    QCOMPARE(awaitTask(shrink.atQuality(wav, 0)), wav);
    // The unchanged count proves that neither refused request left a file behind in scratch.
    QCOMPARE(int(QDir(scratch).entryList(QDir::Files).size()), filesBefore);
  }

  // A copy weighs at most a tenth more than the sheet said it would ("about 88 KB"), also at
  // the lowest rates, where the encoder left to itself overshoots by up to half.
  void aCopyWeighsWhatTheSheetPromised_data() {
    QTest::addColumn<int>("bitsPerSecond");
    QTest::addRow("Super data saver") << 12000;
    QTest::addRow("Data saver") << 16000;
    QTest::addRow("a chosen size between") << 21000;
    QTest::addRow("Standard") << 32000;
    QTest::addRow("Clearer") << 48000;
    QTest::addRow("High") << 64000;
  }
  void aCopyWeighsWhatTheSheetPromised() {
    QFETCH(int, bitsPerSecond);
    const QString scratch = _temp.filePath("promised");
    FfmpegRunner runner;
    MediaConversion conversion(runner, scratch);
    AudioShrink shrink(conversion);
    const std::optional<ShrinkMeasure> measure = awaitTask(shrink.measure(_speech));
    QVERIFY(measure);
    // The promised size is computed from the same measured seconds that the sheet would use.
    const qint64 promised = AudioShrink::promisedBytes(bitsPerSecond, measure->seconds);
    const QString copy = awaitTask(shrink.atQuality(_speech, bitsPerSecond));
    QVERIFY(copy != _speech);
    const qint64 bytes = QFileInfo(copy).size();
    // The lower bound of 0.6 also catches a copy that undershoots badly, not just one that
    // overshoots.
    QVERIFY2(bytes <= promised * 11 / 10 && bytes >= promised * 6 / 10,
             qPrintable(QString("%1 bytes for %2 promised").arg(bytes).arg(promised)));
    // Only the copy handed on is left.
    QCOMPARE(QDir(scratch).entryList(QDir::Files), QStringList{QFileInfo(copy).fileName()});
    // The scratch directory is shared by all rows, so removing the copy lets the next row's
    // single-file check hold.
    QFile::remove(copy);
  }

  void anUnreadableFileHasNoMeasureAndIsNotShrunk() {
    QTemporaryDir temp;
    FfmpegRunner runner;
    MediaConversion conversion(runner, temp.filePath("scratch"));
    AudioShrink shrink(conversion);
    const QString broken = temp.filePath("broken.m4a");
    QVERIFY(MediaFixtures::bytes(broken, "not sound at all"));
    QCOMPARE(awaitTask(shrink.measure(broken)).has_value(), false);
    QCOMPARE(awaitTask(shrink.measure(temp.filePath("missing.m4a"))).has_value(), false);
    // With no measure available, atQuality returns the input path unchanged instead of a copy.
    QCOMPARE(awaitTask(shrink.atQuality(broken, 12000)), broken);
  }
};

// Runs with a QCoreApplication and no GUI, so the test works headless.
QTEST_GUILESS_MAIN(AudioShrinkTest)
#include "audio_shrink_test.moc"
