/*
 * Runs each conversion through the shared FfmpegRunner and turns any failure into a
 * CameraMediaException. An operation first reserves an output name with _freshFor, then builds its
 * arguments with FfmpegArguments and awaits _runFFmpeg. If the name cannot be made or the run
 * fails, _fail logs the Failure's context with the details and throws its sentence for the user.
 * videoLength and sampleRate probe instead of converting and turn errors into an empty result, so
 * editAudio can ask for a rate without a failure path of its own.
 */
#include "ffmpeg/media_conversion.h"

#include "base/debug_log.h"
#include "base/scratch_folder.h"
#include "ffmpeg/camera_media_exception.h"
#include "platform/ffmpeg_runner.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <cmath>

namespace {
// One counter for the whole process, so two names asked for within one millisecond differ
// even across MediaConversion objects. Touched from the interface thread only.
qint64 freshCounter = 0;
}  // namespace

// Each pair holds a short log context and the sentence shown to the user; the contexts keep the
// logs of the different operations apart.
const MediaConversion::Failure MediaConversion::kPreviewFailure{
    QStringLiteral("preview wav"), QStringLiteral("Could not open the recording to play.")};
const MediaConversion::Failure MediaConversion::kGraphFailure{QStringLiteral("sound edit"),
                                                              QStringLiteral("Could not change the sound.")};
const MediaConversion::Failure MediaConversion::kEditFailure{QStringLiteral("edit audio"),
                                                             QStringLiteral("Could not change the recording.")};
const MediaConversion::Failure MediaConversion::kShrinkFailure{QStringLiteral("shrink audio"),
                                                               QStringLiteral("Could not make the smaller copy.")};

MediaConversion::MediaConversion(FfmpegRunner& runner) : _runner(runner) {}

MediaConversion::MediaConversion(FfmpegRunner& runner, QString scratchFolder)
    : _runner(runner), _scratchFolder(std::move(scratchFolder)) {}

MediaConversion& MediaConversion::instance() {
  // Made on the first call and never deleted, so the returned reference stays valid until the
  // process ends.
  static auto* conversion = new MediaConversion(FfmpegRunner::instance());
  return *conversion;
}

QString MediaConversion::fresh(const QString& extension) const {
  // A folder given to the second constructor wins; otherwise the name goes in the "camera"
  // subfolder of the shared scratch folder.
  const QString folder = _scratchFolder ? *_scratchFolder : ScratchFolder::path() + QStringLiteral("/camera");
  QDir().mkpath(folder);  // a folder that cannot be made fails the run that writes there
  // The counter can be incremented from this const method because it lives outside the object.
  return folder + QLatin1Char('/') + QString::number(QDateTime::currentMSecsSinceEpoch()) + QLatin1Char('-') +
         QString::number(freshCounter++) + QLatin1Char('.') + extension;
}

void MediaConversion::_fail(const Failure& failure, const QString& log) {
  debugLog(failure.context, log);
  throw CameraMediaException(failure.message);
}

// Turns any std::exception from fresh, such as a scratch folder that cannot be made, into the
// operation's own failure. _fail never returns, so the function cannot end without a value.
QString MediaConversion::_freshFor(const QString& extension, const Failure& failure) const {
  try {
    return fresh(extension);
  } catch (const std::exception& error) {
    _fail(failure, QString::fromUtf8(error.what()));
  }
}

QCoro::Task<> MediaConversion::_runFFmpeg(QStringList arguments, Failure failure, QString partialOutput) {
  const FfmpegRun run = co_await _runner.run(std::move(arguments));
  if (run.succeeded()) co_return;
  // Only shrinkAudio passes its output here, so only its failed runs delete a file.
  if (!partialOutput.isEmpty()) QFile::remove(partialOutput);
  _fail(failure, run.log);
}

QCoro::Task<QString> MediaConversion::audioPreviewWav(QString path) {
  // The name is reserved before the run, so a folder that cannot be made fails with the preview's
  // sentence and not with a bare exception.
  const QString output = _freshFor(QStringLiteral("wav"), kPreviewFailure);
  co_await _runFFmpeg(FfmpegArguments::audioPreviewWav(path, output), kPreviewFailure);
  co_return output;
}

QCoro::Task<> MediaConversion::runAudioGraph(QStringList inputs, QString graph, QString outputPath) {
  // The caller picks outputPath, so no scratch name is reserved here.
  co_await _runFFmpeg(FfmpegArguments::runAudioGraph(inputs, graph, outputPath), kGraphFailure);
}

QCoro::Task<QString> MediaConversion::editAudio(QString path, std::chrono::milliseconds start,
                                                std::chrono::milliseconds end, EditOptions options) {
  QStringList filters;
  try {
    // Refused before anything runs: a speed of 0 would ask for an endless tempo chain.
    FfmpegArguments::checkEditOptions(options);
    std::optional<int> rate;
    // The rate is probed only when a pitch change resamples. A failed probe gives nothing, and
    // speedFilters then falls back to 44,100 Hz.
    if (FfmpegArguments::needsSampleRate(options)) rate = co_await sampleRate(path);
    filters = FfmpegArguments::editFilters(options, rate);
  } catch (const std::invalid_argument& error) {
    // Options that are not valid become the same CameraMediaException a failed run throws; the
    // reason goes to the log only.
    _fail(kEditFailure, QString::fromUtf8(error.what()));
  }
  // Reserved after the options are checked, so refused options never use up a scratch name.
  const QString output = _freshFor(QStringLiteral("m4a"), kEditFailure);
  co_await _runFFmpeg(FfmpegArguments::editAudio(path, start, end, filters, output), kEditFailure);
  co_return output;
}

QCoro::Task<QString> MediaConversion::shrinkAudio(QString path, int bitsPerSecond, std::optional<int> encodeAt) {
  const QString output = _freshFor(QStringLiteral("m4a"), kShrinkFailure);
  co_await _runFFmpeg(FfmpegArguments::shrinkAudio(path, bitsPerSecond, output, encodeAt), kShrinkFailure, output);
  co_return output;
}

QCoro::Task<std::optional<std::chrono::milliseconds>> MediaConversion::videoLength(QString path) {
  try {
    const MediaInfo info = co_await _runner.probe(path);
    bool parsed = false;
    const double seconds = info.duration.toDouble(&parsed);
    if (!parsed) co_return std::nullopt;
    // Example: a duration of "12.3456" seconds rounds to 12346 ms. A missing or non-numeric
    // duration gives nothing.
    co_return std::chrono::milliseconds(std::llround(seconds * 1000.0));
  } catch (const std::exception& error) {
    debugLog(QStringLiteral("video length"), error);
  }
  co_return std::nullopt;
}

QCoro::Task<std::optional<int>> MediaConversion::sampleRate(QString path) {
  try {
    const MediaInfo info = co_await _runner.probe(path);
    // Only the first audio stream decides. A rate there that cannot be read gives nothing instead
    // of trying later streams, and a file without audio also gives nothing.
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
