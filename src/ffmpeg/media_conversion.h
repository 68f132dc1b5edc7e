#pragma once

#include "ffmpeg/ffmpeg_arguments.h"

#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <optional>

class FfmpegRunner;

// Every ffmpeg conversion of the program. Outputs are new, uniquely named files (never the
// input), owned by the caller from then on. A failed run throws CameraMediaException with
// the sentence the user sees and logs ffmpeg's complete log under a short context.
class MediaConversion {
public:
  // Outputs go to "camera" in the program's scratch folder, made on each use.
  explicit MediaConversion(FfmpegRunner& runner);
  // Outputs go to `scratchFolder`, made on each use.
  MediaConversion(FfmpegRunner& runner, QString scratchFolder);

  // The editor's runner and the scratch folder's "camera".
  static MediaConversion& instance();

  // Any recording as the editor's working format: 16-bit PCM WAV at 44,100 Hz.
  QCoro::Task<QString> audioPreviewWav(QString path);
  // Runs a soundGraph over `inputs` (the current sound, then the second sound if any).
  QCoro::Task<> runAudioGraph(QStringList inputs, QString graph, QString outputPath);
  // Renders start … end of a working file into the final AAC form. A speed or volume that is
  // not a finite number, or a speed not above 0, fails at once like a failed run.
  QCoro::Task<QString> editAudio(QString path, std::chrono::milliseconds start, std::chrono::milliseconds end,
                                 EditOptions options = {});
  // A smaller AAC copy; mono below 96,000 bit/s. The encoder is asked for `encodeAt` when given
  // (its own rate control overshoots low rates), else for bitsPerSecond.
  QCoro::Task<QString> shrinkAudio(QString path, int bitsPerSecond, std::optional<int> encodeAt = std::nullopt);
  // Never fail: a file that cannot be probed gives nothing and a debug log line.
  QCoro::Task<std::optional<std::chrono::milliseconds>> videoLength(QString path);
  QCoro::Task<std::optional<int>> sampleRate(QString path);

  // A new output path: the scratch folder, "/", the epoch milliseconds, "-", a counter
  // shared by the whole process, "." and the extension. Throws FileError when the program's
  // scratch folder cannot be made.
  QString fresh(const QString& extension) const;

private:
  // What an operation logs and says when it fails.
  struct Failure {
    QString context;
    QString message;
  };
  static const Failure kPreviewFailure, kGraphFailure, kEditFailure, kShrinkFailure;

  // Logs "<context>: <log>" and throws CameraMediaException with the failure's message.
  [[noreturn]] static void _fail(const Failure& failure, const QString& log);
  // fresh, failing as the operation does.
  QString _freshFor(const QString& extension, const Failure& failure) const;
  // Runs ffmpeg; a failed run deletes `partialOutput` when given, then fails as above with
  // ffmpeg's whole log.
  QCoro::Task<> _runFFmpeg(QStringList arguments, Failure failure, QString partialOutput = {});

  FfmpegRunner& _runner;
  std::optional<QString> _scratchFolder;
};
