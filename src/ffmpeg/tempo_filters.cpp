/*
 * Writes and reads back atempo chains: speed splits a factor into steps that atempo accepts, and
 * factorOf multiplies a chain's steps back together. checkFactor guards speed and the callers in
 * ffmpeg_arguments.
 */
#include "ffmpeg/tempo_filters.h"

#include <QStringList>

#include <cmath>
#include <stdexcept>
#include <string>

namespace TempoFilters {

void checkFactor(double factor, const char* what) {
  if (std::isfinite(factor) && factor > 0) return;
  throw std::invalid_argument(std::string(what) + " must be a finite number above 0, not " +
                              QString::number(factor).toStdString());
}

QString speed(double factor) {
  checkFactor(factor, "a speed");
  QStringList filters;
  // Example: 5 gives atempo=2.0, atempo=2.0, then 1.25 as atempo=1.2500; 0.2 gives two atempo=0.5
  // steps and then atempo=0.8000.
  while (factor > 2.0) {
    filters << QStringLiteral("atempo=2.0");
    factor /= 2.0;
  }
  while (factor < 0.5) {
    filters << QStringLiteral("atempo=0.5");
    factor *= 2.0;
  }
  filters << QStringLiteral("atempo=") + QString::number(factor, 'f', 4);
  return filters.join(QLatin1Char(','));
}

std::optional<double> factorOf(const QString& chain) {
  static const QString kTempo = QStringLiteral("atempo=");
  double factor = 1.0;
  for (const QString& filter : chain.split(QLatin1Char(','))) {
    // A single step that is not atempo, or is malformed, refuses the whole chain.
    if (!filter.startsWith(kTempo)) return std::nullopt;
    bool number = false;
    const double each = filter.mid(kTempo.size()).toDouble(&number);
    if (!number || !std::isfinite(each) || each <= 0) return std::nullopt;
    factor *= each;
  }
  return factor;
}

}  // namespace TempoFilters
