/*
 * Tests the audio file side from writing to reading back: the level meter's dBFS readings, the WAV
 * and AAC writers (probed and decoded with the ffprobe and ffmpeg tools), the errors raised for
 * bad paths, failed writes, failed syncs and damaged input, sample-exact seeking, and the PCM
 * converter's resampling. Test tones come from the audiotest support helpers. Writers are mostly
 * fed through writeTone and closed with finish() before the file is measured, except where a test
 * copies a file that is still being written. Each *_data slot supplies the rows that Qt Test runs
 * through the test slot of the same name.
 */
#include "audio_test_support.h"

#include "platform/audio/aac_file_writer.h"
#include "platform/audio/audio_decoder.h"
#include "platform/audio/audio_error.h"
#include "platform/audio/av_util.h"
#include "platform/audio/level_meter.h"
#include "platform/audio/pcm_converter.h"
#include "platform/audio/wav_file_writer.h"

#include <QCoreApplication>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/resource.h>

#include <cmath>
#include <csignal>
#include <memory>

using namespace audiotest;

namespace {
// Writes a -6 dBFS mono tone of the given length through any AudioFileWriter, without calling
// finish(), so callers choose when (or whether) the file is closed.
void writeTone(AudioFileWriter& writer, double frequency, double seconds, int sampleRate) {
  const QVector<qint16> tone = toneSamples(frequency, seconds, -6.0, sampleRate);
  // In capture-sized pieces, as the recorder hands them over.
  const int piece = sampleRate / 20;
  for (qsizetype at = 0; at < tone.size(); at += piece)
    writer.write(tone.constData() + at, int(std::min<qsizetype>(piece, tone.size() - at)));
}
}  // namespace

class AudioFilesTest : public QObject {
  Q_OBJECT
private slots:
  // The meter reports a tone's peak in dBFS, but never below -60: the -80 dB row reads the floor,
  // not its own level.
  void levelIsThePeakInDbfs_data() {
    QTest::addColumn<double>("amplitudeDb");
    QTest::addColumn<double>("expected");
    QTest::addRow("-6 dBFS sine") << -6.0 << -6.0;
    QTest::addRow("-20 dBFS sine") << -20.0 << -20.0;
    QTest::addRow("full scale") << 0.0 << 0.0;
    QTest::addRow("below the floor") << -80.0 << -60.0;
  }
  void levelIsThePeakInDbfs() {
    QFETCH(double, amplitudeDb);
    QFETCH(double, expected);
    LevelMeter meter;
    double db = 1;
    // take() returns false while nothing has been fed since the last reading, and leaves db as it
    // was.
    QVERIFY(!meter.take(db));  // nothing captured yet: no reading
    const QVector<qint16> tone = toneSamples(1000, 0.12, amplitudeDb, 44100);
    meter.feed(tone.constData(), tone.size());
    QVERIFY(meter.take(db));
    QVERIFY2(std::abs(db - expected) < 0.1, qPrintable(QString::number(db)));
    QVERIFY(!meter.take(db));  // each reading covers only what came since the last
  }

  void silenceReadsTheFloor() {
    LevelMeter meter;
    // 0.1 s of zeros at 44.1 kHz: the meter reads exactly its floor of -60, not the -120 that the
    // helpers' peakDb returns for silence.
    const QVector<qint16> silence(4410, 0);
    meter.feed(silence.constData(), silence.size());
    double db = 0;
    QVERIFY(meter.take(db));
    QCOMPARE(db, -60.0);
  }

  void wavFilesHoldTheirFormat_data() {
    QTest::addColumn<int>("sampleRate");
    QTest::addColumn<int>("channels");
    QTest::addRow("16 kHz mono") << 16000 << 1;
    QTest::addRow("44.1 kHz stereo") << 44100 << 2;
  }
  void wavFilesHoldTheirFormat() {
    QFETCH(int, sampleRate);
    QFETCH(int, channels);
    QTemporaryDir folder;
    const QString path = folder.filePath("tone.wav");
    // The tone is the same in every channel, so the stereo row checks only that the header and the
    // duration count frames, not samples.
    writeToneWav(path, 440, 1.5, -6, sampleRate, channels);
    const auto probe = probeWithFfprobe(path);
    QVERIFY(probe);
    QCOMPARE(probe->codec, QString("pcm_s16le"));
    QCOMPARE(probe->sampleRate, sampleRate);
    QCOMPARE(probe->channels, channels);
    QVERIFY2(std::abs(probe->duration - 1.5) < 0.01, qPrintable(QString::number(probe->duration)));
  }

