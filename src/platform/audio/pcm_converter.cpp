/*
 * Converts captured microphone bytes into interleaved 16-bit samples at a requested rate and
 * channel count. When the input is already Int16 at that rate and channel count, no resampler is
 * built and convert copies bytes straight across. Otherwise the constructor builds one
 * libswresample context, and every convert call feeds whole input frames through it. convert
 * appends to the caller's vector, so successive chunks pile up in order.
 */
#include "platform/audio/pcm_converter.h"

#include "platform/audio/audio_error.h"
#include "platform/audio/av_util.h"

namespace {
AVSampleFormat avFormatOf(QAudioFormat::SampleFormat format) {
  switch (format) {
    case QAudioFormat::UInt8: return AV_SAMPLE_FMT_U8;
    case QAudioFormat::Int16: return AV_SAMPLE_FMT_S16;
    case QAudioFormat::Int32: return AV_SAMPLE_FMT_S32;
    case QAudioFormat::Float: return AV_SAMPLE_FMT_FLT;
    default: break;
  }
  // Only the four formats above can be converted. Any other ends construction here, before a
  // resampler context is allocated.
  throw AudioError(QStringLiteral("The microphone delivers a sample format this program cannot read."));
}
}  // namespace

struct PcmConverter::Impl {
  QAudioFormat input;
  int outputRate = 0;
  int outputChannels = 0;
  SwrPtr swr;  // none when the input is already what the file wants
};

PcmConverter::PcmConverter(const QAudioFormat& input, int outputRate, int outputChannels)
    : _impl(std::make_unique<Impl>()) {
  _impl->input = input;
  _impl->outputRate = outputRate;
  _impl->outputChannels = outputChannels;
  // Same format, rate and channel count means bytes can be copied unchanged, so _impl->swr stays
  // empty and convert takes its copy path.
  if (input.sampleFormat() == QAudioFormat::Int16 && input.sampleRate() == outputRate &&
      input.channelCount() == outputChannels)
    return;
  // Layouts come only from channel counts: 1 gives the default mono layout, 2 the default stereo
  // layout.
  AVChannelLayout in{}, out{};
  av_channel_layout_default(&in, input.channelCount());
  av_channel_layout_default(&out, outputChannels);
  SwrContext* swr = nullptr;
  avCheck(swr_alloc_set_opts2(&swr, &out, AV_SAMPLE_FMT_S16, outputRate, &in, avFormatOf(input.sampleFormat()),
                              input.sampleRate(), 0, nullptr),
          QStringLiteral("Could not convert the microphone's sound"));
  // The context is handed to _impl before swr_init can throw, so the member already holds it when
  // the constructor unwinds.
  _impl->swr.reset(swr);
  avCheck(swr_init(swr), QStringLiteral("Could not convert the microphone's sound"));
}

PcmConverter::~PcmConverter() = default;

int PcmConverter::convert(const QByteArray& bytes, std::vector<qint16>& out) {
  const Impl& d = *_impl;
  // A trailing partial frame is dropped. For example, with 4-byte stereo Int16 frames, 10 bytes
  // give 2 frames and 2 bytes are ignored.
  const int inFrames = int(bytes.size() / d.input.bytesPerFrame());
  if (inFrames == 0) return 0;
  const size_t start = out.size();
  if (!d.swr) {
    out.resize(start + size_t(inFrames) * d.outputChannels);
    // Input and output frames have the same layout here, so the bytes fill exactly inFrames *
    // outputChannels samples.
    memcpy(out.data() + start, bytes.constData(), size_t(inFrames) * d.input.bytesPerFrame());
    return inFrames;
  }
  // room is an upper bound on the output frames for this input plus whatever the resampler still
  // holds. The vector is grown to fit it, then trimmed below to the frames actually made.
  const int room = swr_get_out_samples(d.swr.get(), inFrames);
  out.resize(start + size_t(room) * d.outputChannels);
  auto* outData = reinterpret_cast<uint8_t*>(out.data() + start);
  const auto* inData = reinterpret_cast<const uint8_t*>(bytes.constData());
  const int made = avCheck(swr_convert(d.swr.get(), &outData, room, &inData, inFrames),
                           QStringLiteral("Could not convert the microphone's sound"));
  out.resize(start + size_t(made) * d.outputChannels);
  return made;
}
