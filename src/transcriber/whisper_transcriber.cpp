#include "transcriber/whisper_transcriber.h"

#include "base/atomic_write.h"
#include "base/debug_log.h"
#include "base/file_error.h"
#include "base/on_worker.h"
#include "base/state_error.h"
#include "platform/child_process.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPromise>
#include <QRegularExpression>

#include <qcoro/qcorofuture.h>

#include <exception>

namespace {
struct ModelAsset {
  TranscriptionModel model;
  const char* name;
  const char* assetKey;
};
constexpr ModelAsset kModelAssets[] = {
    {TranscriptionModel::base, "base", "packages/kelvo_transcriber/assets/whisper/ggml-base-q5_1.bin"},
};

const ModelAsset& assetOf(TranscriptionModel model) {
  for (const ModelAsset& row : kModelAssets) {
    if (row.model == model) return row;
  }
  throw std::logic_error("unknown transcription model");
}
}  // namespace

QString modelName(TranscriptionModel model) { return QString::fromLatin1(assetOf(model).name); }
QString modelAssetKey(TranscriptionModel model) { return QString::fromLatin1(assetOf(model).assetKey); }

WhisperTranscriber::WhisperTranscriber(EngineFactory engineFactory, TranscriptionSettings& settings,
                                       const AssetBundle& assets)
    : _engineFactory(std::move(engineFactory)), _settings(settings), _assets(assets) {}

WhisperTranscriber& WhisperTranscriber::instance() {
  static auto* transcriber = new WhisperTranscriber();
  return *transcriber;
}

TranscriptionEngine& WhisperTranscriber::engine() {
  if (!_engine) _engine = _engineFactory();
  return *_engine;
}

void WhisperTranscriber::closeEngine() { _engine.reset(); }

// --- the model ---

QCoro::Task<> WhisperTranscriber::ensureDefaultModel() {
  try {
    co_await _settings.load();
    // The model is always among the assets, so this runs whatever the automatic-install
    // setting says.
    if (!isInstalling(TranscriptionModel::base) && !isInstalled(TranscriptionModel::base)) {
      debugLog(QStringLiteral("whisper"), QStringLiteral("downloading the base model"));
      co_await installModel(TranscriptionModel::base);
    }
  } catch (const std::exception& error) {
    debugLog(QStringLiteral("whisper auto-download"), error);
  }
}

QCoro::Task<> WhisperTranscriber::installModel(TranscriptionModel model, InstallProgress onProgress) {
  if (onProgress) _installListeners[model].append(std::move(onProgress));
  const auto running = _installs.find(model);
  const QFuture<void> install = running != _installs.end() ? running->second : _startInstall(model);
  // Rethrows the copy's failure to every caller.
  co_await install;
}

QFuture<void> WhisperTranscriber::_startInstall(TranscriptionModel model) {
  auto promise = std::make_shared<QPromise<void>>();
  promise->start();
  const QFuture<void> install = promise->future();
  _installs[model] = install;
  auto run = [](WhisperTranscriber* self, TranscriptionModel model,
                std::shared_ptr<QPromise<void>> promise) -> QCoro::Task<> {
    try {
      co_await self->_download();
    } catch (...) {
      promise->setException(std::current_exception());
    }
    self->_installs.erase(model);
    self->_installListeners.erase(model);
    promise->finish();
  };
  run(this, model, promise);
  return install;
}

QCoro::Task<> WhisperTranscriber::_download() {
  const QString path = _pathOf();
  co_await _copyOut(modelAssetKey(TranscriptionModel::base), path);
}

QCoro::Task<> WhisperTranscriber::_copyOut(QString assetKey, QString path) {
  if (QFile::exists(path)) co_return;
  const QString folder = QFileInfo(path).absolutePath();
  if (!QDir().mkpath(folder)) throw FileError(QStringLiteral("Could not make the folder %1").arg(folder));
  const QByteArray bytes = co_await _assets.load(assetKey);
  // Written whole as ".part" and renamed, so a half-copied model is never taken for an
  // installed one; on a worker, as the model is tens of megabytes.
  auto write = [path, bytes] { writeFileAtomically(path, bytes, path + QStringLiteral(".part")); };
  co_await onWorker(write);
}

QString WhisperTranscriber::_pathOf() { return _pathOf(TranscriptionModel::base); }

QString WhisperTranscriber::_pathOf(TranscriptionModel model) { return engine().modelPath(modelName(model)); }

bool WhisperTranscriber::isInstalled(TranscriptionModel model) {
  try {
    return QFileInfo::exists(_pathOf(model));
  } catch (const std::exception& error) {
    debugLog(QStringLiteral("whisper model"), error);
    return false;
  }
}

