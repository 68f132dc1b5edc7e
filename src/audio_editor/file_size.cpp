#include "audio_editor/file_size.h"

#include <cmath>

QString fileSize(qint64 bytes) {
  constexpr qint64 kKilo = 1024;
  constexpr qint64 kMega = kKilo * 1024;
  constexpr qint64 kGiga = kMega * 1024;
  if (bytes < 1) return {};
  if (bytes < kKilo) return QString::number(bytes) + QStringLiteral(" B");
  // Rounded, so the top of a range may read 1024 KB rather than jump to 1.0 MB.
  if (bytes < kMega) return QString::number(std::llround(double(bytes) / kKilo)) + QStringLiteral(" KB");
  if (bytes < kGiga) return QString::number(double(bytes) / kMega, 'f', 1) + QStringLiteral(" MB");
  if (bytes % kGiga == 0) return QString::number(bytes / kGiga) + QStringLiteral(" GB");
  return QString::number(double(bytes) / kGiga, 'f', 1) + QStringLiteral(" GB");
}
