#pragma once

#include "media/timed_words.h"
#include "platform/asset_bundle.h"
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

// The speech models the built-in transcriber knows.
enum class TranscriptionModel { base };

// "base" for the base model.
QString modelName(TranscriptionModel model);
// The key of the model's file among the application's assets.
QString modelAssetKey(TranscriptionModel model);

// Received and total bytes of an install.
using InstallProgress = std::function<void(qint64 received, qint64 total)>;

// The transcriber built into the application: whisper.cpp with the base model, installed
// once from the application's assets into the support folder. Nothing leaves the device.
class WhisperTranscriber {
public:
  using EngineFactory = std::function<std::unique_ptr<TranscriptionEngine>()>;

  // The engine is made by the factory at its first use and kept.
  explicit WhisperTranscriber(EngineFactory engineFactory = &createEngine,
                              TranscriptionSettings& settings = TranscriptionSettings::instance(),
                              const AssetBundle& assets = AssetBundle::instance());

  // Over the real engine, settings and assets, for the whole program.
  static WhisperTranscriber& instance();

  // Installs the base model unless it is there or on its way. Never fails: a failure is
  // logged under "whisper auto-download".
  QCoro::Task<> ensureDefaultModel();
  // One copy per model at a time: every caller while it runs awaits the same copy and sees
  // the same failure; a call after a failed copy starts a new one.
  QCoro::Task<> installModel(TranscriptionModel model, InstallProgress onProgress = nullptr);
  bool isInstalled(TranscriptionModel model);
  bool isInstalling(TranscriptionModel model) const;

  // Why transcription cannot run now, or none. Asked afresh every time.
  QCoro::Task<std::optional<QString>> problem();
  static bool ffmpegOnPath();
  static QString ffmpegMissingText();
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
  QCoro::Task<> _download();
  QCoro::Task<> _copyOut(QString assetKey, QString path);
  QString _pathOf();
  QString _pathOf(TranscriptionModel model);
  QFuture<void> _startInstall(TranscriptionModel model);
  QCoro::Task<bool> _setAsideIfDamaged(TranscriptionModel model);
  template <typename T>
  QCoro::Task<T> _reading(QString path, std::function<QCoro::Task<T>(QString)> read);
  QCoro::Task<QString> _readText(QString audioPath, PercentCallback onProgress);
  QCoro::Task<QList<TimedWords>> _readTimed(QString audioPath, PercentCallback onProgress);

  EngineFactory _engineFactory;
  std::unique_ptr<TranscriptionEngine> _engine;
  TranscriptionSettings& _settings;
  const AssetBundle& _assets;
  std::map<TranscriptionModel, QFuture<void>> _installs;
  // The copy from the assets reports no progress; listeners are kept for the life of
  // an install only.
  std::map<TranscriptionModel, QList<InstallProgress>> _installListeners;
};

// The entry start-up calls to make sure the model is there.
class KelvoTranscriber {
public:
  static QCoro::Task<> ensureModel();
};
