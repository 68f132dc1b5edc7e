#pragma once

#include "base/value_holder.h"
#include "platform/audio/mic_recorder.h"
#include "sound_recorder/take_lock.h"

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <memory>
#include <optional>

class LiveRecordingTranscript;

// One recording from the microphone into one file of the staging folder, with its input
// level. Made for one recording and dropped after it stops or is cancelled. While it writes,
// the take holds its TakeLock, so recovery in another copy of the program leaves it alone.
class MicRecording : public QObject {
  Q_OBJECT
public:
  static constexpr double kSilentDb = -60.0;
  static constexpr std::chrono::milliseconds kTranscriptLimit{4000};

  // transcript may be none; recorder none: the platform's microphone.
  explicit MicRecording(std::shared_ptr<LiveRecordingTranscript> transcript,
                        std::unique_ptr<MicRecorder> recorder = nullptr, QObject* parent = nullptr);
  ~MicRecording() override;

  QCoro::Task<bool> hasPermission();
  // Locks the take, then records into path (AAC-LC, 128 kbit/s, 44.1 kHz, mono). Throws with
  // the recorder's error when it cannot start.
  QCoro::Task<> start(QString path);
  QCoro::Task<> pause();
  QCoro::Task<> resume();
  // The finished file's plain path, or none (also when stop or cancel came before).
  QCoro::Task<std::optional<QString>> stop();
  // Ends the recording and discards its file.
  QCoro::Task<> cancel();

  // The input level in dBFS; kSilentDb before the first reading.
  ValueHolder<double>& level() { return _level; }
  bool ended() const { return _ended; }
  // The microphone it records from, once started.
  MicrophoneSource source() const { return _recorder->source(); }
  // Whether any reading so far rose above the meter's floor.
  bool heardSound() const { return _heardSound; }

signals:
  // The recording ended by itself; stop() still hands over what was captured.
  void interrupted(CaptureEnd cause);

private:
  QCoro::Task<bool> _beginTranscript();
  void _release();

  std::shared_ptr<LiveRecordingTranscript> _transcript;
  std::unique_ptr<MicRecorder> _recorder;
  std::unique_ptr<TakeLock> _lock;
  ValueHolder<double> _level{kSilentDb};
  QMetaObject::Connection _levelSubscription;
  bool _ended = false;
  bool _heardSound = false;
  bool _released = false;
};
