/*
 * Plays one file: an AudioDecoder feeds a FilterChain, whose Int16 PCM a VoiceOutput pulls through
 * render on the engine's thread. render tops up _pcm via pump until it holds enough bytes or the
 * chain is drained, and counts the source seconds handed out. A 20 ms timer publishes the position
 * into the shared VoiceStatus, and once the chain is drained it ends the voice after the output's
 * buffer has played out. If the device fails, a clock-driven NullOutput replaces it, continuing
 * from the last published position. end is one-shot.
 */
#include "platform/audio/voice.h"

#include "platform/audio/audio_decoder.h"
#include "platform/audio/audio_error.h"
#include "platform/audio/av_util.h"
#include "platform/audio/voice_output.h"

#include <algorithm>

namespace {
constexpr int kTickMs = 20;
// Extra time allowed after the amount that was buffered at drain, so the voice still ends even if
// bufferedSeconds never reaches zero.
constexpr double kEndSlackSeconds = 0.05;

// Starts from Int16 at the decoder's rate with at most 2 channels, so a 6-channel source asks for
// 2. A device that refuses gets its preferred rate, then its preferred channel count too. A null
// device takes the first choice.
QAudioFormat outputFormat(const AudioDecoder& decoder, const QAudioDevice& device) {
  QAudioFormat format;
  format.setSampleFormat(QAudioFormat::Int16);
  format.setSampleRate(decoder.sampleRate());
  format.setChannelCount(std::min(decoder.channelLayout().nb_channels, 2));
  if (device.isNull() || device.isFormatSupported(format)) return format;
  format.setSampleRate(device.preferredFormat().sampleRate());
  if (!device.isFormatSupported(format)) format.setChannelCount(device.preferredFormat().channelCount());
  return format;
}
}  // namespace

Voice::Voice(const QString& path, const QAudioDevice& device, ChainSettings settings, bool paused,
             std::shared_ptr<VoiceStatus> status, std::shared_ptr<const PlaybackClock> clock)
    : _decoder(std::make_unique<AudioDecoder>(path)), _status(std::move(status)), _clock(std::move(clock)),
      _paused(paused) {
  _duration = _decoder->durationSeconds();
  const QAudioFormat format = outputFormat(*_decoder, device);
  FilterChain::Input input{_decoder->sampleRate(), _decoder->sampleFormat(), &_decoder->channelLayout()};
  _chain = std::make_unique<FilterChain>(input, format.sampleRate(), format.channelCount(), settings);
  auto pull = [this](char* data, qint64 maxBytes) { return render(data, maxBytes); };
  if (device.isNull()) {
    _output = std::make_unique<NullOutput>(format, pull, _clock);
  } else {
    _output = std::make_unique<DeviceOutput>(device, format, pull);
    // Queued, because useClock destroys the output that emits failed; it must run after that
    // emission has returned.
    connect(_output.get(), &VoiceOutput::failed, this, &Voice::useClock, Qt::QueuedConnection);
  }
  // Pause state is set before start, so a voice made paused never starts its output running.
  _output->setPaused(paused);
  _output->start();
  _ticker.setInterval(kTickMs);
  connect(&_ticker, &QTimer::timeout, this, &Voice::tick);
  _ticker.start();
}

Voice::~Voice() = default;

void Voice::setPaused(bool paused) {
  if (_ended) return;
  _paused = paused;
  _output->setPaused(paused);
}

void Voice::seek(double seconds) {
  if (_ended) return;
  try {
    _decoder->seek(seconds);
    _chain->reset();
  } catch (const AudioError& error) {
    end(error.message());
    return;
  }
  _pcm.clear();
  _pcmRead = 0;
  _drained = false;
  // Clamped to [0, duration]. When the duration is unknown (≤ 0), only negatives are raised to 0:
  // seek(-3) gives 0, and seek(500) on a 300 s file gives 300.
  _seekBase = std::clamp(seconds, 0.0, _duration > 0 ? _duration : seconds);
  _handed = 0;
  _sinceDrained.invalidate();
  // Drops audio the device still holds from before the seek, so it is not heard and
  // bufferedSeconds stops counting it.
  _output->flush();
  publishPosition();
}

