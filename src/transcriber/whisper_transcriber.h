#pragma once

#include "media/timed_words.h"
#include "platform/asset_bundle.h"
#include "platform/file_download.h"
#include "transcriber/speech_models.h"
#include "transcriber/transcription_engine.h"
#include "transcriber/transcription_settings.h"

#include <QFuture>
#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>

// The key, among the application's assets, of the model the build may carry: the base model,
// under the name it has always had there, whichever form of it the build was given.
std::optional<QString> modelAssetKey(const QString& modelName);

// What an install is doing: copying the model out of the program's assets, or downloading it.
enum class InstallStep { copying, downloading };
struct InstallProgress {
  InstallStep step = InstallStep::copying;
  qint64 received = 0;
  qint64 total = 0;  // 0 while unknown
};
using InstallListener = std::function<void(const InstallProgress&)>;

// The transcriber built into the application: whisper.cpp with the model the user chose (the
// base model until then). A model comes from the program's assets when the build carries it,
// else it is downloaded once, on request, from the address of the model table and checked
// against the checksum pinned there. Nothing about a recording leaves the computer.
class WhisperTranscriber {
public:
  using EngineFactory = std::function<std::unique_ptr<TranscriptionEngine>()>;

  // The engine is made by the factory at its first use and kept.
  explicit WhisperTranscriber(EngineFactory engineFactory = &createEngine,
                              TranscriptionSettings& settings = TranscriptionSettings::instance(),
                              const AssetBundle& assets = AssetBundle::instance(),
                              SpeechModels models = SpeechModels::fromEnvironment());
  ~WhisperTranscriber();

  // Over the real engine, settings, assets and model table, for the whole program.
  static WhisperTranscriber& instance();

  // Copies the base model out of the program's assets when it is missing there and the build
  // carries it. Never downloads, whatever the settings say, and never fails: a failure is
  // logged under "whisper model copy".
  QCoro::Task<> ensureDefaultModel();
  // Puts the model in place: copied from the assets when they hold it, else downloaded. One
  // install per model at a time: every caller while it runs awaits the same one and sees the
  // same failure; a call after a failed install starts a new one.
  QCoro::Task<> installModel(QString name, InstallListener onProgress = nullptr);
  // Stops the model's download: everyone waiting for it fails with DownloadCancelled.
  void cancelInstall(const QString& name);
  bool isInstalled(const QString& name);
  bool isInstalling(const QString& name) const;
  // How far the model's install has come, while one runs.
  std::optional<InstallProgress> installProgress(const QString& name) const;
  // The models in the table, and the chosen one, whose files are in place (read on a worker).
  QCoro::Task<QStringList> installedModels();
  // Removes the model's file and whatever a download of it left.
  QCoro::Task<> removeModel(QString name);
  const SpeechModels& speechModels() const { return _models; }
  QString modelPath(const QString& name);

  // Why transcription cannot run now, or none. Asked afresh every time.
  QCoro::Task<std::optional<QString>> problem();
  static bool ffmpegOnPath();
  static QString ffmpegMissingText();
  // "Download the base model first.", for the model named.
  static QString noModelText(const QString& name);
  static bool isNoModelText(const QString& text);
  static inline const QString kNoModelText = QStringLiteral("Download the base model first.");
  // A model that is not whole never reaches the recogniser: it is set aside
  // ("<model>.damaged"), so that the model counts as missing and is got again.
  static inline const QString kDamagedModelText = QStringLiteral(
      "The speech model was damaged or incomplete, so it was set aside. Get it ready again under Transcriber in "
      "Settings.");

  // The whole text of a recording, tidied. Fails with StateError when transcription
  // cannot run or the recogniser answers nothing.
  QCoro::Task<QString> transcribe(QString path, PercentCallback onProgress = nullptr);
  // The recogniser's timed words, untidied; fails like transcribe.
  QCoro::Task<QList<TimedWords>> transcribeTimed(QString path, PercentCallback onProgress = nullptr);

  // Bracketed tags (blank audio, music) and surplus white space removed; a text without a
  // single letter becomes empty.
  static QString tidy(const QString& text);

  TranscriptionEngine& engine();
  // Lets the engine go: a recognition in flight stops at its next step and its read fails.
  // A later read makes a new engine.
  void closeEngine();

private:
  QCoro::Task<> _install(QString name);
  QCoro::Task<> _copyOut(QString assetKey, QString path);
  QCoro::Task<> _download(QString name);
  QFuture<void> _startInstall(const QString& name);
  void _tell(const QString& name, const InstallProgress& progress);
  QCoro::Task<bool> _setAsideIfDamaged(QString name);
  template <typename T>
  QCoro::Task<T> _reading(QString path, std::function<QCoro::Task<T>(QString)> read);
  QCoro::Task<QString> _readText(QString audioPath, PercentCallback onProgress);
  QCoro::Task<QList<TimedWords>> _readTimed(QString audioPath, PercentCallback onProgress);

  EngineFactory _engineFactory;
  std::unique_ptr<TranscriptionEngine> _engine;
  TranscriptionSettings& _settings;
  const AssetBundle& _assets;
  SpeechModels _models;
  std::map<QString, QFuture<void>> _installs;
  std::map<QString, QList<InstallListener>> _installListeners;
  std::map<QString, InstallProgress> _installProgress;
  std::map<QString, FileDownload*> _downloads;  // the downloads in flight, for Cancel
};

// The entry start-up calls to make sure the model is there.
class KelvoTranscriber {
public:
  static QCoro::Task<> ensureModel();
};
