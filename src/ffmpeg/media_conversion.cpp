#include "ffmpeg/media_conversion.h"

#include "base/debug_log.h"
#include "ffmpeg/camera_media_exception.h"
#include "platform/ffmpeg_runner.h"
#include "platform/standard_folders.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <cmath>

namespace {
// One counter for the whole process, so two names asked for within one millisecond differ
// even across MediaConversion objects. Touched from the interface thread only.
qint64 freshCounter = 0;
}  // namespace

MediaConversion::MediaConversion(FfmpegRunner& runner, QString scratchFolder)
    : _runner(runner), _scratchFolder(std::move(scratchFolder)) {}

MediaConversion& MediaConversion::instance() {
  static auto* conversion = new MediaConversion(FfmpegRunner::instance(),
                                                StandardFolders::instance().temporary() + QStringLiteral("/camera"));
  return *conversion;
}

QString MediaConversion::_fresh(const QString& extension) const {
  QDir().mkpath(_scratchFolder);  // a folder that cannot be made fails the run that writes there
  return _scratchFolder + QLatin1Char('/') + QString::number(QDateTime::currentMSecsSinceEpoch()) + QLatin1Char('-') +
         QString::number(freshCounter++) + QLatin1Char('.') + extension;
}

QCoro::Task<> MediaConversion::_runFFmpeg(QStringList arguments, QString context, QString message,
                                          QString partialOutput) {
  const FfmpegRun run = co_await _runner.run(std::move(arguments));
  if (run.succeeded()) co_return;
  debugLog(context, run.log);
  if (!partialOutput.isEmpty()) QFile::remove(partialOutput);
  throw CameraMediaException(message);
}

QCoro::Task<QString> MediaConversion::audioPreviewWav(QString path) {
  const QString output = _fresh(QStringLiteral("wav"));
  co_await _runFFmpeg(FfmpegArguments::audioPreviewWav(path, output), QStringLiteral("preview wav"),
                      QStringLiteral("Could not open the recording to play."));
  co_return output;
}

QCoro::Task<> MediaConversion::runAudioGraph(QStringList inputs, QString graph, QString outputPath) {
  co_await _runFFmpeg(FfmpegArguments::runAudioGraph(inputs, graph, outputPath), QStringLiteral("sound edit"),
                      QStringLiteral("Could not change the sound."));
}

QCoro::Task<QString> MediaConversion::editAudio(QString path, std::chrono::milliseconds start,
                                                std::chrono::milliseconds end, EditOptions options) {
  const QString output = _fresh(QStringLiteral("m4a"));
  std::optional<int> sampleRate;
  if (FfmpegArguments::needsSampleRate(options)) sampleRate = co_await _sampleRate(path);
  const QStringList filters = FfmpegArguments::editFilters(options, sampleRate);
  co_await _runFFmpeg(FfmpegArguments::editAudio(path, start, end, filters, output), QStringLiteral("edit audio"),
                      QStringLiteral("Could not change the recording."));
  co_return output;
}

QCoro::Task<QString> MediaConversion::shrinkAudio(QString path, int bitsPerSecond) {
  const QString output = _fresh(QStringLiteral("m4a"));
  co_await _runFFmpeg(FfmpegArguments::shrinkAudio(path, bitsPerSecond, output), QStringLiteral("shrink audio"),
                      QStringLiteral("Could not make the smaller copy."), output);
  co_return output;
}

QCoro::Task<std::optional<std::chrono::milliseconds>> MediaConversion::videoLength(QString path) {
  try {
    const MediaInfo info = co_await _runner.probe(path);
    bool parsed = false;
    const double seconds = info.duration.toDouble(&parsed);
    if (!parsed) co_return std::nullopt;
    co_return std::chrono::milliseconds(std::llround(seconds * 1000.0));
  } catch (const std::exception& error) {
    debugLog(QStringLiteral("video length"), error);
  }
  co_return std::nullopt;
}

QCoro::Task<std::optional<int>> MediaConversion::_sampleRate(QString path) {
  try {
    const MediaInfo info = co_await _runner.probe(path);
    for (const StreamInfo& stream : info.streams) {
      if (stream.type != QStringLiteral("audio")) continue;
      bool parsed = false;
      const int rate = stream.sampleRate.toInt(&parsed);
      if (!parsed) co_return std::nullopt;
      co_return rate;
    }
  } catch (const std::exception& error) {
    debugLog(QStringLiteral("sample rate"), error);
  }
  co_return std::nullopt;
}
