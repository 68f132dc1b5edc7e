/*
 * Tests readWhisperWav, which reads a RIFF WAV of 16 kHz mono 16-bit PCM into floats and throws
 * WhisperWavError for the other layouts tried here. Each case builds its bytes with the WavBytes
 * helpers and writes them to a file of its own through fileOf. It then compares the samples read,
 * or checks that the error text starts with the path and holds the expected reason.
 */
#include "audio_editor/wav_bytes.h"
#include "platform/whisper/whisper_wav.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace WavBytes;

class WhisperWavTest : public QObject {
  Q_OBJECT
private:
  QTemporaryDir _folder;

  // Names come from _count, as 0.wav, 1.wav and so on, so no case overwrites another's file; a
  // failed write stops the whole run through qFatal.
  QString fileOf(const QByteArray& bytes) {
    const QString path = _folder.filePath(QStringLiteral("%1.wav").arg(_count++));
    if (!write(path, bytes)) qFatal("cannot write %s", qPrintable(path));
    return path;
  }
  int _count = 0;

private slots:
  void readsTheSamplesOfA16kMonoWav_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<std::vector<float>>("expected");
    const std::vector<qint16> values{0, 16384, -32768, 32767};
    // Each sample is divided by 32768: 16384 gives 0.5, -32768 gives -1.0, and 32767 stays just
    // below 1.0.
    const std::vector<float> floats{0.0f, 0.5f, -1.0f, 32767.0f / 32768.0f};
    QTest::addRow("plain") << riff(fmt(1, 16000) + dataChunk(values)) << floats;
    // Unknown chunks around and between fmt and data must be stepped over by their size, including
    // the odd-length "abc" and "tail!".
    QTest::addRow("chunks before, between and after, one of odd length")
        << riff(chunk("LIST", "abc") + fmt(1, 16000) + chunk("fact", u32(4)) + dataChunk(values) +
                chunk("id3 ", "tail!"))
        << floats;
    // WAVE_FORMAT_EXTENSIBLE: size, valid bits, channel mask, then the PCM sub-format GUID.
    const QByteArray pcmGuid = QByteArray::fromHex("0100000000001000800000aa00389b71");
    // The fourth fmt argument is the format tag, here 0xFFFE, so only the PCM GUID in the
    // extension marks the samples as PCM.
    QTest::addRow("extensible PCM") << riff(fmt(1, 16000, 16, 0xFFFE, u16(22) + u16(16) + u32(4) + pcmGuid) +
                                            dataChunk(values))
                                    << floats;
    // The size field of 0xFFFFFFFF claims more than the file holds; the reader still returns the
    // four samples that are there.
    QTest::addRow("data size past the end (still being written)")
        << riff(fmt(1, 16000) + chunk("data", samples(values), 0xFFFFFFFF)) << floats;
    // The data holds 8 bytes of samples plus one stray byte; the four whole samples are kept and
    // the half sample is dropped.
    QTest::addRow("a last half sample is dropped")
        << riff(fmt(1, 16000) + chunk("data", samples(values) + "\x01")).chopped(1) << floats;
    // An empty data chunk reads as an empty vector, not as an error.
    QTest::addRow("no samples") << riff(fmt(1, 16000) + dataChunk({})) << std::vector<float>{};
  }
  void readsTheSamplesOfA16kMonoWav() {
    QFETCH(QByteArray, bytes);
    QFETCH(std::vector<float>, expected);
    QCOMPARE(readWhisperWav(fileOf(bytes)), expected);
  }

  void refusesAnythingElse_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");
    const QByteArray data = dataChunk({1, 2, 3});
    QTest::addRow("44.1 kHz") << riff(fmt(1, 44100) + data) << "not 16 kHz mono";
    QTest::addRow("stereo") << riff(fmt(2, 16000) + data) << "2 channels";
    QTest::addRow("8-bit") << riff(fmt(1, 16000, 8) + data) << "8 bits";
    QTest::addRow("float") << riff(fmt(1, 16000, 32, 3) + data) << "encoding 3";
    // Samples met before any fmt chunk are refused, so the format must come first in the file.
    QTest::addRow("data before format") << riff(data + fmt(1, 16000)) << "before its format";
    QTest::addRow("no data") << riff(fmt(1, 16000)) << "no audio data";
    QTest::addRow("no format") << riff(chunk("LIST", "abcd")) << "no format chunk";
    // This fmt chunk is only 4 bytes, tag and channel count, with no sample rate or bit depth
    // after them.
    QTest::addRow("format cut short") << riff(chunk("fmt ", u16(1) + u16(1))) << "cut short";
    QTest::addRow("not RIFF") << QByteArray("ID3\x03 some mp3 bytes here") << "not a WAV file";
    QTest::addRow("empty file") << QByteArray() << "not a WAV file";
  }
  void refusesAnythingElse() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    const QString path = fileOf(bytes);
    try {
      readWhisperWav(path);
      QFAIL("read without complaint");
    } catch (const WhisperWavError& error) {
      const QString message = QString::fromUtf8(error.what());
      // The reason is checked as part of the text, with the file's path at its start.
      QVERIFY2(message.startsWith(path) && message.contains(reason), qPrintable(message));
    }
  }

  void aMissingFileIsRefused() {
    // A path with no file behind it throws the same error type rather than returning no samples.
    QVERIFY_THROWS_EXCEPTION(WhisperWavError, readWhisperWav(_folder.filePath(QStringLiteral("gone.wav"))));
  }
};

QTEST_GUILESS_MAIN(WhisperWavTest)
#include "whisper_wav_test.moc"
