/*
 * Manages speech models and runs transcription through an engine made on first use. Installs are
 * keyed by model name. installModel joins a running install's QFuture or starts one through
 * _startInstall. That coroutine copies the model out of the assets or downloads it, reports
 * progress to listeners through _tell, and clears the name's map entries before finishing its
 * promise. transcribe and transcribeTimed both pass through _reading, which asks problem() afresh
 * and throws any answer as a StateError. Only the plain text from transcribe is tidied.
 */
#include "transcriber/whisper_transcriber.h"

#include "base/atomic_write.h"
#include "base/debug_log.h"
#include "base/file_error.h"
#include "base/on_worker.h"
#include "base/state_error.h"
#include "platform/child_process.h"
#include "platform/media_module.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPromise>
#include <QRegularExpression>

#include <qcoro/qcorofuture.h>

#include <exception>

namespace {
const QString kBaseAssetKey = QStringLiteral("packages/kelvo_transcriber/assets/whisper/ggml-base-q5_1.bin");
const QString kCopyContext = QStringLiteral("whisper model copy");
}  // namespace

// Only the default model has an asset key, so any other name is downloaded.
std::optional<QString> modelAssetKey(const QString& modelName) {
  if (modelName == SpeechModels::kDefault) return kBaseAssetKey;
  return std::nullopt;
}

WhisperTranscriber::WhisperTranscriber(EngineFactory engineFactory, TranscriptionSettings& settings,
                                       const AssetBundle& assets, SpeechModels models)
    : _engineFactory(std::move(engineFactory)), _settings(settings), _assets(assets), _models(std::move(models)) {}

WhisperTranscriber::~WhisperTranscriber() = default;

// Made on the first call over the default engine, settings, assets and model table, and never
// deleted.
WhisperTranscriber& WhisperTranscriber::instance() {
  static auto* transcriber = new WhisperTranscriber();
  return *transcriber;
}

TranscriptionEngine& WhisperTranscriber::engine() {
  // After closeEngine resets _engine, the next call makes a new engine through the factory.
  if (!_engine) _engine = _engineFactory();
  return *_engine;
}

void WhisperTranscriber::closeEngine() { _engine.reset(); }

// --- the model ---

QCoro::Task<> WhisperTranscriber::ensureDefaultModel() {
  try {
    co_await _settings.load();
    const QString name = SpeechModels::kDefault;
    const std::optional<QString> key = modelAssetKey(name);
    // Start-up only ever copies what the program carries: a download waits for the user.
    if (key && !isInstalling(name) && !isInstalled(name) && QFileInfo::exists(_assets.pathOf(*key))) {
      debugLog(QStringLiteral("whisper"), QStringLiteral("copying the base model from the program's assets"));
      co_await installModel(name);
    }
  } catch (const std::exception& error) {
    debugLog(kCopyContext, error);
  }
}

QCoro::Task<> WhisperTranscriber::installModel(QString name, InstallListener onProgress) {
  // The listener is added before the install is joined or started, so it hears progress from an
  // install already running. Listeners are dropped when that install ends.
  if (onProgress) _installListeners[name].append(std::move(onProgress));
  const auto running = _installs.find(name);
  // For example, a second call for "base" while one runs finds its entry in _installs and awaits
  // the same future instead of copying twice.
  const QFuture<void> install = running != _installs.end() ? running->second : _startInstall(name);
  // Rethrows the install's failure to every caller.
  co_await install;
}

QFuture<void> WhisperTranscriber::_startInstall(const QString& name) {
  // The promise is shared so that the coroutine keeps it alive after _startInstall returns.
  auto promise = std::make_shared<QPromise<void>>();
  promise->start();
  const QFuture<void> install = promise->future();
  _installs[name] = install;
  // The values are passed as parameters rather than captures. A coroutine lambda's captures live
  // in the lambda object, which is gone once run(...) returns. Parameters are copied into the
  // coroutine frame.
  auto run = [](WhisperTranscriber* self, QString name, std::shared_ptr<QPromise<void>> promise) -> QCoro::Task<> {
    try {
      co_await self->_install(name);
    } catch (...) {
      promise->setException(std::current_exception());
    }
    // The entries are cleared before finish(), so a caller resumed by a failure already sees
    // isInstalling false and can start a new install.
    self->_installs.erase(name);
    self->_installListeners.erase(name);
    self->_installProgress.erase(name);
    promise->finish();
  };
  run(this, name, promise);
  return install;
}

