/*
 * Writes the FFmpeg filter texts of effect steps: parameterised ones for shelves, gain and fades,
 * and a fixed table of named effects looked up by their label. Numbers go through QString::number
 * with the 'f' format, which writes a point whatever the locale, and times go through
 * FfmpegArguments::seconds.
 */
#include "audio_editor/sound_effects.h"

#include "ffmpeg/ffmpeg_arguments.h"

#include <QStringList>

#include <chrono>

namespace SoundEffects {

namespace {
// Fixed decimals: decimals(6, 1) gives "6.0".
QString decimals(double value, int places) { return QString::number(value, 'f', places); }
}  // namespace

QString equalizer(double bassDb, double trebleDb) {
  QStringList filters;
  // A shelf is written only when it is not 0; bass 3 with treble 0 gives "bass=g=3.0", and both 0
  // give an empty text.
  if (bassDb != 0.0) filters << QStringLiteral("bass=g=") + decimals(bassDb, 1);
  if (trebleDb != 0.0) filters << QStringLiteral("treble=g=") + decimals(trebleDb, 1);
  return filters.join(QLatin1Char(','));
}

// Example: gain(-6) gives "volume=-6.0dB".
QString gain(double db) { return QStringLiteral("volume=") + decimals(db, 1) + QStringLiteral("dB"); }

// st=0 holds because the graph resets each part's timestamps to start at 0.
QString fadeIn(qint64 ms) { return QStringLiteral("afade=t=in:st=0:d=") + seconds(ms); }

QString fadeOut(qint64 ms) { return QStringLiteral("afade=t=out:st=0:d=") + seconds(ms); }

QString seconds(qint64 ms) { return FfmpegArguments::seconds(std::chrono::milliseconds(ms)); }

const QList<FixedEffect>& fixedEffects() {
  // Built once on the first call; the list order is the order the tools are offered, and names are
  // matched exactly by fixedFilter.
  static const QList<FixedEffect> effects{
      {QStringLiteral("Normalize"), QStringLiteral("loudnorm=I=-16:TP=-1.5:LRA=11,aresample=44100")},
      {QStringLiteral("Even out loudness"),
       QStringLiteral("acompressor=threshold=0.1:ratio=4:attack=5:release=200:makeup=2")},
      {QStringLiteral("Reduce noise"), QStringLiteral("afftdn=nr=12:nf=-40")},
      {QStringLiteral("Reduce noise (strong)"), QStringLiteral("afftdn=nr=24:nf=-30")},
      {QStringLiteral("Remove rumble"), QStringLiteral("highpass=f=80")},
      {QStringLiteral("Remove hiss"), QStringLiteral("lowpass=f=7000")},
      {QStringLiteral("Clearer voice"), QStringLiteral("highpass=f=100,equalizer=f=3000:t=q:w=1:g=4")},
      {QStringLiteral("Echo"), QStringLiteral("aecho=0.8:0.85:250:0.35")},
      {QStringLiteral("Room"), QStringLiteral("aecho=0.8:0.9:40|70|110:0.3|0.25|0.2")},
      {QStringLiteral("Reverse"), QStringLiteral("areverse")},
      {QStringLiteral("Remove pauses"),
       QStringLiteral("silenceremove=start_periods=1:start_threshold=-45dB:stop_periods=-1:"
                      "stop_duration=0.5:stop_threshold=-45dB")},
  };
  return effects;
}

QString fixedFilter(const QString& name) {
  // The first matching name wins; an unknown name gives an empty QString, which partStatement
  // treats as no filter.
  for (const FixedEffect& effect : fixedEffects()) {
    if (effect.name == name) return effect.filter;
  }
  return {};
}

}  // namespace SoundEffects