void Voice::apply(const ChainSettings& settings) {
  if (_ended) return;
  try {
    _chain->apply(settings);
  } catch (const AudioError& error) {
    end(error.message());
  }
}

qint64 Voice::render(char* data, qint64 maxBytes) {
  if (_ended || _paused) return 0;
  const int frameBytes = _output->format().bytesPerFrame();
  try {
    while (_pcm.size() - _pcmRead < maxBytes && !_drained) _drained = !pump();
  } catch (const AudioError& error) {
    // Deferred, since render runs inside the output's read call and end pauses that same output.
    QMetaObject::invokeMethod(this, [this, message = error.message()] { end(message); }, Qt::QueuedConnection);
    return 0;
  }
  qint64 bytes = std::min<qint64>(maxBytes, _pcm.size() - _pcmRead);
  // Only whole frames go out: with 4-byte frames, 1023 bytes become 1020.
  bytes -= bytes % frameBytes;
  if (bytes <= 0) {
    // The first empty read after the drain starts the end timer and records what the output still
    // holds. tick measures against both.
    if (_drained && !_sinceDrained.isValid()) {
      _sinceDrained.start();
      _bufferedAtDrain = _output->bufferedSeconds();
    }
    return 0;
  }
  memcpy(data, _pcm.constData() + _pcmRead, size_t(bytes));
  _pcmRead += bytes;
  // The consumed front is cut off only after more than 64 KiB, not on every read.
  if (_pcmRead > (1 << 16)) {
    _pcm.remove(0, _pcmRead);
    _pcmRead = 0;
  }
  // Output seconds scaled by the chain's rate(). For example, 4410 frames at 44100 Hz is 0.1 s,
  // and at rate 1.5 that counts as 0.15 s.
  const double seconds = double(bytes / frameBytes) / _output->format().sampleRate();
  _handed += seconds * _chain->settings().rate();
  return bytes;
}

// Moves sound one step down the chain; false when the chain has given out everything.
bool Voice::pump() {
  // The decoder is read only when the chain asks for input. A null frame means the source is
  // exhausted, so pushEnd lets a later pull report end.
  switch (_chain->pull(_pcm)) {
    case FilterChain::Pulled::data: return true;
    case FilterChain::Pulled::end: return false;
    case FilterChain::Pulled::needInput: break;
  }
  if (AVFrame* frame = _decoder->next()) {
    _chain->push(frame);
  } else {
    _chain->pushEnd();
  }
  return true;
}

void Voice::tick() {
  if (_ended) return;
  publishPosition();
  if (!_drained || _paused || !_sinceDrained.isValid()) return;
  const double left = _output->bufferedSeconds();
  // Ends once under 1 ms is buffered, or when the time since drain passes the buffered amount plus
  // slack. With 0.12 s buffered at drain, it ends after 0.17 s at most.
  if (left <= 0.001 || _sinceDrained.elapsed() / 1000.0 >= _bufferedAtDrain + kEndSlackSeconds) end({});
}

void Voice::publishPosition() {
  const double rate = _chain->settings().rate();
  // Buffered output has not been heard yet. For example, seek base 10, 2.5 handed, and 0.15
  // buffered at rate 1 gives 12.35.
  double position = _seekBase + _handed - _output->bufferedSeconds() * rate;
  position = std::max(0.0, _duration > 0 ? std::min(position, _duration) : position);
  _status->position.store(position);
}

void Voice::useClock() {
  if (_ended) return;
  // The device went away: the rest plays against a clock from where the device stopped.
  const QAudioFormat format = _output->format();
  // Read before the old output goes, so the clock run starts where the last published position
  // left off, with nothing handed yet.
  const double position = _status->position.load();
  _output.reset();
  _output = std::make_unique<NullOutput>(
      format, [this](char* data, qint64 maxBytes) { return render(data, maxBytes); }, _clock);
  _seekBase = position;
  _handed = 0;
  _output->setPaused(_paused);
  _output->start();
}

void Voice::end(const QString& error) {
  if (_ended) return;
  _ended = true;
  _ticker.stop();
  // A normal end snaps the position to the full duration; an error end keeps the last published
  // one.
  if (error.isEmpty() && _duration > 0) _status->position.store(_duration);
  _status->ended.store(true);
  _output->setPaused(true);
  emit ended(error);
}
