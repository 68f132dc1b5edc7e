// Measures the audio layer's two heavy paths and prints, as its last line,
//   encode_x_realtime=<E> playback_cpu_percent=<P>
// E: seconds of sound encoded to a fragmented AAC .m4a per second of wall time (goal >= 100).
// P: CPU time of decoding that .m4a through the voice filter chain (tempo 1.5, pitch shift,
//    volume) as a percentage of how long it plays at that tempo (goal <= 10).
// Usage: audio_io_bench [seconds of sound, default 300]

#include "platform/audio/aac_file_writer.h"
#include "platform/audio/audio_decoder.h"
#include "platform/audio/av_util.h"
#include "platform/audio/filter_chain.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <ctime>
#include <random>
#include <vector>

namespace {
constexpr int kRate = 44100;

// Speech-like enough to keep the encoder busy: a few drifting partials, noise and pauses.
std::vector<qint16> makeSound(double seconds) {
  std::vector<qint16> samples(size_t(seconds * kRate));
  std::mt19937 random(7);
  std::normal_distribution<double> noise(0.0, 0.03);
  for (size_t i = 0; i < samples.size(); ++i) {
    const double t = double(i) / kRate;
    const double pitch = 140 + 40 * std::sin(2 * M_PI * 0.7 * t);
    const double envelope = 0.5 + 0.5 * std::sin(2 * M_PI * 2.5 * t);
    double value = 0;
    for (int partial = 1; partial <= 6; ++partial) value += std::sin(2 * M_PI * pitch * partial * t) / partial;
    value = 0.3 * envelope * value + noise(random);
    samples[i] = qint16(std::clamp(value, -1.0, 1.0) * 32767);
  }
  return samples;
}

double threadCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return double(now.tv_sec) + now.tv_nsec / 1e9;
}

double encode(const std::vector<qint16>& sound, const QString& path) {
  QElapsedTimer wall;
  wall.start();
  AacFileWriter writer(path, kRate, 1, 128000);
  // 100 ms pieces, as capture delivers them.
  const int piece = kRate / 10;
  for (size_t at = 0; at < sound.size(); at += piece)
    writer.write(sound.data() + at, int(std::min<size_t>(piece, sound.size() - at)));
  writer.finish();
  return wall.nsecsElapsed() / 1e9;
}

// Returns the CPU seconds spent and the seconds of sound that came out.
std::pair<double, double> play(const QString& path) {
  const double start = threadCpuSeconds();
  AudioDecoder decoder(path);
  ChainSettings settings;
  settings.tempo = 1.5;
  settings.shift = 1.25;
  settings.volume = 0.8;
  settings.pitchFilter = true;
  FilterChain chain({decoder.sampleRate(), decoder.sampleFormat(), &decoder.channelLayout()}, kRate, 1, settings);
  QByteArray pcm;
  qint64 bytes = 0;
  while (true) {
    const FilterChain::Pulled pulled = chain.pull(pcm);
    if (pulled == FilterChain::Pulled::end) break;
    if (pulled == FilterChain::Pulled::needInput) {
      if (AVFrame* frame = decoder.next()) {
        chain.push(frame);
      } else {
        chain.pushEnd();
      }
    }
    bytes += pcm.size();
    pcm.clear();
  }
  return {threadCpuSeconds() - start, bytes / 2.0 / kRate};
}
}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  const double seconds = argc > 1 ? std::atof(argv[1]) : 300.0;
  QTemporaryDir folder;
  const QString path = folder.filePath("bench.m4a");
  const std::vector<qint16> sound = makeSound(seconds);

  const double encodeWall = encode(sound, path);
  const double encodeRate = seconds / encodeWall;
  std::printf("encoded %.0f s of sound to AAC .m4a in %.2f s of wall time\n", seconds, encodeWall);

  const auto [cpu, heard] = play(path);
  const double percent = 100.0 * cpu / heard;
  std::printf("played it at tempo 1.5 with pitch shift and volume: %.2f s of CPU, %.0f s out\n", cpu, heard);
  std::printf("encode_x_realtime=%.1f playback_cpu_percent=%.2f\n", encodeRate, percent);
  return 0;
}