  void aacFilesAreOrdinaryM4a() {
    QTemporaryDir folder;
    const QString path = folder.filePath("tone.m4a");
    {
      AacFileWriter writer(path, 44100, 1, 128000);
      writeTone(writer, 440, 3.3, 44100);
      writer.finish();
    }
    const auto probe = probeWithFfprobe(path);
    QVERIFY(probe);
    QVERIFY2(probe->formatName.contains("m4a"), qPrintable(probe->formatName));
    QCOMPARE(probe->codec, QString("aac"));
    QCOMPARE(probe->profile, QString("LC"));
    QCOMPARE(probe->sampleRate, 44100);
    QCOMPARE(probe->channels, 1);
    QVERIFY2(std::abs(probe->duration - 3.3) < 0.05, qPrintable(QString::number(probe->duration)));
    const QVector<qint16> heard = decodeWithFfmpeg(path);
    QVERIFY2(std::abs(heard.size() / 44100.0 - 3.3) < 0.05, qPrintable(QString::number(heard.size())));
    // Level and pitch are measured over the second second only (samples 44100 to 88200), away from
    // the encoder's start and end.
    QVERIFY(std::abs(peakDb(heard, 44100, 88200) + 6) < 0.5);
    QVERIFY(std::abs(toneFrequency(heard, 44100, 44100, 88200) - 440) < 2);
  }

  // A crash leaves the file as it was at that moment: copy it while the writer still writes.
  void filesPlayWhileTheyAreWritten_data() {
    QTest::addColumn<bool>("aac");
    QTest::addRow("m4a") << true;
    QTest::addRow("wav") << false;
  }
  void filesPlayWhileTheyAreWritten() {
    QFETCH(bool, aac);
    QTemporaryDir folder;
    const QString path = folder.filePath(aac ? "growing.m4a" : "growing.wav");
    std::unique_ptr<AudioFileWriter> writer;
    if (aac) {
      writer = std::make_unique<AacFileWriter>(path, 44100, 1, 128000);
    } else {
      writer = std::make_unique<WavFileWriter>(path, 44100, 1);
    }
    // The writer is neither finished nor destroyed before the copy below, so the snapshot holds
    // only what had reached the file by then.
    writeTone(*writer, 440, 3.5, 44100);
    const QString snapshot = folder.filePath(aac ? "snapshot.m4a" : "snapshot.wav");
    QVERIFY(QFile::copy(path, snapshot));
    const double kept = decodeWithFfmpeg(snapshot).size() / 44100.0;
    // Up to one second may still be inside the writer and missing from the copy, but never more
    // than was written.
    QVERIFY2(kept >= 3.5 - 1.0 && kept <= 3.5, qPrintable(QString::number(kept)));
    const auto probe = probeWithFfprobe(snapshot);
    QVERIFY(probe);
    QVERIFY2(probe->duration >= 3.5 - 1.0, qPrintable(QString::number(probe->duration)));
  }

