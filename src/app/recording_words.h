#pragma once

#include <QString>

#include <optional>

class RecordingTranscripts;

// What a recording's card knows about its transcript at one moment: the stored text and
// where the recording stands in the transcription queue.
struct RecordingWords {
  // What the transcript part of the card shows, the first that applies.
  enum class Shows { writing, waiting, missing, text };

  std::optional<QString> text;
  bool running = false;  // the queue is writing this recording down now
  qint64 progress = 0;   // the queue's percent, meaningful only while running
  bool queued = false;   // running or waiting
  bool failed = false;   // the last attempt failed
  bool failedForModel = false;  // ... because the speech model is not in place

  // The stored transcript as read, with the queue's state for the path.
  static RecordingWords of(const QString& path, std::optional<QString> text, const RecordingTranscripts& transcripts);

  Shows shows() const;
  // "The transcriber is writing it down…", with " 42%" once there is a percent.
  QString writingLine() const;
  // The progress bar's fill, 0 to 1; none while the percent is still 0 (the bar moves
  // without a value).
  std::optional<double> barValue() const;
  // The line under a recording whose last attempt failed.
  QString failureLine() const;

  bool operator==(const RecordingWords&) const = default;
};
