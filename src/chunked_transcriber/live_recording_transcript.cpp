/*
 * Decides in begin whether live listening starts, using the given settings or the shared instance
 * once loaded, and feeds both results through done. When listening does not start, both are
 * completed with none before begin answers.
 */
#include "chunked_transcriber/live_recording_transcript.h"

#include "device_transcriber/device_transcriber.h"
#include "transcriber/transcription_settings.h"

#include <qcoro/qcorofuture.h>

LiveRecordingTranscript::LiveRecordingTranscript(TranscriptionSettings* settings) : _settings(settings) {}

QCoro::Task<bool> LiveRecordingTranscript::begin() {
  TranscriptionSettings& settings = _settings ? *_settings : TranscriptionSettings::instance();
  co_await settings.load();
  bool started = false;
  if (settings.recordings() && settings.preferDevice()) {
    // Live listening needs the device's recogniser.
    started = co_await DeviceTranscriber::available();
  }
  // Completing here means nobody awaiting text() or words() waits on a recogniser that was never
  // started.
  if (!started) done(std::nullopt, std::nullopt);
  co_return started;
}

void LiveRecordingTranscript::cancel() { done(std::nullopt, std::nullopt); }

void LiveRecordingTranscript::done(std::optional<QString> text, std::optional<QList<TimedWords>> words) {
  _text.complete(std::move(text));
  _words.complete(std::move(words));
}
