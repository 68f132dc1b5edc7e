#pragma once

#include "platform/audio/capture_end.h"
#include "platform/audio/microphone_choice.h"
#include "platform/audio/record_config.h"

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

// What a recording needs of the platform's microphone recorder. The program's one
// implementation is the platform recorder itself (platformMicRecorder); tests put a double
// in its place to steer permission and start-up.
class MicRecorder : public QObject {
  Q_OBJECT
public:
  using QObject::QObject;

  // Whether there is a microphone to record from: a computer asks for no permission, so a
  // false answer means that none is there.
  virtual QCoro::Task<bool> hasPermission() = 0;
  static inline const QString kNoMicrophone = QStringLiteral(
      "No microphone was found. Connect one, or choose one in your system's sound settings.");
  // Begins encoding into path; throws with the reason when it cannot.
  virtual QCoro::Task<> start(QString path, RecordConfig config) = 0;
  virtual QCoro::Task<> pause() = 0;
  virtual QCoro::Task<> resume() = 0;
  // The file written (a plain path or a "file://" address), or none.
  virtual QCoro::Task<std::optional<QString>> stop() = 0;
  // Ends recording and discards the file.
  virtual QCoro::Task<> cancel() = 0;
  // Frees the recorder for good.
  virtual void release() = 0;
  // The microphone it records from, once started; none known until then.
  virtual MicrophoneSource source() const { return {}; }

signals:
  // The input level in dBFS, every 120 ms while recording.
  void levelChanged(double dbfs);
  // The recording ended by itself (the device went away, the disk filled); the file keeps what
  // was captured. reason is the system's own account, for the log.
  void interrupted(QString reason, CaptureEnd cause);
};

// The platform's microphone recorder (the microphone the user chose).
std::unique_ptr<MicRecorder> platformMicRecorder();
