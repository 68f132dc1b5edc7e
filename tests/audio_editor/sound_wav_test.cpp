/*
 * Checks SoundWav::read on WAV files built byte by byte with the WavBytes helpers: the channel
 * count, the length in ms, the peaks per bucket, and the message thrown for each bad file. Each
 * row's bytes are written to one file in a temporary folder and read through awaitTask. Failures
 * arrive as StateError messages, while a missing file must throw SoundFileError. Further tests
 * check that the peak functions agree, that buckets are whole across reading slices, and that a
 * tone written by FFmpeg at an odd path reads back right.
 */
#include "audio_editor/sample_peak.h"
#include "audio_editor/sound_wav.h"
#include "audio_editor/wav_bytes.h"
#include "base/state_error.h"
#include "ffmpeg/test_sounds.h"
#include "support/await_task.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cstdlib>

using namespace WavBytes;

class SoundWavTest : public QObject {
  Q_OBJECT
private:
  // Holds every file the tests write and is removed together with the test object.
  QTemporaryDir _folder;

  // Each call overwrites the same sound.wav and waits for the read to finish before returning.
  SoundWav readBytes(const QByteArray& bytes) {
    const QString path = _folder.filePath(QStringLiteral("sound.wav"));
    if (!write(path, bytes)) qFatal("cannot write the test file");
    return awaitTask(SoundWav::read(path));
  }