void WhisperTranscriber::_tell(const QString& name, const InstallProgress& progress) {
  // The progress is stored even when no one listens, so installProgress can still answer.
  _installProgress[name] = progress;
  const auto listeners = _installListeners.find(name);
  if (listeners == _installListeners.end()) return;
  // A copy: a listener may add another while it is told.
  const QList<InstallListener> everyone = listeners->second;
  for (const InstallListener& listener : everyone) listener(progress);
}

QCoro::Task<> WhisperTranscriber::_install(QString name) {
  const QString path = modelPath(name);
  // A model already in place ends the install without telling any progress.
  if (QFileInfo::exists(path)) co_return;
  const std::optional<QString> key = modelAssetKey(name);
  if (key && QFileInfo::exists(_assets.pathOf(*key))) {
    // A copy has no known size, so it reports 0 of 0.
    _tell(name, InstallProgress{InstallStep::copying, 0, 0});
    co_await _copyOut(*key, path);
  } else {
    co_await _download(name);
  }
}

QCoro::Task<> WhisperTranscriber::_copyOut(QString assetKey, QString path) {
  if (QFile::exists(path)) co_return;
  const QString folder = QFileInfo(path).absolutePath();
  // The model's folder may not exist yet on a first install.
  if (!QDir().mkpath(folder)) throw FileError(QStringLiteral("Could not make the folder %1").arg(folder));
  const QByteArray bytes = co_await _assets.load(assetKey);
  // Written whole as ".part" and renamed, so a half-copied model is never taken for an
  // installed one; on a worker, as the model is tens of megabytes.
  auto write = [path, bytes] { writeFileAtomically(path, bytes, path + QStringLiteral(".part")); };
  co_await onWorker(write);
}

QCoro::Task<> WhisperTranscriber::_download(QString name) {
  // A problem with the model table fails the install before anything is written.
  if (_models.problem()) throw StateError(*_models.problem());
  const std::optional<SpeechModel> model = _models.find(name);
  if (!model) {
    // Only models listed in the table, with their size and checksum, are downloaded.
    throw StateError(QStringLiteral("no checksum is published for the %1 model, so it is not downloaded.").arg(name));
  }
  const qint64 total = model->bytes;
  _tell(name, InstallProgress{InstallStep::downloading, 0, total});
  // The download gets the expected size and SHA-1 from the table entry.
  FileDownload download(DownloadTarget{_models.urlOf(*model), modelPath(name), model->bytes, model->sha1});
  // A pointer to this local download is kept so cancelInstall can reach it. It is erased on both
  // the success and failure paths before the download goes out of scope.
  _downloads[name] = &download;
  FileDownload::Progress onProgress = [this, name](qint64 received, qint64 total) {
    _tell(name, InstallProgress{InstallStep::downloading, received, total});
  };
  try {
    co_await download.run(std::move(onProgress));
  } catch (...) {
    _downloads.erase(name);
    throw;
  }
  _downloads.erase(name);
}

void WhisperTranscriber::cancelInstall(const QString& name) {
  const auto running = _downloads.find(name);
  if (running != _downloads.end()) running->second->cancel();
}

QString WhisperTranscriber::modelPath(const QString& name) { return engine().modelPath(name); }

// modelPath goes through the engine and may throw. That is logged and counted as not installed.
bool WhisperTranscriber::isInstalled(const QString& name) {
  try {
    return QFileInfo::exists(modelPath(name));
  } catch (const std::exception& error) {
    debugLog(QStringLiteral("whisper model"), error);
    return false;
  }
}

bool WhisperTranscriber::isInstalling(const QString& name) const { return _installs.count(name) > 0; }

std::optional<InstallProgress> WhisperTranscriber::installProgress(const QString& name) const {
  const auto found = _installProgress.find(name);
  if (found == _installProgress.end()) return std::nullopt;
  return found->second;
}

