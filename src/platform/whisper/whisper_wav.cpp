/*
 * Turns a 16 kHz mono 16-bit PCM WAV into the floats whisper takes. seekToSamples opens the file,
 * checks the RIFF/WAVE header and walks the chunks, reading the format with formatOf and checking
 * it with check once the data chunk is reached. readWhisperWav then reads that many bytes and
 * converts them with samplesOf, while isWhisperWav stops after the walk and turns any refusal into
 * false. Every refusal throws WhisperWavError with the path in front.
 */
#include "platform/whisper/whisper_wav.h"

#include <QFile>
#include <QtEndian>

#include <algorithm>
#include <optional>

namespace {

constexpr quint16 kPcm = 1;
constexpr quint16 kExtensible = 0xFFFE;

struct WavFormat {
  quint16 encoding = 0;
  quint16 channels = 0;
  quint32 sampleRate = 0;
  quint16 bits = 0;
};

[[noreturn]] void refuse(const QString& path, const QString& why) {
  throw WhisperWavError((path + QStringLiteral(": ") + why).toStdString());
}

template <typename T>
T little(const QByteArray& bytes, qsizetype at) {
  return qFromLittleEndian<T>(bytes.constData() + at);
}

// The fields sit at fixed offsets: encoding at 0, channels at 2, rate at 4 and bits at 14; bytes 8
// to 13 are not read.
WavFormat formatOf(const QByteArray& body, const QString& path) {
  if (body.size() < 16) refuse(path, QStringLiteral("the format chunk is cut short"));
  WavFormat format;
  format.encoding = little<quint16>(body, 0);
  format.channels = little<quint16>(body, 2);
  format.sampleRate = little<quint32>(body, 4);
  format.bits = little<quint16>(body, 14);
  // WAVE_FORMAT_EXTENSIBLE names the real encoding in the first two bytes of its GUID.
  if (format.encoding == kExtensible && body.size() >= 26) format.encoding = little<quint16>(body, 24);
  return format;
}

void check(const WavFormat& format, const QString& path) {
  if (format.encoding != kPcm || format.channels != 1 || format.sampleRate != 16000 || format.bits != 16) {
    refuse(path, QStringLiteral("not 16 kHz mono 16-bit PCM (encoding %1, %2 channels, %3 Hz, %4 bits)")
                     .arg(format.encoding)
                     .arg(format.channels)
                     .arg(format.sampleRate)
                     .arg(format.bits));
  }
}

std::vector<float> samplesOf(const QByteArray& data) {
  // Two bytes per sample, so an odd last byte is dropped by the integer division.
  std::vector<float> samples(static_cast<size_t>(data.size() / 2));
  for (size_t i = 0; i < samples.size(); ++i) {
    // Dividing by 32768 maps -32768 to -1.0 and 32767 to about 0.99997, hence [-1, 1).
    samples[i] = static_cast<float>(little<qint16>(data, static_cast<qsizetype>(2 * i))) / 32768.0f;
  }
  return samples;
}

}  // namespace

namespace {
// Walks the chunks to the audio, checking the format on the way. Leaves the file at the
// first byte of the samples and gives how many bytes of them the file holds.
qint64 seekToSamples(QFile& file, const QString& path) {
  if (!file.open(QIODevice::ReadOnly)) refuse(path, file.errorString());
  const QByteArray riff = file.read(12);
  if (riff.size() < 12 || !riff.startsWith("RIFF") || riff.mid(8, 4) != "WAVE") {
    refuse(path, QStringLiteral("not a WAV file"));
  }
  std::optional<WavFormat> format;
  for (;;) {
    const QByteArray header = file.read(8);
    if (header.size() < 8) break;
    const QByteArray id = header.left(4);
    // Read as unsigned and widened to qint64, so a size is never negative.
    const qint64 size = little<quint32>(header, 4);
    const qint64 body = file.pos();
    if (id == "fmt ") {
      // At most 64 bytes are read; the seek below still steps by the declared size.
      format = formatOf(file.read(std::min<qint64>(size, 64)), path);
    } else if (id == "data") {
      if (!format) refuse(path, QStringLiteral("the audio comes before its format"));
      check(*format, path);
      // A data chunk declaring 1000 bytes with 600 left in the file gives 600.
      return std::min(size, file.size() - body);
    }
    // Chunks are padded to an even length.
    if (!file.seek(body + size + (size & 1))) break;
  }
  refuse(path, format ? QStringLiteral("no audio data") : QStringLiteral("no format chunk"));
}
}  // namespace

std::vector<float> readWhisperWav(const QString& path) {
  QFile file(path);
  const qint64 length = seekToSamples(file, path);
  // An odd count such as 601 becomes 600, so only whole samples are read.
  return samplesOf(file.read(length - length % 2));
}

bool isWhisperWav(const QString& path) {
  try {
    QFile file(path);
    seekToSamples(file, path);
    return true;
  } catch (const WhisperWavError&) {
    return false;
  }
}
