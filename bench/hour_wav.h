#pragma once

// One hour of 44,100 Hz 16-bit mono WAV for the editor's benchmarks: a tone whose loudness
// swells and fades, with a little noise, so that every filter has speech-like work to do.

#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <QtEndian>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

inline constexpr qint64 kRate = 44100;
inline constexpr qint64 kFrames = kRate * 3600;

inline bool writeHourWav(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  QByteArray header(44, '\0');
  char* h = header.data();
  const auto u32 = [](char* at, quint32 v) { qToLittleEndian(v, at); };
  const auto u16 = [](char* at, quint16 v) { qToLittleEndian(v, at); };
  std::memcpy(h, "RIFF", 4);
  u32(h + 4, quint32(36 + kFrames * 2));
  std::memcpy(h + 8, "WAVEfmt ", 8);
  u32(h + 16, 16);
  u16(h + 20, 1);
  u16(h + 22, 1);
  u32(h + 24, kRate);
  u32(h + 28, kRate * 2);
  u16(h + 32, 2);
  u16(h + 34, 16);
  std::memcpy(h + 36, "data", 4);
  u32(h + 40, quint32(kFrames * 2));
  if (file.write(header) != header.size()) return false;
  std::vector<qint16> block(kRate);
  quint32 noise = 1;
  for (qint64 second = 0; second < 3600; ++second) {
    for (qint64 i = 0; i < kRate; ++i) {
      noise = noise * 1664525u + 1013904223u;
      const double t = double(second * kRate + i) / kRate;
      const double level = 0.5 + 0.45 * std::sin(t * 0.7);
      block[i] = qint16(level * 20000 * std::sin(t * 2 * M_PI * 220) + int(noise >> 24) - 128);
    }
    if (file.write(reinterpret_cast<const char*>(block.data()), qint64(block.size() * 2)) != qint64(block.size() * 2)) {
      return false;
    }
  }
  return true;
}

// Writes the hour as "hour.wav" into folder, saying where, and puts it on the disk so that its
// writing-back falls into no timed run. Its path, or empty when it could not be written.
inline QString hourWavIn(const QTemporaryDir& folder) {
  const QString path = folder.filePath(QStringLiteral("hour.wav"));
  std::printf("writing one hour of 44,100 Hz mono into %s\n", qPrintable(folder.path()));
  if (!writeHourWav(path)) {
    std::fprintf(stderr, "could not write the test file\n");
    return {};
  }
  ::sync();
  return path;
}
