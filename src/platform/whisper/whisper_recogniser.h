#pragma once

#include "platform/whisper/speech_recogniser.h"

#include <QDateTime>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

struct whisper_context;

class WhisperRecognitionError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// One whisper.cpp context and the runs on it: the media layer's SpeechRecogniser.
class WhisperRecogniser : public SpeechRecogniser {
public:
  explicit WhisperRecogniser(WhisperDecoding decoding);
  ~WhisperRecogniser() override;

  // Speech of 16 kHz mono samples with the model at modelPath, loaded on first use and
  // again when that file changes. onProgress hears whisper's raw percents on this thread.
  // Throws WhisperRecognitionError.
  WhisperAnswer recognise(const std::vector<float>& samples, const QString& language, const QString& modelPath,
                          bool withSegments, const std::function<void(int)>& onProgress) override;
  // Ends a run in flight between two of its steps; runs after it fail at once.
  void stop() override { _stopping = true; }

private:
  struct ContextDeleter {
    void operator()(whisper_context* context) const;
  };
  struct ModelFile {
    QString path;
    qint64 size = -1;
    QDateTime modified;
    bool operator==(const ModelFile&) const = default;
  };

  whisper_context* contextFor(const QString& modelPath);
  WhisperAnswer answerOf(whisper_context* context, bool withSegments) const;
  static QList<WhisperToken> tokensOf(whisper_context* context, int segment);

  WhisperDecoding _decoding;
  std::atomic<bool> _stopping{false};
  ModelFile _loaded;
  std::unique_ptr<whisper_context, ContextDeleter> _context;
};
