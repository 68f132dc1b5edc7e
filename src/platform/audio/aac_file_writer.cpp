#include "platform/audio/aac_file_writer.h"

#include "platform/audio/audio_error.h"
#include "platform/audio/av_util.h"
#include "platform/ffmpeg_log.h"

#include <QElapsedTimer>
#include <QFile>

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <vector>

namespace {
constexpr int kIoBufferSize = 64 * 1024;
constexpr qint64 kSyncIntervalMs = 1000;
}  // namespace

struct AacFileWriter::Impl {
  QFile file;
  AVFormatContext* muxer = nullptr;
  AVIOContext* io = nullptr;
  AvCodecContextPtr encoder;
  AVStream* stream = nullptr;
  AvFramePtr frame;
  AvPacketPtr packet;
  std::vector<std::vector<float>> pending;  // per channel, not yet a whole encoder frame
  qint64 nextPts = 0;
  qint64 frames = 0;
  int channels = 1;
  bool headerWritten = false;
  bool finished = false;
  bool fileFailed = false;  // the file refused a write; it holds the reason
  int syncErrno = 0;
  QElapsedTimer sinceSync;

  ~Impl() {
    if (muxer) {
      muxer->pb = nullptr;
      avformat_free_context(muxer);
    }
    if (io) {
      av_freep(&io->buffer);
      avio_context_free(&io);
    }
  }

  // Our own I/O, so every flush reaches the kernel and we may sync the file to disk.
  static int writePacket(void* opaque, uint8_t* data, int size) {
    auto* self = static_cast<Impl*>(opaque);
    if (!writeWhole(self->file, reinterpret_cast<const char*>(data), size)) {
      self->fileFailed = true;
      return AVERROR(EIO);
    }
    return size;
  }
  static int64_t seekFile(void* opaque, int64_t offset, int whence) {
    auto* self = static_cast<Impl*>(opaque);
    if (whence == AVSEEK_SIZE) return self->file.size();
    qint64 target = offset;
    if ((whence & ~AVSEEK_FORCE) == SEEK_CUR) target += self->file.pos();
    if ((whence & ~AVSEEK_FORCE) == SEEK_END) target += self->file.size();
    if (!self->file.seek(target)) return AVERROR(EIO);
    return target;
  }

  [[noreturn]] void fail(const QString& what, int code) {
    if (fileFailed) throwFileError(what, file);
    const QString message = what + QStringLiteral(" \"") + file.fileName() + QStringLiteral("\": ");
    if (syncErrno == ENOSPC || syncErrno == EDQUOT)
      throw DiskFullError(message + QString::fromLocal8Bit(strerror(syncErrno)));
    throw AudioError(message + (syncErrno != 0 ? QString::fromLocal8Bit(strerror(syncErrno)) : avErrorText(code)));
  }

  // The encoder first: a format it refuses must fail before there is a file to leave behind.
  void open(int sampleRate, int bitRate) {
    routeFfmpegLog();
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_AAC);
    if (!codec) throw AudioError(QStringLiteral("This FFmpeg has no AAC encoder."));
    encoder.reset(avcodec_alloc_context3(codec));
    encoder->sample_fmt = AV_SAMPLE_FMT_FLTP;
    encoder->sample_rate = sampleRate;
    av_channel_layout_default(&encoder->ch_layout, channels);
    encoder->bit_rate = bitRate;
    encoder->profile = FF_PROFILE_AAC_LOW;
    encoder->time_base = AVRational{1, sampleRate};

    avCheck(avformat_alloc_output_context2(&muxer, nullptr, "ipod", nullptr), QStringLiteral("Could not make an .m4a"));
    if (muxer->oformat->flags & AVFMT_GLOBALHEADER) encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    // The fast coder encodes about twice as fast as the default two-loop search, with no
    // difference one hears at 128 kbit/s mono, and leaves the recording thread idle.
    AVDictionary* coderOptions = nullptr;
    av_dict_set(&coderOptions, "aac_coder", "fast", 0);
    const int opened = avcodec_open2(encoder.get(), codec, &coderOptions);
    av_dict_free(&coderOptions);
    if (opened < 0) fail(QStringLiteral("Could not start the AAC encoder for"), opened);

    // Unbuffered: every packet reaches the kernel at once, and a write that fails says why.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
      throw AudioError(QStringLiteral("Could not create \"") + file.fileName() + QStringLiteral("\": ") +
                       file.errorString());

    stream = avformat_new_stream(muxer, nullptr);
    avcodec_parameters_from_context(stream->codecpar, encoder.get());
    stream->time_base = encoder->time_base;

    auto* buffer = static_cast<unsigned char*>(av_malloc(kIoBufferSize));
    io = avio_alloc_context(buffer, kIoBufferSize, 1, this, nullptr, &Impl::writePacket, &Impl::seekFile);
    muxer->pb = io;

