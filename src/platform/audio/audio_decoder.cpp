/*
 * Wraps FFmpeg demuxing and decoding of one audio stream behind a pull interface. open picks the
 * best audio stream and its decoder. next alternates between taking decoded frames and feeding
 * packets, and sends an empty packet once input ends so the decoder gives out its buffered tail.
 * seek moves the demuxer to a point at or before the target and records a sample count that trim
 * uses to cut the frames that follow.
 */
#include "platform/audio/audio_decoder.h"

#include "platform/audio/audio_error.h"
#include "platform/audio/av_util.h"
#include "platform/ffmpeg_log.h"

#include <cmath>

struct AudioDecoder::Impl {
  QString path;
  AvInputPtr input;
  AvCodecContextPtr codec;
  AvPacketPtr packet{av_packet_alloc()};
  AvFramePtr frame{av_frame_alloc()};
  int stream = -1;
  AVRational timeBase{1, 1};
  double duration = 0;
  // Counted at the codec's sample rate, the same units trim rescales frame timestamps into; -1
  // means no trim is pending.
  qint64 skipUntil = -1;  // in samples: frames before a seek target are trimmed away
  bool inputDone = false;
  int badPackets = 0;

  [[noreturn]] void fail(const QString& what, int code) {
    throw AudioError(what + QStringLiteral(" \"") + path + QStringLiteral("\": ") + avErrorText(code));
  }

  void open() {
    routeFfmpegLog();
    AVFormatContext* context = nullptr;
    if (int code = avformat_open_input(&context, avFileUrl(path).constData(), nullptr, nullptr); code < 0)
      fail(QStringLiteral("Could not open"), code);
    input.reset(context);
    if (int code = avformat_find_stream_info(context, nullptr); code < 0) fail(QStringLiteral("Could not read"), code);
    const AVCodec* decoder = nullptr;
    stream = av_find_best_stream(context, AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
    if (stream < 0 || !decoder)
      throw AudioError(QStringLiteral("There is no sound in \"") + path + QStringLiteral("\"."));
    AVStream* audio = context->streams[stream];
    timeBase = audio->time_base;
    codec.reset(avcodec_alloc_context3(decoder));
    avcodec_parameters_to_context(codec.get(), audio->codecpar);
    // Gives the decoder the stream's time base, so frame timestamps arrive in the stream units
    // that trim rescales.
    codec->pkt_timebase = timeBase;
    if (int code = avcodec_open2(codec.get(), decoder, nullptr); code < 0) fail(QStringLiteral("Could not decode"), code);
    // The container's duration is in AV_TIME_BASE units and the stream's is in its own time base;
    // with neither, duration stays 0 and seek clamps only at 0.
    if (context->duration > 0) duration = context->duration / double(AV_TIME_BASE);
    else if (audio->duration > 0) duration = audio->duration * av_q2d(timeBase);
  }

  // Frames that start before the seek target lose their head; frames wholly before it vanish.
  bool trim(AVFrame* f) {
    if (skipUntil < 0) return true;
    // A frame without a timestamp is taken to start at the target, so skip is 0 and the frame is
    // kept whole.
    const qint64 start = f->best_effort_timestamp == AV_NOPTS_VALUE
                             ? skipUntil
                             : av_rescale_q(f->best_effort_timestamp, timeBase, AVRational{1, f->sample_rate});
    const qint64 skip = skipUntil - start;
    if (skip <= 0) {
      skipUntil = -1;
      return true;
    }
    // A frame wholly before the target is dropped, and skipUntil stays set for the next one.
    if (skip >= f->nb_samples) return false;
    // Example: skipUntil 66150 and a frame of 1024 samples starting at 65536 give a skip of 614,
    // so the frame keeps its last 410 samples.
    const int bytes = av_get_bytes_per_sample(AVSampleFormat(f->format));
    const int channels = f->ch_layout.nb_channels;
    if (av_sample_fmt_is_planar(AVSampleFormat(f->format))) {
      // Planar formats have one pointer per channel; interleaved samples share one pointer, so it
      // moves past every channel's samples.
      for (int c = 0; c < channels; ++c) f->extended_data[c] += skip * bytes;
    } else {
      f->extended_data[0] += skip * bytes * channels;
    }
    // data mirrors the first pointers of extended_data, so readers of either field see the trimmed
    // start.
    for (int c = 0; c < AV_NUM_DATA_POINTERS && c < channels; ++c) f->data[c] = f->extended_data[c];
    f->nb_samples -= int(skip);
    skipUntil = -1;
    return true;
  }
};

AudioDecoder::AudioDecoder(const QString& path) : _impl(std::make_unique<Impl>()) {
  _impl->path = path;
  _impl->open();
}

AudioDecoder::~AudioDecoder() = default;

int AudioDecoder::sampleRate() const { return _impl->codec->sample_rate; }
int AudioDecoder::sampleFormat() const { return _impl->codec->sample_fmt; }
const AVChannelLayout& AudioDecoder::channelLayout() const { return _impl->codec->ch_layout; }
double AudioDecoder::durationSeconds() const { return _impl->duration; }

AVFrame* AudioDecoder::next() {
  Impl& d = *_impl;
  while (true) {
    av_frame_unref(d.frame.get());
    const int received = avcodec_receive_frame(d.codec.get(), d.frame.get());
    if (received == 0) {
      if (d.trim(d.frame.get())) return d.frame.get();
      continue;
    }
    if (received == AVERROR_EOF) return nullptr;
    if (received != AVERROR(EAGAIN)) d.fail(QStringLiteral("Could not decode"), received);
    if (d.inputDone) {
      avcodec_send_packet(d.codec.get(), nullptr);
      continue;
    }
    const int read = av_read_frame(d.input.get(), d.packet.get());
    // A read error at the end of the file counts as the end, so the frames the decoder still holds
    // can come out.
    if (read == AVERROR_EOF || (read < 0 && avio_feof(d.input->pb))) {
      d.inputDone = true;
      avcodec_send_packet(d.codec.get(), nullptr);
      continue;
    }
    if (read < 0) d.fail(QStringLiteral("Could not read"), read);
    // Packets from other streams are dropped without being decoded.
    if (d.packet->stream_index == d.stream) {
      const int sent = avcodec_send_packet(d.codec.get(), d.packet.get());
      // A damaged packet costs a few milliseconds of sound, not the whole file.
      if (sent < 0 && sent != AVERROR(EAGAIN)) ++d.badPackets;
    }
    av_packet_unref(d.packet.get());
  }
}

void AudioDecoder::seek(double seconds) {
  Impl& d = *_impl;
  seconds = std::max(0.0, d.duration > 0 ? std::min(seconds, d.duration) : seconds);
  // Example: 2.5 seconds in a 2-second file clamps to 2, which becomes 2000000 in AV_TIME_BASE
  // units before it is rescaled to the stream's time base.
  const qint64 target = av_rescale_q(qint64(std::llround(seconds * AV_TIME_BASE)), AV_TIME_BASE_Q, d.timeBase);
  // A max_ts equal to the target lands on a seek point at or before it; trim later cuts the
  // difference.
  if (int code = avformat_seek_file(d.input.get(), d.stream, INT64_MIN, target, target, 0); code < 0)
    d.fail(QStringLiteral("Could not seek in"), code);
  // Without this, frames the decoder held from before the seek would come out first.
  avcodec_flush_buffers(d.codec.get());
  d.inputDone = false;
  // Example: at 48000 Hz, a seek to 2 seconds trims away everything before sample 96000.
  d.skipUntil = qint64(std::llround(seconds * d.codec->sample_rate));
}
