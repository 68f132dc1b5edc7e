#pragma once

#include "platform/audio/mic_recorder.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class WhisperTranscriber;

// The transcriber's test: five seconds from the microphone into a private 16 kHz mono WAV,
// written down by the Whisper transcriber. The file, the ticking and the microphone live
// exactly as long as this object: whatever step it is in when it goes, they go with it.
class WhisperTestRun : public QObject {
  Q_OBJECT
public:
  enum class Step { recording, transcribing, done, failed };
  using MicFactory = std::function<std::unique_ptr<MicRecorder>()>;

  static constexpr int kSeconds = 5;
  static inline const QString kNoMicrophone = MicRecorder::kNoMicrophone;
  static inline const QString kFailurePrefix = QStringLiteral("The transcriber could not run: ");

  WhisperTestRun(WhisperTranscriber& whisper, MicFactory makeMic = &platformMicRecorder, QObject* parent = nullptr);
  ~WhisperTestRun() override;

  // Starts recording; every change of what follows is told through changed().
  void start();

  Step step() const { return _step; }
  int secondsLeft() const { return _secondsLeft; }
  int percent() const { return _percent; }
  const QString& heard() const { return _heard; }
  std::chrono::milliseconds took() const { return _took; }
  const QString& failure() const { return _failure; }
  // The test recording, named once start() ran.
  const QString& file() const { return _file; }
  bool isTicking() const { return _ticker.isActive(); }

signals:
  void changed();

private:
  QCoro::Task<> _begin();
  QCoro::Task<> _finish();
  void _tick();
  void _fail(const QString& reason);

  WhisperTranscriber& _whisper;
  MicFactory _makeMic;
  // Shared with a start or stop in flight, which keeps it until it returns.
  std::shared_ptr<MicRecorder> _mic;
  QTimer _ticker;
  Step _step = Step::recording;
  int _secondsLeft = kSeconds;
  int _percent = 0;
  QString _heard;
  std::chrono::milliseconds _took{0};
  QString _failure;
  QString _file;
};
