#pragma once

#include "media/timed_words.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

// Where the finished transcript of each recording is kept.
class TranscriptShelf {
public:
  virtual ~TranscriptShelf() = default;

  // The stored transcript, or none when there is none or it cannot be read.
  virtual std::optional<QString> read(const QString& recording) const = 0;
  // The timed words kept beside the transcript, when they are there, readable and agree with
  // its text (`TimedWords::agree`: a transcript changed by another program leaves them
  // behind); none otherwise.
  virtual std::optional<QList<TimedWords>> readWords(const QString& recording) const = 0;
  // Replaces the transcript and its timed words; without words, old ones go. Failures reach
  // the caller as FileError.
  virtual QCoro::Task<void> write(QString recording, QString text, std::optional<QList<TimedWords>> words) const = 0;
  // Replaces the transcript alone; timed words kept for an earlier text go.
  QCoro::Task<void> write(QString recording, QString text) const {
    return write(std::move(recording), std::move(text), std::nullopt);
  }
  // Whether the recording itself is still there.
  virtual bool exists(const QString& recording) const = 0;
  // Removes the transcript if there is one; a failure is only logged.
  virtual QCoro::Task<void> deleted(QString recording) const = 0;
  // Moves the transcript along with a renamed recording. A stale transcript at the new name
  // (left by a failed delete) never stays: the recording's own one replaces it, or it goes.
  // A failure is only logged.
  virtual QCoro::Task<void> moved(QString fromRecording, QString toRecording) const = 0;
};

// Transcripts as UTF-8 text files in a hidden ".transcripts" folder beside the recordings,
// named after the recording's whole file name plus ".txt", each with its timed words beside
// it as a JSON list (`TimedWords::listToJson`) named after the recording plus ".words.json".
// Holds no state. `read` and
// `exists` block, so callers on the window's thread run them on a worker; the others do
// their file work on a worker themselves.
class FileTranscriptShelf final : public TranscriptShelf {
public:
  static const FileTranscriptShelf instance;

  using TranscriptShelf::write;

  std::optional<QString> read(const QString& recording) const override;
  std::optional<QList<TimedWords>> readWords(const QString& recording) const override;
  QCoro::Task<void> write(QString recording, QString text, std::optional<QList<TimedWords>> words) const override;
  bool exists(const QString& recording) const override;
  QCoro::Task<void> deleted(QString recording) const override;
  QCoro::Task<void> moved(QString fromRecording, QString toRecording) const override;

  static QString fileOf(const QString& recording);
  static QString wordsFileOf(const QString& recording);
};
