/*
 * Runs the transcription engine on whisper.cpp. Model paths are built from a folder given to the
 * constructor, or else from the support folder at each call. modelIsWhole() checks the file on a
 * worker. Both transcribe methods build a WhisperRequest, send it through one WhisperEngine made
 * on first use, and turn an empty answer into a StateError. The timed form also splits each
 * segment into timed words.
 */
#include "transcriber/whisper_ggml_engine.h"

#include "base/on_worker.h"
#include "base/state_error.h"
#include "platform/standard_folders.h"
#include "platform/whisper/whisper_model_file.h"
#include "transcriber/sentence_pieces.h"

#include <chrono>

namespace {
const QString kUnreadable = QStringLiteral("The transcriber could not read the recording.");
}  // namespace

WhisperGgmlEngine::WhisperGgmlEngine(WhisperDecoding decoding) : _decoding(decoding) {}

WhisperGgmlEngine::WhisperGgmlEngine(QString modelFolder, WhisperDecoding decoding)
    : _modelFolder(std::move(modelFolder)), _decoding(decoding) {}

QString WhisperGgmlEngine::modelPath(const QString& modelName) const {
  // With no folder given, the support folder is looked up again at each call.
  const QString folder = _modelFolder ? *_modelFolder : StandardFolders::instance().support();
  // Folder "/m" and name "base" give "/m/ggml-base.bin".
  return folder + QStringLiteral("/ggml-") + modelName + QStringLiteral(".bin");
}

QCoro::Task<bool> WhisperGgmlEngine::modelIsWhole(QString modelName) {
  // The path is built on the calling thread and captured by value; only the file read runs on the
  // worker.
  const auto check = [path = modelPath(modelName)] { return WhisperModelFile::isWholeFile(path); };
  co_return co_await onWorker(check);
}

QString WhisperGgmlEngine::lang(const QString& language, const QString& modelName) {
  // "small.en" with "fr" asks for "en"; "small" with "fr" keeps "fr".
  return modelName.endsWith(QStringLiteral(".en")) ? QStringLiteral("en") : language;
}

WhisperEngine& WhisperGgmlEngine::engine() {
  // Made with the stored decoding options on the first request, then reused by every later one.
  if (!_engine) _engine = std::make_unique<WhisperEngine>(_decoding);
  return *_engine;
}

WhisperRequest WhisperGgmlEngine::requestFor(QString audioPath, const QString& language, const QString& modelName,
                                              PercentCallback onProgress, bool withSegments) const {
  return WhisperRequest{std::move(audioPath), lang(language, modelName), modelPath(modelName), std::move(onProgress),
                        withSegments};
}

QCoro::Task<WhisperAnswer> WhisperGgmlEngine::answer(WhisperRequest request) {
  std::optional<WhisperAnswer> answer = co_await engine().recognise(std::move(request));
  // No answer from the recogniser becomes the StateError the interface promises.
  if (!answer) throw StateError(kUnreadable);
  co_return std::move(*answer);
}

QCoro::Task<QString> WhisperGgmlEngine::transcribe(QString audioPath, QString language, QString modelName,
                                                    PercentCallback onProgress) {
  // Asked without segments, so only the text is used.
  const WhisperAnswer whole =
      co_await answer(requestFor(std::move(audioPath), language, modelName, std::move(onProgress), false));
  co_return QString(whole.text);
}

QCoro::Task<QList<TimedWords>> WhisperGgmlEngine::transcribeTimed(QString audioPath, QString language,
                                                                   QString modelName, PercentCallback onProgress) {
  const WhisperAnswer timed =
      co_await answer(requestFor(std::move(audioPath), language, modelName, std::move(onProgress), true));
  QList<TimedWords> words;
  // Each segment's pieces from SentencePieces are appended in segment order.
  for (const WhisperSegment& segment : timed.segments) words.append(SentencePieces::of(segment));
  co_return words;
}

// Uses the support folder and default decoding options.
std::unique_ptr<TranscriptionEngine> createEngine() { return std::make_unique<WhisperGgmlEngine>(); }
