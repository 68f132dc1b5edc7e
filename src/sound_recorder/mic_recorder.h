#pragma once

#include "platform/audio/capture_end.h"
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

  virtual QCoro::Task<bool> hasPermission() = 0;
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

signals:
  // The input level in dBFS, every 120 ms while recording.
  void levelChanged(double dbfs);
  // The recording ended by itself (the device went away, the disk filled); the file keeps what
  // was captured. reason is the system's own account, for the log.
  void interrupted(QString reason, CaptureEnd cause);
};

// The platform's microphone recorder (the default input device).
std::unique_ptr<MicRecorder> platformMicRecorder();
