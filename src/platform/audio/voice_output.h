#pragma once

#include "platform/audio/playback_clock.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QIODevice>
#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>

class QAudioSink;

// Where a voice's PCM goes. It pulls bytes through the function it was given, on the engine's
// thread. Two kinds: a real device, and a clock that consumes the sound as its time passes
// when there is no device, so positions advance and playback ends as if it had been heard.
class VoiceOutput : public QObject {
  Q_OBJECT
public:
  using Pull = std::function<qint64(char* data, qint64 maxBytes)>;

  VoiceOutput(QAudioFormat format, Pull pull) : _format(format), _pull(std::move(pull)) {}

  virtual void start() = 0;
  virtual void setPaused(bool paused) = 0;
  // Drops what was pulled but not heard yet (after a seek).
  virtual void flush() = 0;
  // Pulled but not heard yet.
  virtual double bufferedSeconds() const = 0;
  const QAudioFormat& format() const { return _format; }

signals:
  // The device stopped working; the voice goes on against a clock.
  void failed();

protected:
  QAudioFormat _format;
  Pull _pull;
};

class DeviceOutput final : public VoiceOutput {
  Q_OBJECT
public:
  DeviceOutput(const QAudioDevice& device, QAudioFormat format, Pull pull);
  ~DeviceOutput() override;

  void start() override;
  void setPaused(bool paused) override;
  void flush() override;
  double bufferedSeconds() const override;

private:
  class PullDevice;
  void onStateChanged();

  QAudioDevice _device;
  std::unique_ptr<QAudioSink> _sink;
  std::unique_ptr<PullDevice> _io;
  bool _paused = false;
};

class NullOutput final : public VoiceOutput {
  Q_OBJECT
public:
  NullOutput(QAudioFormat format, Pull pull, std::shared_ptr<const PlaybackClock> clock = PlaybackClock::wall());

  void start() override;
  void setPaused(bool paused) override;
  void flush() override {}
  double bufferedSeconds() const override { return 0; }

private:
  void consume();

  std::shared_ptr<const PlaybackClock> _clock;
  QTimer _ticker;
  qint64 _startedNs = -1;  // when the current run of the clock began; -1 before the first
  qint64 _consumedBytes = 0;
  qint64 _consumedBefore = 0;  // before the current run of the clock
  bool _paused = false;
};
