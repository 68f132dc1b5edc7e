#pragma once

#include <QByteArray>
#include <QFile>
#include <QtEndian>

#include <optional>
#include <vector>

// Hand-made WAV files, for headers that lie, chunks in odd orders and cut-off endings.
namespace WavBytes {

inline QByteArray u16(quint16 value) {
  QByteArray bytes(2, '\0');
  qToLittleEndian(value, bytes.data());
  return bytes;
}

inline QByteArray u32(quint32 value) {
  QByteArray bytes(4, '\0');
  qToLittleEndian(value, bytes.data());
  return bytes;
}

// A chunk with its pad byte when odd; `declaredSize` makes a header that lies.
inline QByteArray chunk(const char* id, const QByteArray& body, std::optional<quint32> declaredSize = {}) {
  QByteArray bytes = QByteArray(id, 4) + u32(declaredSize.value_or(quint32(body.size()))) + body;
  if (body.size() % 2) bytes += '\0';
  return bytes;
}

// A format chunk; `extra` follows the 16 common bytes (the extensible header's tail).
inline QByteArray fmt(quint16 channels, quint32 sampleRate, quint16 bits = 16, quint16 tag = 1,
                      const QByteArray& extra = {}) {
  const quint16 align = quint16(channels * bits / 8);
  return chunk("fmt ",
               u16(tag) + u16(channels) + u32(sampleRate) + u32(sampleRate * align) + u16(align) + u16(bits) + extra);
}

inline QByteArray samples(const std::vector<qint16>& values) {
  QByteArray bytes;
  for (qint16 value : values) bytes += u16(quint16(value));
  return bytes;
}

inline QByteArray dataChunk(const std::vector<qint16>& values) { return chunk("data", samples(values)); }

inline QByteArray riff(const QByteArray& chunks) { return "RIFF" + u32(quint32(4 + chunks.size())) + "WAVE" + chunks; }

inline bool write(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

}  // namespace WavBytes
