/*
 * Turns decoded frames into 16-bit interleaved PCM through one libavfilter graph: an abuffer
 * source, an optional atempo, an optional rubberband, then volume and aformat into an abuffersink.
 * build() makes a whole graph from the input description and the current settings, and replaces
 * _graph only at its end, so an error part way through leaves the previous graph in place. Callers
 * push frames and pull until needInput; after pushEnd, pull reports end once the sink is drained.
 * apply() retunes the live graph with filter commands, or rebuilds it when a filter must come or
 * go.
 */
#include "platform/audio/filter_chain.h"

#include "platform/audio/audio_error.h"
#include "platform/audio/av_util.h"
#include "platform/ffmpeg_log.h"

extern "C" {
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
}

#include <algorithm>

namespace {
// Twelve significant digits in 'g' form, so a value such as 1.25 reaches the filter text as
// "1.25".
QByteArray number(double value) { return QByteArray::number(value, 'g', 12); }

// The pitch is a product of two settings, so it is clamped here before it reaches rubberband.
double clampRubberband(double value) {
  return std::clamp(value, ChainSettings::kMinRubberband, ChainSettings::kMaxRubberband);
}

// avfilter_inout_free takes a pointer to the pointer and frees the whole linked list.
struct InOutFree {
  void operator()(AVFilterInOut* list) const { avfilter_inout_free(&list); }
};
}  // namespace

// A new Graph starts with ended false, so every rebuild also forgets an earlier pushEnd.
struct FilterChain::Graph {
  AvFilterGraphPtr graph{avfilter_graph_alloc()};
  AVFilterContext* source = nullptr;
  AVFilterContext* sink = nullptr;
  AvFramePtr frame{av_frame_alloc()};
  bool ended = false;
};

FilterChain::FilterChain(const Input& input, int outputRate, int outputChannels, const ChainSettings& settings)
    : _input(input), _outputRate(outputRate), _outputChannels(outputChannels), _settings(settings) {
  build();
}

FilterChain::~FilterChain() = default;

void FilterChain::build() {
  routeFfmpegLog();
  auto graph = std::make_unique<Graph>();
  AVFilterGraph* g = graph->graph.get();
  // One thread: the graph's work stays on the thread that pushes and pulls.
  g->nb_threads = 1;
  char layout[128] = {};
  av_channel_layout_describe(_input.layout, layout, sizeof layout);
  // The time base is one sample, so timestamps count samples; at 44100 Hz this reads
  // "time_base=1/44100".
  const QByteArray sourceArgs = "sample_rate=" + QByteArray::number(_input.sampleRate) + ":sample_fmt=" +
                                av_get_sample_fmt_name(AVSampleFormat(_input.sampleFormat)) +
                                ":channel_layout=" + layout + ":time_base=1/" +
                                QByteArray::number(_input.sampleRate);
  const QString what = QStringLiteral("Could not set up playback");
  avCheck(avfilter_graph_create_filter(&graph->source, avfilter_get_by_name("abuffer"), "in", sourceArgs.constData(),
                                       nullptr, g),
          what);
  avCheck(avfilter_graph_create_filter(&graph->sink, avfilter_get_by_name("abuffersink"), "out", nullptr, nullptr, g),
          what);

  QByteArray chain;
  // Each optional part ends in a comma for the fixed tail to follow: with only atempo at a played
  // tempo of 1.5, volume 0.8 and a 48000 Hz stereo output, the chain reads
  // "atempo=tempo=1.5,volume=volume=0.8,aformat=sample_fmts=s16:sample_rates=48000:channel_layouts=stereo".
  if (_settings.hasTempo()) chain += "atempo=tempo=" + number(_settings.playedTempo()) + ",";
  if (_settings.hasRubberband())
    chain += "rubberband=tempo=" + number(_settings.playedSpeed()) +
             ":pitch=" + number(clampRubberband(_settings.speed * _settings.shift)) + ",";
  chain += "volume=volume=" + number(_settings.volume) + ",aformat=sample_fmts=s16:sample_rates=" +
           QByteArray::number(_outputRate) + ":channel_layouts=" + (_outputChannels == 1 ? "mono" : "stereo");

  // The open output labelled "in" is the source and the open input labelled "out" is the sink; the
  // parser links the chain's ends to them.
  std::unique_ptr<AVFilterInOut, InOutFree> outputs(avfilter_inout_alloc());
  std::unique_ptr<AVFilterInOut, InOutFree> inputs(avfilter_inout_alloc());
  outputs->name = av_strdup("in");
  outputs->filter_ctx = graph->source;
  inputs->name = av_strdup("out");
  inputs->filter_ctx = graph->sink;
  // Released to raw pointers because the parser rewrites them to what stays unlinked; both are
  // freed before the result is checked, so a parse error leaks nothing.
  AVFilterInOut* in = inputs.release();
  AVFilterInOut* out = outputs.release();
  const int parsed = avfilter_graph_parse_ptr(g, chain.constData(), &in, &out, nullptr);
  avfilter_inout_free(&in);
  avfilter_inout_free(&out);
  avCheck(parsed, what);
  // Only after configuration succeeds does the new graph replace the old, dropping whatever the
  // old one held.
  avCheck(avfilter_graph_config(g, nullptr), what);
  _graph = std::move(graph);
}

