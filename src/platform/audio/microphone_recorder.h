#pragma once

#include "platform/audio/capture_end.h"
#include "platform/audio/microphone_choice.h"
#include "platform/audio/record_config.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class CaptureWorker;
class LevelMeter;
class QThread;

// Records the microphone the user chose (MicrophoneChoice: the system default unless another
// is chosen and connected) into one file. One recorder serves one recording; after
// stop or cancel it is released and not used again. Capture, conversion and encoding run on
// the recorder's own thread; signals arrive on the thread that made the recorder.
class MicrophoneRecorder : public QObject {
  Q_OBJECT
public:
  static constexpr int kLevelIntervalMs = 120;
  // Until the first reading, the level is looked at this often, so a screen shows sound as
  // soon as it arrives rather than up to two intervals later.
  static constexpr int kFirstLevelPollMs = 10;
  static constexpr double kSilentDb = -60.0;
  static constexpr int kThreadEndWaitMs = 500;

  explicit MicrophoneRecorder(QObject* parent = nullptr);
  ~MicrophoneRecorder() override;

  // Where the sound comes from; decided at start.
  const MicrophoneSource& source() const { return _source; }

  // Whether there is an input device to record from; desktops ask no question.
  QCoro::Task<bool> hasPermission();
  // Begins recording into path (created or truncated). Throws AudioError when the
  // configuration, the device or the file is unusable; nothing is left behind then. A stop
  // or cancel asked while it starts ends the recording as soon as it has begun.
  QCoro::Task<> start(QString path, RecordConfig config);
  // Paused time is not in the file.
  QCoro::Task<> pause();
  QCoro::Task<> resume();
  // Ends the recording and returns the file's path; nothing when there was no recording or it
  // had already ended by stop or cancel. Throws AudioError when the file could not be closed.
  QCoro::Task<std::optional<QString>> stop();
  // Ends the recording and deletes its file.
  QCoro::Task<> cancel();
  // Ends whatever runs (keeping its file) and frees the device and the thread for good. It
  // waits for the recorder's thread at most kThreadEndWaitMs: a device that hangs keeps only
  // that thread, which ends on its own once the device lets go.
  void release();

  bool isRecording() const { return _state == State::recording || _state == State::paused; }
  bool isPaused() const { return _state == State::paused; }
  // The last level reading in dBFS; kSilentDb before the first one and while paused.
  double currentLevel() const { return _level; }

signals:
  // Every kLevelIntervalMs while recording.
  void levelChanged(double dbfs);
  // The recording ended by itself: the device went away or the file could not be written.
  // The file keeps what was captured; stop() still returns it.
  void interrupted(QString reason, CaptureEnd cause);

private:
  enum class State { idle, starting, recording, paused, interrupted, ended };

  // Starting, recording, paused or interrupted: there is a capture for stop or cancel to end.
  bool hasCapture() const;
  void readLevel();
  void onInterrupted(const QString& reason, CaptureEnd cause);
  QCoro::Task<QString> endCapture();
  void shutDownThread();

  State _state = State::idle;
  MicrophoneSource _source;
  QString _path;
  double _level = kSilentDb;
  QTimer _levelTimer;
  std::shared_ptr<LevelMeter> _meter;
  QThread* _thread = nullptr;
  CaptureWorker* _worker = nullptr;  // lives on _thread
};