bool WhisperTranscriber::isInstalling(TranscriptionModel model) const { return _installs.count(model) > 0; }

// --- whether it can run ---

QCoro::Task<std::optional<QString>> WhisperTranscriber::problem() {
  co_await _settings.load();
  if (!isInstalled(TranscriptionModel::base)) co_return kNoModelText;
  // Named: g++ 12 mishandles a co_await inside a condition.
  const bool damaged = co_await _setAsideIfDamaged(TranscriptionModel::base);
  if (damaged) co_return kDamagedModelText;
  if (!ffmpegOnPath()) co_return ffmpegMissingText();
  co_return std::nullopt;
}

QCoro::Task<bool> WhisperTranscriber::_setAsideIfDamaged(TranscriptionModel model) {
  const bool whole = co_await engine().modelIsWhole(modelName(model));
  if (whole) co_return false;
  const QString path = _pathOf(model);
  const auto setAside = [path] {
    const QString aside = path + QStringLiteral(".damaged");
    QFile::remove(aside);
    if (!QFile::rename(path, aside)) {
      debugLog(QStringLiteral("whisper model"), QStringLiteral("could not set aside the damaged model ") + path);
      return;
    }
    debugLog(QStringLiteral("whisper model"), path + QStringLiteral(" is damaged or incomplete; set aside as ") + aside);
  };
  co_await onWorker(setAside);
  co_return true;
}

bool WhisperTranscriber::ffmpegOnPath() {
  // Looked up on the PATH directly: running a lookup program through a shell would only
  // add a way for the PATH to run something else.
  return ChildProcess::find(QStringLiteral("ffmpeg")).has_value();
}

QString WhisperTranscriber::ffmpegMissingText() {
  return QStringLiteral(
      "ffmpeg was not found on PATH. Install FFmpeg (https://ffmpeg.org), put its bin folder on PATH and "
      "start the app again: it turns the recordings into the WAV the transcriber reads.");
}

// --- reading ---

QCoro::Task<QString> WhisperTranscriber::transcribe(QString path, PercentCallback onProgress) {
  std::function<QCoro::Task<QString>(QString)> read = [this, onProgress](QString audio) {
    return _readText(std::move(audio), onProgress);
  };
  const QString text = co_await _reading(std::move(path), std::move(read));
  co_return tidy(text);
}

QCoro::Task<QList<TimedWords>> WhisperTranscriber::transcribeTimed(QString path, PercentCallback onProgress) {
  std::function<QCoro::Task<QList<TimedWords>>(QString)> read = [this, onProgress](QString audio) {
    return _readTimed(std::move(audio), onProgress);
  };
  co_return co_await _reading(std::move(path), std::move(read));
}

QCoro::Task<QString> WhisperTranscriber::_readText(QString audioPath, PercentCallback onProgress) {
  const QString language = _settings.language();
  co_return co_await engine().transcribe(std::move(audioPath), language, modelName(TranscriptionModel::base),
                                         std::move(onProgress));
}

QCoro::Task<QList<TimedWords>> WhisperTranscriber::_readTimed(QString audioPath, PercentCallback onProgress) {
  const QString language = _settings.language();
  co_return co_await engine().transcribeTimed(std::move(audioPath), language,
                                              modelName(TranscriptionModel::base), std::move(onProgress));
}

template <typename T>
QCoro::Task<T> WhisperTranscriber::_reading(QString path, std::function<QCoro::Task<T>(QString)> read) {
  if (const std::optional<QString> reason = co_await problem()) throw StateError(*reason);
  // The engine makes its converted copy in the scratch folder and removes it itself: nothing
  // appears beside the recording, and a file there ("talk.m4a.wav") is a recording of its own.
  co_return co_await read(path);
}

QString WhisperTranscriber::tidy(const QString& text) {
  static const QRegularExpression tag(QStringLiteral("\\[[^\\]]*\\]"),
                                      QRegularExpression::UseUnicodePropertiesOption);
  static const QRegularExpression space(QStringLiteral("\\s+"), QRegularExpression::UseUnicodePropertiesOption);
  static const QRegularExpression letter(QStringLiteral("\\p{L}"), QRegularExpression::UseUnicodePropertiesOption);
  QString tidied = text;
  tidied.replace(tag, QStringLiteral(" "));
  tidied.replace(space, QStringLiteral(" "));
  tidied = tidied.trimmed();
  return tidied.contains(letter) ? tidied : QString();
}

QCoro::Task<> KelvoTranscriber::ensureModel() { return WhisperTranscriber::instance().ensureDefaultModel(); }
