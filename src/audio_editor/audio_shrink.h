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
  QCoro::Task<std::optional<ShrinkMeasure>> _measure(QString path);
  // A new copy at that rate, or `path` itself when a copy would not save a tenth. A failed
  // run throws CameraMediaException ("Could not make the smaller copy.").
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
  static QString _soundsLike(int bitsPerSecond);
  static ShrinkSizeRange sizeRange(int fileRate, double seconds);

 private:
  MediaConversion& _conversion;
};
