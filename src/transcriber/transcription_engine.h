#pragma once

#include "media/timed_words.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

// Receives whole percents, 0 to 100, on the UI thread.
using PercentCallback = std::function<void(int percent)>;

// The speech recogniser behind the built-in transcriber.
class TranscriptionEngine {
public:
  virtual ~TranscriptionEngine() = default;

  // Where the installed model of that name lives: "<support>/ggml-<name>.bin".
  virtual QString modelPath(const QString& modelName) const = 0;
  // Whether the installed model of that name holds all its layout announces, so that the
  // recogniser may load it. Reads the file on a worker; asked again about an unchanged file,
  // it answers without reading it.
  virtual QCoro::Task<bool> modelIsWhole(QString modelName) = 0;
  // The whole text of a recording, as the recogniser gives it. Fails with the StateError
  // "The transcriber could not read the recording." when the recogniser answers nothing.
  virtual QCoro::Task<QString> transcribe(QString audioPath, QString language, QString modelName,
                                          PercentCallback onProgress) = 0;
  // The recogniser's segments as timed words, trimmed, empty ones left out; same failure.
  virtual QCoro::Task<QList<TimedWords>> transcribeTimed(QString audioPath, QString language, QString modelName,
                                                         PercentCallback onProgress) = 0;
};

// The engine of this platform: whisper.cpp, with its models in the support folder.
std::unique_ptr<TranscriptionEngine> createEngine();