  // Nothing is left behind by a writer that could not start.
  void unwritablePlacesAreClearErrors_data() {
    QTest::addColumn<QString>("relative");
    QTest::addColumn<bool>("aac");
    QTest::addColumn<int>("sampleRate");
    QTest::addRow("missing folder, m4a") << "no/such/folder/take.m4a" << true << 44100;
    QTest::addRow("missing folder, wav") << "no/such/folder/take.wav" << false << 16000;
    QTest::addRow("folder is a file, m4a") << "a-file/take.m4a" << true << 44100;
    QTest::addRow("a rate the encoder refuses, m4a") << "take.m4a" << true << 12345;
  }
  void unwritablePlacesAreClearErrors() {
    QFETCH(QString, relative);
    QFETCH(bool, aac);
    QFETCH(int, sampleRate);
    QTemporaryDir folder;
    // A plain file named "a-file" makes "a-file/take.m4a" a path through a file, not through a
    // folder.
    QFile blocker(folder.filePath("a-file"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString path = folder.filePath(relative);
    try {
      if (aac) {
        // Only the constructor is expected to fail, so a writer that starts lets the test reach
        // QFAIL.
        AacFileWriter writer(path, sampleRate, 1, 128000);
      } else {
        WavFileWriter writer(path, sampleRate, 1);
      }
      QFAIL("an unwritable path was accepted");
    } catch (const AudioError& error) {
      QVERIFY2(error.message().contains(path), qPrintable(error.message()));
    }
    // A failed start must not leave a partly created file at the path.
    QVERIFY(!QFile::exists(path));
  }

  // A write that fails says why in the system's own words, also when the write before it got
  // only part of the way, and a full disk is told apart from other failures.
  void writeFailuresSayWhy_data() {
    QTest::addColumn<bool>("aac");
    QTest::addColumn<bool>("diskFull");
    QTest::addColumn<QString>("reason");
    QTest::addRow("full disk, m4a") << true << true << "No space left on device";
    QTest::addRow("file size limit mid-way, m4a") << true << false << "File too large";
    QTest::addRow("file size limit mid-way, wav") << false << false << "File too large";
  }
  void writeFailuresSayWhy() {
    QFETCH(bool, aac);
    QFETCH(bool, diskFull);
    QFETCH(QString, reason);
    QTemporaryDir folder;
    QString path = folder.filePath(aac ? "take.m4a" : "take.wav");
    // A link to /dev/full: every write finds the disk full. (The writer may remove what it
    // could not start: a link, never the device. A WAV writer seeks, which a device cannot.)
    if (diskFull) QVERIFY(QFile::link("/dev/full", path));
    // The current file-size limit is saved first, so the guard can put it back after every way out
    // of the test, a failed QVERIFY included.
    rlimit former{};
    QVERIFY(::getrlimit(RLIMIT_FSIZE, &former) == 0);
    const auto restore = qScopeGuard([former] {
      ::setrlimit(RLIMIT_FSIZE, &former);
      ::signal(SIGXFSZ, SIG_DFL);
    });
    if (!diskFull) {
      ::signal(SIGXFSZ, SIG_IGN);
      rlimit small = former;
      small.rlim_cur = 40000;  // not a multiple of any write: the one that crosses it is cut short
      QVERIFY(::setrlimit(RLIMIT_FSIZE, &small) == 0);
    }
    try {
      std::unique_ptr<AudioFileWriter> writer;
      if (aac) {
        writer = std::make_unique<AacFileWriter>(path, 44100, 1, 128000);
      } else {
        writer = std::make_unique<WavFileWriter>(path, 16000, 1);
      }
      // Six seconds of 16-bit mono is far past the 40000-byte limit at both rates (192000 bytes at
      // 16 kHz), so some write or finish() must fail.
      writeTone(*writer, 440, 6.0, aac ? 44100 : 16000);
      writer->finish();
      QFAIL("a write that failed was not reported");
    } catch (const AudioError& error) {
      // The message has to end with the system's text for the error, whatever the writer puts
      // before it.
      QVERIFY2(error.message().endsWith(reason), qPrintable(error.message()));
      // Only the /dev/full row must raise a DiskFullError; the size-limit rows raise a plain
      // AudioError.
      QCOMPARE(dynamic_cast<const DiskFullError*>(&error) != nullptr, diskFull);
    }
  }

  void theEncoderTakesOnlyItsOwnRates_data() {
    QTest::addColumn<int>("sampleRate");
    QTest::addColumn<bool>("taken");
    QTest::addRow("44.1 kHz") << 44100 << true;
    QTest::addRow("16 kHz") << 16000 << true;
    QTest::addRow("8 kHz") << 8000 << true;
    QTest::addRow("12,345 Hz") << 12345 << false;
    QTest::addRow("none") << 0 << false;
  }
  void theEncoderTakesOnlyItsOwnRates() {
    QFETCH(int, sampleRate);
    // QTEST compares the result with the "taken" column of the current row.
    QTEST(AacFileWriter::acceptsSampleRate(sampleRate), "taken");
  }

  // A file the system cannot sync to the disk (as /dev/null cannot) is not reported saved.
  void aFailedSyncIsAFailedFinish() {
    // Opening and writing to /dev/null succeed, so only the sync done in finish() can fail.
    AacFileWriter writer("/dev/null", 44100, 1, 128000);
    writeTone(writer, 440, 0.5, 44100);
    try {
      writer.finish();
      QFAIL("a file that never reached the disk was reported finished");
    } catch (const AudioError& error) {
      QVERIFY2(error.message().startsWith("Could not save \"/dev/null\""), qPrintable(error.message()));
    }
  }

  void oddFileNamesWriteAndDecode_data() {
    QTest::addColumn<QString>("name");
    QTest::addRow("quotes") << "it's \"mine\".m4a";
    QTest::addRow("command substitution") << "$(touch pwned) `id`.m4a";
    QTest::addRow("colon like a protocol") << "http:take.m4a";
    QTest::addRow("non-ASCII and spaces") << "Grüße aus Köln 🎙.m4a";
  }
  void oddFileNamesWriteAndDecode() {
    QFETCH(QString, name);
    QTemporaryDir folder;
    const QString before = QDir::currentPath();
    // With the temporary folder as the working directory, a name that were run by a shell would
    // create "pwned" there, and the check below would see it.
    QDir::setCurrent(folder.path());
    const QString path = folder.filePath(name);
    {
      AacFileWriter writer(path, 44100, 1, 128000);
      writeTone(writer, 440, 0.5, 44100);
      writer.finish();
    }
    AudioDecoder decoder(path);
    QVERIFY(decoder.next() != nullptr);
    QVERIFY(std::abs(decoder.durationSeconds() - 0.5) < 0.05);
    // The file must have been written and decoded without anything in its name being run as a
    // command.
    QVERIFY(!QFile::exists(folder.filePath("pwned")));
    // Puts back the working directory so later tests resolve relative paths as before.
    QDir::setCurrent(before);
  }

  void damagedFilesAreClearErrors_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addRow("empty") << QByteArray();
    QTest::addRow("text") << QByteArray("this is not a sound file\n");
    // 4096 copies of one byte, with no recognisable container.
    QTest::addRow("random bytes") << QByteArray(4096, '\x5a');
  }
  void damagedFilesAreClearErrors() {
    QFETCH(QByteArray, content);
    QTemporaryDir folder;
    const QString path = folder.filePath("broken.m4a");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();
    try {
      AudioDecoder decoder(path);
      // The error may come from the constructor or from any next() call; draining every frame
      // without an error counts as a decoded file.
      while (decoder.next()) {
      }
      QFAIL("a damaged file decoded");
    } catch (const AudioError& error) {
      QVERIFY2(error.message().contains(path), qPrintable(error.message()));
    }
  }

  void seekingLandsOnTheSample_data() {
    QTest::addColumn<double>("seconds");
    QTest::addColumn<int>("firstSample");
    QTest::addRow("start") << 0.0 << 0;
    QTest::addRow("mid-frame") << 1.2345 << 9876;
    QTest::addRow("past the end") << 9.0 << -1;
  }
  void seekingLandsOnTheSample() {
    QFETCH(double, seconds);
    QFETCH(int, firstSample);
    QTemporaryDir folder;
    const QString path = folder.filePath("ramp.wav");
    {
      // Each sample holds its own index, so the first one decoded tells where a seek landed.
      QVector<qint16> ramp(16000);
      // 16000 samples fit in qint16, so each value equals its index without wrapping.
      for (int i = 0; i < ramp.size(); ++i) ramp[i] = qint16(i);
      WavFileWriter writer(path, 8000, 1);
      writer.write(ramp.constData(), int(ramp.size()));
      writer.finish();
    }
    AudioDecoder decoder(path);
    // At 8 kHz, 1.2345 s is sample 9876 (1.2345 × 8000), which lies inside a frame; 9.0 s lies
    // past the 2 s file, so next() returns null.
    decoder.seek(seconds);
    AVFrame* frame = decoder.next();
    if (firstSample < 0) {
      QVERIFY(!frame);
      return;
    }
    QVERIFY(frame);
    // The first sample of the frame after the seek is its index in the file, because the ramp is
    // written as mono s16.
    QCOMPARE(int(reinterpret_cast<const qint16*>(frame->data[0])[0]), firstSample);
  }

  void converterResamplesToTheFilesFormat() {
    QAudioFormat device;
    device.setSampleFormat(QAudioFormat::Float);
    device.setSampleRate(48000);
    device.setChannelCount(2);
    PcmConverter converter(device, 16000, 1);
    // One second of 48 kHz stereo float: 48000 frames × 2 channels × 4 bytes.
    QByteArray captured(48000 * 2 * 4, Qt::Uninitialized);
    auto* samples = reinterpret_cast<float*>(captured.data());
    for (int i = 0; i < 48000; ++i) samples[2 * i] = samples[2 * i + 1] = 0.5f * std::sin(2 * M_PI * 300 * i / 48000);
    std::vector<qint16> out;
    const int frames = converter.convert(captured, out);
    // One second at 16 kHz is 16000 frames; the 200-frame slack allows for samples the resampler
    // has not yet released.
    QVERIFY2(std::abs(frames - 16000) < 200, qPrintable(QString::number(frames)));
    const QVector<qint16> mono(out.begin(), out.end());
    // The first 1000 output samples are skipped, so the resampler's start-up does not count in the
    // frequency.
    QVERIFY(std::abs(toneFrequency(mono, 16000, 1000) - 300) < 1);
    // An amplitude of 0.5 is about -6.02 dBFS, so the level must survive the float-to-int16
    // conversion and the mixdown from two equal channels.
    QVERIFY(std::abs(peakDb(mono, 1000) + 6) < 0.3);
  }
};

// Runs the test object with a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(AudioFilesTest)
#include "audio_files_test.moc"
