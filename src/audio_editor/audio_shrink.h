#pragma once

#include "media/audio_save_quality.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class FfmpegRunner;
class MediaConversion;

// What a recording weighs for its length.
struct ShrinkMeasure {
  int bitsPerSecond = 0;  // size × 8 / length, rounded
  qint64 bytes = 0;
  double seconds = 0;
};

// The sizes the "Choose the size" slider runs between, in bytes.
struct ShrinkSizeRange {
  qint64 smallest = 0;  // the size at the smallest step's rate
  qint64 largest = 0;   // the size at 0.9 × the file's rate, held within the steps' rates
};

// Smaller copies of a recording: AAC at a lower bit rate, made only when they save at least
// a tenth of the size. The recording itself is never changed. The rules the questions
// follow are here too, as functions of the measurement.
class AudioShrink {
 public:
  // Runs ffmpeg through `conversion`.
  explicit AudioShrink(MediaConversion& conversion);
  // Saving's own runner, so that the editor's Cancel never ends a copy being saved.
  static AudioShrink& instance();

  // Absent when the file cannot be read or measured; never fails.
  QCoro::Task<std::optional<ShrinkMeasure>> measure(QString path);
  // A new copy at that rate, or `path` itself when a copy would not save a tenth. The copy
  // weighs about what the rate promised for the recording's length: one that comes out more
  // than kMissed over is made once more, asked for less. A failed run throws
  // CameraMediaException ("Could not make the smaller copy.").
  QCoro::Task<QString> atQuality(QString path, int bitsPerSecond);

  // The copy's file name: the extension (from the last "." not at the start) becomes ".m4a".
  static QString copyName(const QString& name);
  // size × 8 / seconds, rounded.
  static int rateOf(double bytes, double seconds);
  // Whether a copy at `bitsPerSecond` saves at least a tenth of a file of `fileRate`.
  static bool savesEnough(int bitsPerSecond, int fileRate);
  // The steps worth offering for a file of that rate, smallest first.
  static QList<AudioSaveStep> offeredSteps(int fileRate);
  // "Speech only, the smallest, 12 kb/s · about 88 KB" for a minute.
  static QString stepSubtitle(const AudioSaveStep& step, double seconds);
  // The lower-case description of the best step not above the rate (the first step below all).
  static QString soundsLike(int bitsPerSecond);
  static ShrinkSizeRange sizeRange(int fileRate, double seconds);

  // What a copy at that rate is promised to weigh: rate / 8 × seconds, rounded.
  static qint64 promisedBytes(int bitsPerSecond, double seconds);
  // FFmpeg's AAC encoder overshoots low rates, by up to half on clean speech with silences:
  // it is first asked for kFirstAsk of the rate; a copy over kMissed of its promise is made
  // again, asked for what would have landed it at kAim of the promise.
  static constexpr double kFirstAsk = 0.85;
  static constexpr double kMissed = 1.05;
  static constexpr double kAim = 0.92;
  static int firstAsk(int bitsPerSecond);
  static bool missed(qint64 bytes, qint64 promised);
  static int nextAsk(int asked, qint64 bytes, qint64 promised);

 private:
  MediaConversion& _conversion;
};
