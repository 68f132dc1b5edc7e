#pragma once

#include "base/value_holder.h"
#include "chunked_transcriber/transcript.h"
#include "chunked_transcriber/transcript_shelf.h"
#include "transcriber/minute_transcriber.h"
#include "transcriber/transcription_engine.h"

#include <QList>
#include <QObject>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

// The one place where recordings are written down in the background: one recording at a
// time, in the order they were queued, each transcript stored on the shelf. What it is
// doing is published through value holders the recordings page listens to.
class RecordingTranscripts : public QObject {
  Q_OBJECT
public:
  // Writes one recording down: the text with its timed words, or a failure. `fresh` asks to
  // start over instead of continuing from what an earlier, interrupted run kept.
  using Transcribe = std::function<QCoro::Task<Transcript>(QString path, bool fresh, PercentCallback onProgress)>;

  // Writes chosen stretches (start and length each) of a recording down: their timed words in
  // the whole recording, or a failure.
  using WriteStretches =
      std::function<QCoro::Task<QList<TimedWords>>(QString path, QList<PieceTime> stretches, PercentCallback onProgress)>;

  // Stretches are written down with the program's chunked transcriber.
  explicit RecordingTranscripts(Transcribe transcribe, const TranscriptShelf& shelf = FileTranscriptShelf::instance,
                                QObject* parent = nullptr);
  RecordingTranscripts(Transcribe transcribe, WriteStretches writeStretches,
                       const TranscriptShelf& shelf = FileTranscriptShelf::instance, QObject* parent = nullptr);

  // Writes down with the chunked transcriber; lives as long as the process.
  static RecordingTranscripts& instance();

  // The recording being written down now.
  ValueHolder<std::optional<QString>>& current() { return _current; }
  const ValueHolder<std::optional<QString>>& current() const { return _current; }
  // The percent reported for the current recording.
  ValueHolder<qint64>& progress() { return _progress; }
  const ValueHolder<qint64>& progress() const { return _progress; }
  // Raised by one whenever stored words change.
  ValueHolder<qint64>& changes() { return _changes; }
  const TranscriptShelf& shelf() const { return _shelf; }

  // Queues each path that is neither running nor waiting, clearing an earlier failure,
  // and starts the runner without waiting for it.
  void queue(const QStringList& paths);
  // Gives a recording made from another by edits the transcript that follows them: the words
  // carried over, merged with those of the stretches to write down. Queued and shown as any
  // transcription; a recording already queued is left as it is.
  void follow(const QString& path, QList<TimedWords> carried, QList<PieceTime> toWriteDown);
  // Stores words the user edited; stretches the edit left unchanged keep their times, the
  // others are kept untimed. A write failure reaches the caller.
  QCoro::Task<void> save(QString path, QString text);
  // Forgets a deleted recording: out of the queue at once, its transcript removed.
  QCoro::Task<void> deleted(QString path);
  bool queued(const QString& path) const;
  bool failed(const QString& path) const;
  // Why the last attempt failed, as its error said; empty when it did not fail.
  QString failureOf(const QString& path) const { return _failed.value(path); }
  // Whether a recording is being written down or waiting; tests wait for this to clear.
  bool busy() const { return _running; }

signals:
  // Where a recording stands in the queue changed: queued, started, finished or failed.
  void stateChanged(const QString& path);
  // A recording's stored words changed or were removed.
  void wordsChanged(const QString& path);

private:
  QCoro::Task<void> _run();
  QCoro::Task<void> _writeDown(QString path);
  QCoro::Task<bool> _stillThere(QString path) const;
  struct Carried {
    QList<TimedWords> words;
    QList<PieceTime> toWriteDown;
  };
  QCoro::Task<Transcript> _followed(QString path, Carried carried, PercentCallback onProgress);

  Transcribe _transcribe;
  WriteStretches _writeStretches;
  const TranscriptShelf& _shelf;
  ValueHolder<std::optional<QString>> _current;
  ValueHolder<qint64> _progress{0};
  ValueHolder<qint64> _changes{0};
  QList<QString> _pending;
  std::optional<QString> _taking;  // taken from pending, its file being looked for
  QHash<QString, QString> _failed;  // path -> the error of its last attempt
  QSet<QString> _startOver;
  QHash<QString, Carried> _carried;  // path -> what follows from the recording it was edited from
  bool _running = false;
};
