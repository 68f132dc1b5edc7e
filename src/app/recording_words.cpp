/*
 * Builds a snapshot of one recording's transcript state from the stored text and the queue. What
 * the card shows, and its lines, come from that snapshot alone.
 */
#include "app/recording_words.h"

#include "chunked_transcriber/recording_transcripts.h"
#include "transcriber/whisper_transcriber.h"

#include <algorithm>

RecordingWords RecordingWords::of(const QString& path, std::optional<QString> text,
                                  const RecordingTranscripts& transcripts) {
  RecordingWords words;
  words.text = std::move(text);
  // True only when the queue's current path is this one; a queue with no current recording gives
  // false.
  words.running = transcripts.current().value() == path;
  words.progress = transcripts.progress().value();
  words.queued = transcripts.queued(path);
  words.failed = transcripts.failed(path);
  const QString failure = words.failed ? transcripts.failureOf(path) : QString();
  words.failedForModel =
      WhisperTranscriber::isNoModelText(failure) || failure == WhisperTranscriber::kDamagedModelText;
  return words;
}

RecordingWords::Shows RecordingWords::shows() const {
  if (running) return Shows::writing;
  if (queued) return Shows::waiting;
  if (!text) return Shows::missing;
  return Shows::text;
}

QString RecordingWords::writingLine() const {
  const QString line = QStringLiteral("The transcriber is writing it down…");
  // A progress of 0 shows the line alone; 42 appends " 42%".
  return progress < 1 ? line : line + QLatin1Char(' ') + QString::number(progress) + QLatin1Char('%');
}

QString RecordingWords::failureLine() const {
  if (failedForModel) {
    return QStringLiteral("The transcriber could not write this one down: its speech model is not in place. Get it "
                          "ready under Transcriber in Settings.");
  }
  return QStringLiteral("The transcriber could not write this one down.");
}

std::optional<double> RecordingWords::barValue() const {
  if (progress < 1) return std::nullopt;
  // Clamped to 100, so 42 gives 0.42 and 130 gives 1.0.
  return std::min<double>(progress, 100) / 100.0;
}
