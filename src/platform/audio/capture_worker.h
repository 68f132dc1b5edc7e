#pragma once

#include "platform/audio/capture_end.h"
#include "platform/audio/level_meter.h"
#include "platform/audio/record_config.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>
#include <vector>

class AudioFileWriter;
class PcmConverter;
class QAudioSource;
class QIODevice;

// One recording on the recorder's own thread: reads the device through QAudioSource,
// converts, measures the level and writes the file. Everything here runs on that thread;
// the recorder talks to it through queued calls only.
class CaptureWorker : public QObject {
  Q_OBJECT
public:
  CaptureWorker(QAudioDevice device, RecordConfig config, QString path, std::shared_ptr<LevelMeter> meter);
  ~CaptureWorker() override;

  // Each returns an error sentence, empty on success.
  QString begin();
  void setPaused(bool paused);
  // Stops capture and closes the file with everything captured so far.
  QString end();

signals:
  // Capture ended by itself (the device went away, the file could not be written). The file
  // holds what was captured until then; reason is the system's own account.
  void interrupted(QString reason, CaptureEnd cause);

private:
  void readAvailable();
  void onStateChanged();
  void checkDevicePresent();
  void interrupt(const QString& reason, CaptureEnd cause);
  QString finishFile();

  QAudioDevice _device;
  RecordConfig _config;
  QString _path;
  std::shared_ptr<LevelMeter> _meter;
  std::unique_ptr<QAudioSource> _source;
  QTimer _presence{this};  // a child, so it moves to the worker's thread with it
  QIODevice* _input = nullptr;
  std::unique_ptr<PcmConverter> _converter;
  std::unique_ptr<AudioFileWriter> _writer;
  std::vector<qint16> _buffer;
  bool _paused = false;
  bool _ended = false;
};
