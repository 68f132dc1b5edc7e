// What writing a recording down in 30-second pieces costs over one whisper run on the whole
// file: the same 5-minute recording of speech, the same tiny random-weight model and the same
// decoding settings, measured in turns in one process.
//
//   transcription_bench [rounds, default 3] [minutes, default 5]
//
// Prints the median of each way and, as its last line, chunked_vs_whole=<R> (chunked over
// whole). Both ways include their ffmpeg work: the whole run converts the file once, the
// chunked run cuts every piece and measures the recording.

#include "chunked_transcriber/chunked_transcriber.h"
#include "platform/asset_bundle.h"
#include "platform/preferences.h"
#include "support/await_task.h"
#include "support/whisper_fixtures.h"
#include "transcriber/transcription_settings.h"
#include "transcriber/whisper_ggml_engine.h"
#include "transcriber/whisper_transcriber.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace std::chrono;

namespace {
double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// A few sentences of espeak-ng speech, repeated to the given length, as the recorder's AAC.
bool makeSpeech(const QString& output, int seconds) {
  const QString once = output + QStringLiteral(".once.wav");
  if (!WhisperFixtures::speech(once, 20)) return false;
  const bool made = MediaFixtures::ffmpeg({"-stream_loop", "-1", "-i", once, "-t", QString::number(seconds), "-ar",
                                           "44100", "-ac", "1", "-c:a", "aac", "-b:a", "128k"},
                                          output);
  QFile::remove(once);
  return made;
}

template <typename Run>
double secondsTaken(Run run) {
  QElapsedTimer clock;
  clock.start();
  run();
  return clock.nsecsElapsed() / 1e9;
}
}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  const int minutes = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;

  QTemporaryDir folder;
  const QString support = folder.filePath("support");
  const QString recording = folder.filePath("lecture.m4a");
  if (!WhisperFixtures::tinyModel(support + "/ggml-base.bin") || !makeSpeech(recording, minutes * 60)) {
    std::fprintf(stderr, "could not make the model or the recording\n");
    return 1;
  }

  Preferences preferences(folder.filePath("preferences.json"));
  TranscriptionSettings settings(preferences);
  AssetBundle assets(folder.filePath("assets"));
  WhisperDecoding decoding;
  decoding.temperatureIncrement = 0;
  WhisperTranscriber whisper([support, decoding] { return std::make_unique<WhisperGgmlEngine>(support, decoding); },
                             settings, assets);
  const ChunkedTranscriber chunked(30s, &whisper, support);

  // The model is loaded once by either way; load it before anything is timed.
  awaitTask(whisper.transcribe(recording));
  std::vector<double> whole, pieces;
  for (int round = 0; round < rounds; ++round) {
    whole.push_back(secondsTaken([&] { awaitTask(whisper.transcribe(recording)); }));
    pieces.push_back(secondsTaken([&] { awaitTask(chunked.transcribe(recording, true, {})); }));
    std::fprintf(stderr, "round %d: whole %.2f s, chunked %.2f s\n", round + 1, whole.back(), pieces.back());
  }
  const double wholeSeconds = median(whole);
  const double chunkedSeconds = median(pieces);
  std::printf("recording_minutes=%d rounds=%d whole_s=%.2f chunked_s=%.2f\n", minutes, rounds, wholeSeconds,
              chunkedSeconds);
  std::printf("chunked_vs_whole=%.3f\n", chunkedSeconds / wholeSeconds);
  return 0;
}