void FilterChain::push(AVFrame* frame) {
  if (_graph->ended) return;
  // KEEP_REF makes the source take its own reference, so the caller's frame stays the caller's to
  // unref.
  avCheck(av_buffersrc_add_frame_flags(_graph->source, frame, AV_BUFFERSRC_FLAG_KEEP_REF),
          QStringLiteral("Could not play the sound"));
}

void FilterChain::pushEnd() {
  if (_graph->ended) return;
  _graph->ended = true;
  // A null frame tells the source that the stream is over.
  const int code = av_buffersrc_add_frame_flags(_graph->source, nullptr, 0);
  // rubberband refuses its end-of-stream flush once it has had a command; what it
  // has given out is all there is.
  if (code < 0 && code != AVERROR(EPERM) && code != AVERROR_EOF) avCheck(code, QStringLiteral("Could not play the sound"));
}

FilterChain::Pulled FilterChain::pull(QByteArray& out) {
  AVFrame* frame = _graph->frame.get();
  const int code = av_buffersink_get_frame(_graph->sink, frame);
  // EAGAIN before pushEnd means the graph wants more frames; after it, nothing more will come.
  if (code == AVERROR(EAGAIN)) return _graph->ended ? Pulled::end : Pulled::needInput;
  if (code == AVERROR_EOF || code == AVERROR(EPERM)) return Pulled::end;
  avCheck(code, QStringLiteral("Could not play the sound"));
  // s16 is a single interleaved plane of 2-byte samples: 1024 stereo samples append 4096 bytes.
  out.append(reinterpret_cast<const char*>(frame->data[0]), frame->nb_samples * _outputChannels * 2);
  av_frame_unref(frame);
  return Pulled::data;
}

void FilterChain::apply(const ChainSettings& settings) {
  const ChainSettings old = _settings;
  _settings = settings;
  // Commands can change values but not which filters exist, so adding or removing atempo or
  // rubberband rebuilds.
  if (old.hasTempo() != settings.hasTempo() || old.hasRubberband() != settings.hasRubberband()) {
    build();
    return;
  }
  // The target is matched against each filter's type name, so "volume" reaches the chain's one
  // volume filter.
  if (settings.volume != old.volume) send("volume", "volume", settings.volume);
  if (settings.hasTempo() && settings.tempo != old.tempo) send("atempo", "tempo", settings.playedTempo());
  if (settings.hasRubberband()) {
    if (settings.speed != old.speed) send("rubberband", "tempo", settings.playedSpeed());
    // The pitch follows speed times shift, so a speed change alone sends both the tempo and the
    // pitch commands.
    if (settings.speed * settings.shift != old.speed * old.shift)
      send("rubberband", "pitch", clampRubberband(settings.speed * settings.shift));
  }
}

void FilterChain::reset() { build(); }

void FilterChain::send(const char* filter, const char* command, double value) {
  // The filter's reply lands here and is not read.
  char answer[256] = {};
  avCheck(avfilter_graph_send_command(_graph->graph.get(), filter, command, number(value).constData(), answer,
                                      sizeof answer, 0),
          QStringLiteral("Could not change the sound"));
}
