#pragma once

#include "platform/audio/chain_settings.h"

#include <QByteArray>

#include <algorithm>

#include <memory>

struct AVFrame;
struct AVChannelLayout;

// A libavfilter graph from decoded frames to 16-bit interleaved PCM at a fixed rate and
// channel count. Used on the engine's thread only.
class FilterChain {
public:
  struct Input {
    int sampleRate = 0;
    int sampleFormat = 0;  // an AVSampleFormat
    const AVChannelLayout* layout = nullptr;
  };
  enum class Pulled { data, needInput, end };

  // Throws AudioError when the graph cannot be made.
  FilterChain(const Input& input, int outputRate, int outputChannels, const ChainSettings& settings);
  ~FilterChain();

  void push(AVFrame* frame);
  void pushEnd();
  // Appends what the graph has ready to out.
  Pulled pull(QByteArray& out);
  // Applies new settings: live commands when the same filters serve, else a new graph
  // (whatever the old one held back is dropped, which a seek wants anyway).
  void apply(const ChainSettings& settings);
  // Drops everything buffered and starts a fresh graph with the current settings.
  void reset();

  const ChainSettings& settings() const { return _settings; }

private:
  struct Graph;
  void build();
  void send(const char* filter, const char* command, double value);

  Input _input;
  int _outputRate;
  int _outputChannels;
  ChainSettings _settings;
  std::unique_ptr<Graph> _graph;
};
