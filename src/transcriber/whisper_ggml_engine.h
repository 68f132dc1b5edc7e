#pragma once

#include "platform/whisper/whisper_engine.h"
#include "transcriber/transcription_engine.h"

#include <memory>
#include <optional>

// The transcription engine over whisper.cpp, with its ggml models in one folder.
class WhisperGgmlEngine : public TranscriptionEngine {
public:
  // Models in the program's support folder.
  explicit WhisperGgmlEngine(WhisperDecoding decoding = {});
  explicit WhisperGgmlEngine(QString modelFolder, WhisperDecoding decoding = {});

  QString modelPath(const QString& modelName) const override;
  QCoro::Task<bool> modelIsWhole(QString modelName) override;
  QCoro::Task<QString> transcribe(QString audioPath, QString language, QString modelName,
                                  PercentCallback onProgress) override;
  QCoro::Task<QList<TimedWords>> transcribeTimed(QString audioPath, QString language, QString modelName,
                                                 PercentCallback onProgress) override;

  // The language whisper is asked for: English-only models (".en") take nothing else.
  static QString lang(const QString& language, const QString& modelName);

private:
  WhisperRequest requestFor(QString audioPath, const QString& language, const QString& modelName,
                            PercentCallback onProgress, bool withSegments) const;
  QCoro::Task<WhisperAnswer> answer(WhisperRequest request);
  WhisperEngine& engine();

  std::optional<QString> _modelFolder;  // none: the support folder, looked up when asked
  WhisperDecoding _decoding;
  std::unique_ptr<WhisperEngine> _engine;  // made on first use
};
