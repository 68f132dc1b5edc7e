#pragma once

#include "platform/audio/filter_chain.h"
#include "platform/audio/voice_thread.h"

#include <QAudioDevice>
#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>

class AudioDecoder;
class PlaybackClock;
class VoiceOutput;

// One playing instance of a source on the engine's thread: decoder, filter chain and output.
class Voice : public QObject {
  Q_OBJECT
public:
  // device null: no output device, the voice plays against `clock`; so does the rest of it
  // when the device fails. Throws AudioError.
  Voice(const QString& path, const QAudioDevice& device, ChainSettings settings, bool paused,
        std::shared_ptr<VoiceStatus> status, std::shared_ptr<const PlaybackClock> clock);
  ~Voice() override;

  void setPaused(bool paused);
  void seek(double seconds);
  void apply(const ChainSettings& settings);
  const ChainSettings& settings() const { return _chain->settings(); }

signals:
  // Played to its end; or failed with a reason (empty when it finished normally).
  void ended(QString error);

private:
  qint64 render(char* data, qint64 maxBytes);
  bool pump();
  void tick();
  void useClock();
  void end(const QString& error);
  void publishPosition();

  std::unique_ptr<AudioDecoder> _decoder;
  std::unique_ptr<FilterChain> _chain;
  std::unique_ptr<VoiceOutput> _output;
  std::shared_ptr<VoiceStatus> _status;
  std::shared_ptr<const PlaybackClock> _clock;
  QByteArray _pcm;       // filtered sound not yet handed to the output
  qsizetype _pcmRead = 0;
  double _seekBase = 0;  // source position of the last seek
  double _handed = 0;    // source seconds handed to the output since then
  double _duration = 0;
  bool _drained = false;
  bool _paused = false;
  bool _ended = false;
  QElapsedTimer _sinceDrained;
  double _bufferedAtDrain = 0;
  QTimer _ticker;
};
