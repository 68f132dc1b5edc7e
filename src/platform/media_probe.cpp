/*
 * Opens a file with libavformat, reads its stream information and turns the container length and
 * each stream's type, codec, cover-art flag and sample rate into text. A failure to open or to
 * read stream information throws MediaProbeError with the path and FFmpeg's message. Once opened,
 * the context is owned by FormatContext, so it is closed on every return and throw.
 */
#include "platform/media_probe.h"

#include "platform/ffmpeg_log.h"

#include <QFileInfo>

extern "C" {
#include <libavformat/avformat.h>
#include <libavcodec/avcodec.h>
#include <libavutil/avutil.h>
}

#include <memory>

namespace {

struct FormatCloser {
  void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
using FormatContext = std::unique_ptr<AVFormatContext, FormatCloser>;

QString errorText(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return QString::fromUtf8(text);
}

QString typeName(AVMediaType type) {
  const char* name = av_get_media_type_string(type);
  return name ? QString::fromLatin1(name) : QStringLiteral("unknown");
}

}  // namespace

MediaInfo MediaProbe::probe(const QString& path) {
  // "file:" keeps a colon in the name from being read as a protocol ("take:2.wav").
  const QByteArray url = "file:" + QFileInfo(path).absoluteFilePath().toUtf8();
  routeFfmpegLog();
  AVFormatContext* raw = nullptr;
  // On failure avformat_open_input frees the context and leaves raw null, which is why it is
  // wrapped only after success.
  int code = avformat_open_input(&raw, url.constData(), nullptr, nullptr);
  if (code < 0) {
    throw MediaProbeError((path + QStringLiteral(": ") + errorText(code)).toStdString());
  }
  FormatContext context(raw);
  code = avformat_find_stream_info(context.get(), nullptr);
  if (code < 0) {
    throw MediaProbeError((path + QStringLiteral(": ") + errorText(code)).toStdString());
  }
  MediaInfo info;
  // An unknown length (AV_NOPTS_VALUE) or a negative one leaves duration empty.
  if (context->duration != AV_NOPTS_VALUE && context->duration >= 0) {
    // The length is in AV_TIME_BASE units (microseconds): 12345000 becomes 12.345 seconds, written
    // as "12.345000".
    info.duration = QString::number(double(context->duration) / AV_TIME_BASE, 'f', 6);
  }
  for (unsigned i = 0; i < context->nb_streams; ++i) {
    const AVCodecParameters* parameters = context->streams[i]->codecpar;
    StreamInfo stream{typeName(parameters->codec_type), QString()};
    // When FFmpeg has no name for the codec, codec stays empty.
    if (const char* codec = avcodec_get_name(parameters->codec_id)) stream.codec = QString::fromLatin1(codec);
    stream.picture = (context->streams[i]->disposition & AV_DISPOSITION_ATTACHED_PIC) != 0;
    // Only audio streams with a positive rate get one; every other stream keeps an empty
    // sampleRate.
    if (parameters->codec_type == AVMEDIA_TYPE_AUDIO && parameters->sample_rate > 0) {
      stream.sampleRate = QString::number(parameters->sample_rate);
    }
    info.streams.append(stream);
  }
  return info;
}