  // Returns the StateError's message, or a fixed text when the read succeeds, so a row expecting
  // an error fails with two readable texts; other exceptions escape and fail the test.
  QString failureOf(const QByteArray& bytes) {
    try {
      readBytes(bytes);
    } catch (const StateError& error) {
      return error.message();
    }
    return QStringLiteral("(no failure)");
  }

private slots:
  void lengthAndBuckets_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("channels");
    QTest::addColumn<qint64>("durationMs");
    QTest::addColumn<int>("peakCount");
    // 44320 frames at 44100 Hz last 1005 ms; buckets of 441 frames give 100 full ones and one of
    // 220, so 101.
    const std::vector<qint16> oneSecondAndFive(44320, 0);
    QTest::addRow("1.005 s mono: the last bucket is partial")
        << riff(fmt(1, 44100) + dataChunk(oneSecondAndFive)) << 1 << qint64(1005) << 101;
    QTest::addRow("empty data chunk") << riff(fmt(1, 44100) + dataChunk({})) << 1 << qint64(0) << 0;
    // A size of 0xFFFFFFFF is read only as far as the bytes go: 882 frames at 44100 Hz are 20 ms,
    // two buckets of 441.
    QTest::addRow("size claimed past the end is read to the real end")
        << riff(fmt(1, 44100) + chunk("data", samples(std::vector<qint16>(882, 1)), 0xFFFFFFFFu)) << 1 << qint64(20)
        << 2;
    // LIST holds 7 bytes, an odd count, so a pad byte follows it; 1764 values over 2 channels are
    // 882 frames, 20 ms.
    QTest::addRow("odd metadata chunk skipped with its pad byte")
        << riff(fmt(2, 44100) + chunk("LIST", "INFOabc") + dataChunk(std::vector<qint16>(1764, 1))) << 2 << qint64(20)
        << 2;
    // 5 values over 2 channels make 2 whole frames; at 1000 Hz these are 2 ms, inside one bucket
    // of 1000 / 100 = 10 frames.
    QTest::addRow("trailing partial frame ignored")
        << riff(fmt(2, 1000) + chunk("data", samples({1, 2, 3, 4, 5}))) << 2 << qint64(2) << 1;
    // Format tag 0xFFFE with a 22-byte extension is still read: 8000 frames at 8000 Hz are 1 s,
    // buckets of 80 frames give 100.
    QTest::addRow("extensible header") << riff(fmt(1, 8000, 16, 0xFFFE, u16(22) + QByteArray(22, '\x01')) +
                                               dataChunk(std::vector<qint16>(8000, 0)))
                                       << 1 << qint64(1000) << 100;
    // 50 / 100 would make buckets of 0 frames, so each bucket takes at least one frame: 7 frames,
    // 140 ms, 7 peaks.
    QTest::addRow("rate below 100 Hz: one frame per bucket")
        << riff(fmt(1, 50) + dataChunk(std::vector<qint16>(7, 0))) << 1 << qint64(140) << 7;
    QTest::addRow("data chunk after other chunks and a fact chunk")
        << riff(chunk("JUNK", QByteArray(28, 'j')) + fmt(1, 22050) + chunk("fact", u32(2205)) +
                dataChunk(std::vector<qint16>(2205, 0)))
        << 1 << qint64(100) << 11;  // 22050 / 100 gives buckets of 220 frames
  }
  void lengthAndBuckets() {
    QFETCH(QByteArray, file);
    const SoundWav wav = readBytes(file);
    QTEST(wav.channels(), "channels");
    QTEST(wav.durationMs(), "durationMs");
    QTEST(int(wav.peaks().size()), "peakCount");
  }

  void peakValues_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QList<float>>("peaks");
    // At 300 Hz a bucket is 3 frames: 100, −200, 50 gives 200 / 32768, and 0, 0, 16384 gives 0.5.
    QTest::addRow("largest magnitude, either sign")
        << riff(fmt(1, 300) + dataChunk({100, -200, 50, 0, 0, 16384})) << QList<float>{200 / 32768.0f, 0.5f};
    // −32768 has the magnitude 32768, so the peak must be taken wider than 16 bits to reach
    // exactly 1.0.
    QTest::addRow("-32768 is exactly 1.0, silence is 0.0")
        << riff(fmt(1, 300) + dataChunk({0, -32768, 0, 0, 0, 0})) << QList<float>{1.0f, 0.0f};
    // At 200 Hz a stereo bucket is 2 frames, 4 values, and the peak covers both channels: 10,
    // −3000, 20, 5 gives 3000.
    QTest::addRow("stereo takes the louder channel")
        << riff(fmt(2, 200) + dataChunk({10, -3000, 20, 5, 8192, 7, 1, 1})) << QList<float>{3000 / 32768.0f, 0.25f};
    // At 200 Hz, three frames make one full bucket of two and a last bucket of one frame.
    QTest::addRow("a partial last bucket")
        << riff(fmt(1, 200) + dataChunk({1, 2, -32767})) << QList<float>{2 / 32768.0f, 32767 / 32768.0f};
  }
  void peakValues() {
    QFETCH(QByteArray, file);
    QTEST(readBytes(file).peaks(), "peaks");
  }

  // Slices of 65,536 frames do not line up with buckets of 441 frames; every bucket must
  // still see all of its samples.
  void envelopeAcrossSlices() {
    const int channels = 2;
    const int frames = 150000;
    std::vector<qint16> values(std::size_t(frames) * channels);
    QRandomGenerator random(7);
    for (qint16& value : values) value = qint16(int(random.bounded(2001)) - 1000);
    values[65536 * 2 + 1] = -31000;  // first frame of the second slice, right channel
    values[65535 * 2] = 30000;       // last frame of the first slice, same bucket
    const SoundWav wav = readBytes(riff(fmt(channels, 44100) + dataChunk(values)));
    // Adding 440 rounds up, so the partial last bucket counts: 150000 frames give 341 buckets.
    QList<float> expected((frames + 440) / 441, 0.0f);
    for (std::size_t i = 0; i < values.size(); ++i) {
      // i / channels is the frame and / 441 its bucket, so both channels of a frame share one
      // peak.
      float& peak = expected[qsizetype(i / channels / 441)];
      peak = std::max(peak, float(std::abs(int(values[i])) / 32768.0));
    }
    QCOMPARE(wav.peaks(), expected);
    // Frames 65535 and 65536 both fall in bucket 148, so its peak must be the second slice's
    // 31000, not the first slice's 30000.
    QCOMPARE(wav.peaks()[65536 / 441], 31000 / 32768.0f);
  }

  // The vector versions work in blocks of 8 or 16 samples; every length and both extremes
  // must give what the plain loop gives.
  void everyPeakVersionAgrees() {
    // A fixed seed gives the same samples on every run.
    QRandomGenerator random(11);
    std::vector<qint16> samples(200);
    for (qint16& sample : samples) sample = qint16(int(random.bounded(4001)) - 2000);
    samples[37] = -32768;
    samples[150] = 32767;
    const QList<SamplePeakFunction> versions = samplePeakFunctions();
    // Starts of 1 and 30 put the data off any block boundary, and the counts run up to the end,
    // from 0 to lengths that leave a tail after the last block.
    for (qint64 start : {0, 1, 30, 140}) {
      for (qint64 count = 0; start + count <= qint64(samples.size()); ++count) {
        // The last version is the reference that every other version must match.
        const int expected = versions.last()(samples.data() + start, count);
        for (SamplePeakFunction version : versions) QCOMPARE(version(samples.data() + start, count), expected);
      }
    }
    // The first 38 samples include −32768 at index 37, so the peak is 32768, one more than a
    // qint16 holds.
    QCOMPARE(versions.last()(samples.data(), 38), 32768);
  }

  void formatErrors_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("message");
    // A short data chunk that is valid by itself, so each row fails only because of its header.
    const QByteArray sound = dataChunk({1, 2, 3, 4});
    const QString notWav = QStringLiteral("Not a WAV file.");
    const QString noSound = QStringLiteral("The WAV file has no sound in it.");
    const QString not16 = QStringLiteral("Not 16-bit sound.");
    QTest::addRow("empty file") << QByteArray() << notWav;
    // Eleven bytes, one short of the twelve-byte RIFF header with its form tag.
    QTest::addRow("shorter than the RIFF header") << QByteArray("RIFF\0\0\0\0WAV", 11) << notWav;
    QTest::addRow("RIFF but not WAVE") << QByteArray("RIFF\0\0\0\0AVI ", 12) + fmt(1, 44100) + sound << notWav;
    QTest::addRow("text file") << QByteArray("just some words, not a sound at all\n") << notWav;
    // A data chunk ahead of fmt is not used, so the file counts as having no sound.
    QTest::addRow("data before fmt") << riff(sound + fmt(1, 44100)) << noSound;
    QTest::addRow("no data chunk") << riff(fmt(1, 44100) + chunk("LIST", "INFO")) << noSound;
    // A chunk header cut short at the end is ignored, leaving no data chunk.
    QTest::addRow("last chunk header cut short") << riff(fmt(1, 44100)) + QByteArray("dat", 3) << noSound;
    QTest::addRow("chunk size jumps past the end")
        << riff(fmt(1, 44100) + chunk("LIST", "INFO", 1000) + sound) << noSound;
    QTest::addRow("no fmt chunk") << riff(sound) << noSound;
    // Zero channels or a zero rate count as no sound, not as a bit-depth error.
    QTest::addRow("zero channels") << riff(fmt(0, 44100) + sound) << noSound;
    QTest::addRow("zero sample rate") << riff(fmt(1, 0) + sound) << noSound;
    // Every depth but 16 is refused, 32-bit float with format tag 3 included.
    QTest::addRow("24-bit") << riff(fmt(1, 44100, 24) + sound) << not16;
    QTest::addRow("32-bit float") << riff(fmt(1, 44100, 32, 3) + sound) << not16;
    QTest::addRow("8-bit") << riff(fmt(1, 8000, 8) + sound) << not16;
  }
  void formatErrors() {
    QFETCH(QByteArray, file);
    QTEST(failureOf(file), "message");
  }

  void aMissingFileIsAFileSystemError() {
    // A file that cannot be opened throws SoundFileError rather than the StateError that failureOf
    // catches.
    QVERIFY_THROWS_EXCEPTION(SoundFileError, awaitTask(SoundWav::read(_folder.filePath("missing.wav"))));
  }

  // The editor's own working files come from ffmpeg; an odd path must not matter.
  void readsWhatFfmpegWrites() {
    // The name mixes quotes, a shell substitution and non-ASCII letters; had a shell run the
    // substitution, x would exist, which the test checks at its end.
    const QString path = _folder.filePath(QStringLiteral("it's \"a\" $(touch x) Grüße.wav"));
    QVERIFY(TestSounds::tone(path, 1.5, 2));
    const SoundWav wav = awaitTask(SoundWav::read(path));
    QCOMPARE(wav.channels(), 2);
    QCOMPARE(wav.durationMs(), qint64(1500));
    // 1.5 s at 100 buckets per second give 150 peaks.
    QCOMPARE(wav.peaks().size(), 150);
    // A peak above 0.02 shows that the tone was read and not silence.
    QVERIFY(*std::max_element(wav.peaks().begin(), wav.peaks().end()) > 0.02f);
    QVERIFY(!QFile::exists(_folder.filePath(QStringLiteral("x"))));
  }
};

QTEST_GUILESS_MAIN(SoundWavTest)
#include "sound_wav_test.moc"