QCoro::Task<QStringList> WhisperTranscriber::installedModels() {
  QStringList names;
  for (const SpeechModel& model : _models.models()) names << model.name;
  // The chosen model is checked even when the table does not list it.
  if (!names.contains(_settings.model())) names << _settings.model();
  QStringList paths;
  for (const QString& name : names) paths << modelPath(name);
  // The lambda holds copies of the lists, so the worker never touches this object.
  const auto look = [names, paths] {
    QStringList found;
    for (int i = 0; i < names.size(); ++i) {
      if (QFileInfo(paths[i]).isFile()) found << names[i];
    }
    return found;
  };
  co_return co_await onWorker(look);
}

QCoro::Task<> WhisperTranscriber::removeModel(QString name) {
  const QString path = modelPath(name);
  const auto remove = [path] {
    // The ".part" file is what an interrupted atomic write leaves behind. Missing files are
    // skipped, and the first removal that fails throws before the next is tried.
    for (const QString& file : {path, path + QStringLiteral(".part")}) {
      QFile model(file);
      if (model.exists() && !model.remove()) {
        throw FileError(QStringLiteral("Could not remove %1: %2").arg(QDir::toNativeSeparators(file), model.errorString()));
      }
    }
  };
  co_await onWorker(remove);
}

QString WhisperTranscriber::noModelText(const QString& name) {
  return QStringLiteral("Download the %1 model first.").arg(name);
}

bool WhisperTranscriber::isNoModelText(const QString& text) {
  // Matches noModelText for any name without white space. For example, "Download the small model
  // first." matches, while a name containing a space does not.
  static const QRegularExpression pattern(QStringLiteral("^Download the \\S+ model first\\.$"));
  return pattern.match(text).hasMatch();
}

// --- whether it can run ---

QCoro::Task<std::optional<QString>> WhisperTranscriber::problem() {
  co_await _settings.load();
  const QString name = _settings.model();
  // A missing model is reported before the media layer is waited for.
  if (!isInstalled(name)) co_return noModelText(name);
  // Without the media layer nothing can be written down, and no model can be checked: a model
  // is never set aside for want of it.
  try {
    co_await MediaModule::instance().ready();
  } catch (const StateError& error) {
    co_return error.message();
  }
  // Named: g++ 12 mishandles a co_await inside a condition.
  const bool damaged = co_await _setAsideIfDamaged(name);
  if (damaged) co_return kDamagedModelText;
  if (!ffmpegOnPath()) co_return ffmpegMissingText();
  co_return std::nullopt;
}

QCoro::Task<bool> WhisperTranscriber::_setAsideIfDamaged(QString name) {
  // A model that is not whole is renamed to ".damaged", replacing an earlier one. If the rename
  // fails, this is only logged and true is still returned.
  const bool whole = co_await engine().modelIsWhole(name);
  if (whole) co_return false;
  const QString path = modelPath(name);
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
  // The reader is wrapped as a function so both text and timed reads share _reading's checks.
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
  co_return co_await engine().transcribe(std::move(audioPath), language, _settings.model(), std::move(onProgress));
}

QCoro::Task<QList<TimedWords>> WhisperTranscriber::_readTimed(QString audioPath, PercentCallback onProgress) {
  const QString language = _settings.language();
  co_return co_await engine().transcribeTimed(std::move(audioPath), language, _settings.model(),
                                              std::move(onProgress));
}

template <typename T>
QCoro::Task<T> WhisperTranscriber::_reading(QString path, std::function<QCoro::Task<T>(QString)> read) {
  // problem() runs before every read, so a model removed or damaged since the last read is caught
  // here.
  if (const std::optional<QString> reason = co_await problem()) throw StateError(*reason);
  // The engine makes its converted copy in the scratch folder and removes it itself: nothing
  // appears beside the recording, and a file there ("talk.m4a.wav") is a recording of its own.
  co_return co_await read(path);
}

// For example, "[BLANK_AUDIO]  hello\n world" becomes " " plus "  hello\n world", then collapses
// to " hello world" and is trimmed to "hello world". "[MUSIC] 123" keeps no letter and returns
// empty.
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

// Start-up's entry uses the shared instance.
QCoro::Task<> KelvoTranscriber::ensureModel() { return WhisperTranscriber::instance().ensureDefaultModel(); }
