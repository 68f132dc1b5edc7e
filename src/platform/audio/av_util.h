#pragma once

// FFmpeg glue shared by the audio layer's sources. Internal: public headers never include it.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavfilter/avfilter.h>
#include <libavformat/avformat.h>
#include <libavutil/frame.h>
#include <libswresample/swresample.h>
}

#include <QString>

#include <memory>

// Failures reach callers as AudioError.
QString avErrorText(int code);
// "file:" keeps FFmpeg from reading a colon in a file name as a protocol.
QByteArray avFileUrl(const QString& path);
// Throws AudioError "<what>: <FFmpeg's reason>" when code is negative; returns code.
int avCheck(int code, const QString& what);

struct AvFrameFree {
  void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct AvPacketFree {
  void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct AvCodecContextFree {
  void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct AvInputClose {
  void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
struct AvFilterGraphFree {
  void operator()(AVFilterGraph* graph) const { avfilter_graph_free(&graph); }
};
struct SwrFree {
  void operator()(SwrContext* context) const { swr_free(&context); }
};

using AvFramePtr = std::unique_ptr<AVFrame, AvFrameFree>;
using AvPacketPtr = std::unique_ptr<AVPacket, AvPacketFree>;
using AvCodecContextPtr = std::unique_ptr<AVCodecContext, AvCodecContextFree>;
using AvInputPtr = std::unique_ptr<AVFormatContext, AvInputClose>;
using AvFilterGraphPtr = std::unique_ptr<AVFilterGraph, AvFilterGraphFree>;
using SwrPtr = std::unique_ptr<SwrContext, SwrFree>;