    AVDictionary* options = nullptr;
    // empty_moov writes the header first; frag_duration cuts fragments by time (an audio-only
    // file has no key frames for frag_keyframe to cut on). 0.8 s plus the capture buffer keeps
    // what a crash can lose under a second.
    av_dict_set(&options, "movflags", "empty_moov+default_base_moof", 0);
    av_dict_set(&options, "frag_duration", "800000", 0);
    const int code = avformat_write_header(muxer, &options);
    av_dict_free(&options);
    if (code < 0) fail(QStringLiteral("Could not write"), code);
    headerWritten = true;
    avio_flush(io);

    frame.reset(av_frame_alloc());
    packet.reset(av_packet_alloc());
    pending.assign(channels, {});
    sinceSync.start();
  }

  // Encodes count samples per channel starting at offset of the pending buffers.
  void encode(size_t offset, int count) {
    AVFrame* f = frame.get();
    av_frame_unref(f);
    f->nb_samples = count;
    f->format = encoder->sample_fmt;
    f->sample_rate = encoder->sample_rate;
    av_channel_layout_copy(&f->ch_layout, &encoder->ch_layout);
    avCheck(av_frame_get_buffer(f, 0), QStringLiteral("Out of memory"));
    for (int c = 0; c < channels; ++c) memcpy(f->data[c], pending[c].data() + offset, sizeof(float) * count);
    f->pts = nextPts;
    nextPts += count;
    send(f);
  }

  void send(AVFrame* f) {
    if (int code = avcodec_send_frame(encoder.get(), f); code < 0) fail(QStringLiteral("Could not encode"), code);
    while (true) {
      const int code = avcodec_receive_packet(encoder.get(), packet.get());
      if (code == AVERROR(EAGAIN) || code == AVERROR_EOF) break;
      if (code < 0) fail(QStringLiteral("Could not encode"), code);
      av_packet_rescale_ts(packet.get(), encoder->time_base, stream->time_base);
      packet->stream_index = stream->index;
      if (int written = av_write_frame(muxer, packet.get()); written < 0) fail(QStringLiteral("Could not write"), written);
    }
    avio_flush(io);
    if (io->error < 0) fail(QStringLiteral("Could not write"), io->error);
    if (sinceSync.elapsed() >= kSyncIntervalMs) sync();
  }

  void sync() {
    // A killed program loses nothing the kernel has; a dead computer loses what is not on disk,
    // and a sync that fails means the disk may not have it.
    if (fdatasync(file.handle()) != 0) {
      syncErrno = errno;
      fail(QStringLiteral("Could not save"), AVERROR(EIO));
    }
    sinceSync.restart();
  }
};

AacFileWriter::AacFileWriter(const QString& path, int sampleRate, int channels, int bitRate)
    : _impl(std::make_unique<Impl>()) {
  _impl->file.setFileName(path);
  _impl->channels = channels;
  try {
    _impl->open(sampleRate, bitRate);
  } catch (const AudioError&) {
    // A file this writer made, but could not start, is no recording.
    if (_impl->file.isOpen()) {
      _impl->file.close();
      QFile::remove(path);
    }
    throw;
  }
}

bool AacFileWriter::acceptsSampleRate(int sampleRate) {
  const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_AAC);
  if (!codec || !codec->supported_samplerates) return false;
  for (const int* rate = codec->supported_samplerates; *rate != 0; ++rate)
    if (*rate == sampleRate) return true;
  return false;
}

AacFileWriter::~AacFileWriter() {
  if (_impl->headerWritten && !_impl->finished) {
    try {
      finish();
    } catch (const AudioError&) {
      // The fragments already written stay playable.
    }
  }
}

void AacFileWriter::write(const qint16* samples, int frames) {
  Impl& d = *_impl;
  for (int c = 0; c < d.channels; ++c) {
    auto& out = d.pending[c];
    const size_t start = out.size();
    out.resize(start + frames);
    for (int i = 0; i < frames; ++i) out[start + i] = samples[i * d.channels + c] / 32768.0f;
  }
  d.frames += frames;
  const size_t frameSize = size_t(d.encoder->frame_size);
  size_t used = 0;
  while (d.pending[0].size() - used >= frameSize) {
    d.encode(used, int(frameSize));
    used += frameSize;
  }
  for (auto& channel : d.pending) channel.erase(channel.begin(), channel.begin() + used);
}

void AacFileWriter::finish() {
  Impl& d = *_impl;
  if (d.finished) return;
  d.finished = true;
  if (!d.pending[0].empty()) d.encode(0, int(d.pending[0].size()));
  d.send(nullptr);
  if (int code = av_write_trailer(d.muxer); code < 0) d.fail(QStringLiteral("Could not finish"), code);
  avio_flush(d.io);
  d.sync();
  d.file.close();
}

qint64 AacFileWriter::framesWritten() const { return _impl->frames; }

