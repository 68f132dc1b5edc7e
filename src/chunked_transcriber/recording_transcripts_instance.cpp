#include "chunked_transcriber/recording_transcripts.h"

#include "base/state_error.h"

// Stands in until the chunked transcriber is part of the build: every queued recording
// fails, so nothing is written down yet.
RecordingTranscripts& RecordingTranscripts::instance() {
  static auto* transcripts = new RecordingTranscripts([](QString, bool, PercentCallback) -> QCoro::Task<QString> {
    throw StateError(QStringLiteral("The transcriber is not built in yet."));
    co_return QString();
  });
  return *transcripts;
}
