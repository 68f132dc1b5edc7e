#pragma once

#include <QFuture>
#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

// How whisper decodes. The defaults are whisper's own; tests and benchmarks turn the
// temperature fallback off (increment 0), which makes a 30 s piece an order faster.
struct WhisperDecoding {
  float temperatureIncrement = 0.2f;
  // ggml's threads wait for each other by spinning: with more threads than free cores a
  // run takes thirty times as long, so one core is left for the rest of the machine.
  int threads = defaultThreads();

  static int defaultThreads();
};

// One token of a segment as whisper's decoder gave it: its raw bytes (a character may be
// split between two tokens) and its times, in the units of its segment.
struct WhisperToken {
  qint64 start = 0;
  qint64 end = 0;
  QByteArray text;
};

// A stretch of recognised speech; times in whisper's units of 10 ms, as whisper gives them
// (they can lie past the end of the audio).
struct WhisperSegment {
  qint64 start = 0;
  qint64 end = 0;
  QString text;
  QList<WhisperToken> tokens;  // its text tokens, without whisper's special ones
};

struct WhisperAnswer {
  QString text;                    // the segments' texts joined as they come
  QList<WhisperSegment> segments;  // only when asked for
};

struct WhisperRequest {
  QString audioPath;
  QString language;                             // a whisper language code; "auto" or empty lets whisper detect it
  QString modelPath;                            // a ggml model file
  std::function<void(int percent)> onProgress;  // whole percents, rising, on this thread; may be empty
  bool withSegments = false;
};

// whisper.cpp behind one call. The audio is first converted by the ffmpeg program to a 16 kHz
// mono WAV in the program's scratch folder, which the engine removes when the request ends;
// without ffmpeg the input itself must be such a WAV. Recognition runs on the engine's own
// thread with the model kept loaded between requests; requests take turns.
class WhisperEngine {
public:
  explicit WhisperEngine(WhisperDecoding decoding = {});
  // Stops a recognition in flight at its next step and waits for the thread.
  ~WhisperEngine();
  WhisperEngine(const WhisperEngine&) = delete;
  WhisperEngine& operator=(const WhisperEngine&) = delete;

  // The answer, or none after any failure (written to the debug log).
  QCoro::Task<std::optional<WhisperAnswer>> recognise(WhisperRequest request);

private:
  class Worker;
  std::shared_ptr<Worker> _worker;
  QFuture<void> _lastRequest;  // ends when the latest request is done
};
