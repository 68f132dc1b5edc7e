#pragma once

#include "platform/whisper/whisper_engine.h"

#include <QString>

#include <functional>
#include <vector>

// whisper.cpp as the media layer gives it: one context and the runs on it. whisper_full must
// never run twice at once on one context, so a recogniser belongs to one thread at a time;
// only stop() may be called from elsewhere.
class SpeechRecogniser {
public:
  virtual ~SpeechRecogniser() = default;
  // Speech of 16 kHz mono samples with the model at modelPath, loaded on first use and
  // again when that file changes. onProgress hears whisper's raw percents on this thread.
  // Throws on failure.
  virtual WhisperAnswer recognise(const std::vector<float>& samples, const QString& language,
                                  const QString& modelPath, bool withSegments,
                                  const std::function<void(int)>& onProgress) = 0;
  // Ends a run in flight between two of its steps; runs after it fail at once.
  virtual void stop() = 0;
};

// How ggml stores one tensor type: values come in blocks of blockValues, each block taking
// blockBytes.
struct TensorType {
  qint64 blockValues = 0;
  qint64 blockBytes = 0;
};
