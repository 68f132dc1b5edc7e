#pragma once

#include "platform/asset_bundle.h"
#include "platform/preferences.h"
#include "support/media_fixtures.h"
#include "transcriber/transcription_engine.h"
#include "transcriber/transcription_settings.h"
#include "transcriber/whisper_transcriber.h"

#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>

using Words = QList<TimedWords>;
using MaybeWords = std::optional<Words>;

// Words from whole milliseconds.
inline TimedWords words(qint64 startMs, qint64 endMs, const QString& text) {
  return TimedWords(std::chrono::milliseconds(startMs), std::chrono::milliseconds(endMs), text);
}

// What the engine double answers and what it was asked.
struct EngineScript {
  // Each may throw, as the engine does when it cannot read a recording.
  std::function<QString(const QString& audioPath)> text = [](const QString&) { return QString(); };
  std::function<QList<TimedWords>(const QString& audioPath)> timed = [](const QString&) {
    return QList<TimedWords>();
  };
  // Whether the installed model holds all its layout announces, as the engine finds it.
  bool modelWhole = true;
  QStringList calls;  // "text <path>" or "timed <path>"
  QStringList languages;
  QStringList modelNames;
};

// Stands for the whisper.cpp engine. Like it, it keeps its models as
// "<folder>/ggml-<name>.bin" and leaves nothing beside the input it reads (its converted copy
// lives in the scratch folder only while it reads); its answers are the script's instead of
// recognised speech.
class EngineDouble final : public TranscriptionEngine {
public:
  EngineDouble(std::shared_ptr<EngineScript> script, QString modelFolder)
      : _script(std::move(script)), _modelFolder(std::move(modelFolder)) {}

  QString modelPath(const QString& modelName) const override {
    return _modelFolder + QStringLiteral("/ggml-") + modelName + QStringLiteral(".bin");
  }
  QCoro::Task<bool> modelIsWhole(QString) override { co_return _script->modelWhole; }
  QCoro::Task<QString> transcribe(QString audioPath, QString language, QString modelName,
                                  PercentCallback onProgress) override {
    _begin(QStringLiteral("text "), audioPath, language, modelName);
    const QString text = _script->text(audioPath);
    if (onProgress) onProgress(100);
    co_return text;
  }
  QCoro::Task<QList<TimedWords>> transcribeTimed(QString audioPath, QString language, QString modelName,
                                                 PercentCallback onProgress) override {
    _begin(QStringLiteral("timed "), audioPath, language, modelName);
    const QList<TimedWords> words = _script->timed(audioPath);
    if (onProgress) onProgress(100);
    co_return words;
  }

private:
  void _begin(const QString& kind, const QString& audioPath, const QString& language, const QString& modelName) {
    _script->calls << kind + audioPath;
    _script->languages << language;
    _script->modelNames << modelName;
  }

  std::shared_ptr<EngineScript> _script;
  QString _modelFolder;
};

// The pinned models at an address on this computer where nothing answers: a test that asks for
// a download is told there is no connection, and never reaches out.
inline SpeechModels unreachableModels() {
  QString table = QStringLiteral("address http://127.0.0.1:9/\n");
  for (const SpeechModel& model : SpeechModels::builtIn().models()) {
    table += QStringLiteral("model %1 %2 %3\n").arg(model.name).arg(model.bytes).arg(QString::fromLatin1(model.sha1));
  }
  return SpeechModels::parse(table);
}

// A WhisperTranscriber over the engine double, its own settings file, and an asset folder,
// all inside one temporary folder.
struct WhisperFixture {
  QTemporaryDir dir;
  Preferences preferences{dir.path() + QStringLiteral("/preferences.json")};
  TranscriptionSettings settings{preferences};
  AssetBundle assets{dir.path() + QStringLiteral("/assets")};
  std::shared_ptr<EngineScript> script = std::make_shared<EngineScript>();
  WhisperTranscriber whisper{
      [this] { return std::make_unique<EngineDouble>(script, dir.path() + QStringLiteral("/support")); }, settings,
      assets, unreachableModels()};

  QString modelPath() const { return dir.path() + QStringLiteral("/support/ggml-base.bin"); }
  bool installModelFile() { return MediaFixtures::bytes(modelPath(), "model"); }
};

// Puts an empty folder on the PATH for as long as it lives, so no ffmpeg can be found.
class NoFfmpegOnPath {
public:
  NoFfmpegOnPath() : _saved(qgetenv("PATH")) { qputenv("PATH", _empty.path().toLocal8Bit()); }
  ~NoFfmpegOnPath() { qputenv("PATH", _saved); }

private:
  QTemporaryDir _empty;
  QByteArray _saved;
};
