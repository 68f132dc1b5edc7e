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
  // `scratchFolder` receives the outputs of _fresh; it is made on each use.
  MediaConversion(FfmpegRunner& runner, QString scratchFolder);

  // The temporary folder's "camera" folder and the process-wide runner.
  static MediaConversion& instance();

  // Any recording as the editor's working format: 16-bit PCM WAV at 44,100 Hz.
  QCoro::Task<QString> audioPreviewWav(QString path);
  // Runs a soundGraph over `inputs` (the current sound, then the second sound if any).
  QCoro::Task<> runAudioGraph(QStringList inputs, QString graph, QString outputPath);
  // Renders start … end of a working file into the final AAC form.
  QCoro::Task<QString> editAudio(QString path, std::chrono::milliseconds start, std::chrono::milliseconds end,
                                 EditOptions options = {});
  // A smaller AAC copy; mono below 96,000 bit/s.
  QCoro::Task<QString> shrinkAudio(QString path, int bitsPerSecond);
  // Never fail: a file that cannot be probed gives nothing and a debug log line.
  QCoro::Task<std::optional<std::chrono::milliseconds>> videoLength(QString path);
  QCoro::Task<std::optional<int>> _sampleRate(QString path);

  // A new output path: the scratch folder, "/", the epoch milliseconds, "-", a counter
  // shared by the whole process, "." and the extension.
  QString _fresh(const QString& extension) const;

private:
  // Runs ffmpeg; on failure logs "<context>: <log>", deletes `partialOutput` when given,
  // and throws CameraMediaException(message).
  QCoro::Task<> _runFFmpeg(QStringList arguments, QString context, QString message, QString partialOutput = {});

  FfmpegRunner& _runner;
  QString _scratchFolder;
};
