#pragma once

#include "media/timed_words.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <optional>

// The pieces of one recording already written down, kept in a small JSON file in the
// support folder so that an interrupted transcription can go on from there. The file is
// named after the recording's path, size and modification time, so a changed recording
// never meets the words of its former self.
class TranscriptJournal {
public:
  // Piece keys in the order the pieces were stored, each with its words.
  class Pieces {
  public:
    void put(const QString& key, QList<TimedWords> words);
    const QList<TimedWords>* find(const QString& key) const;
    const QStringList& keys() const { return _order; }
    bool isEmpty() const { return _order.isEmpty(); }
    void clear();

  private:
    QStringList _order;
    QHash<QString, QList<TimedWords>> _words;
  };

  // The journal of the recording at `path`, with what it holds so far; none when the
  // recording is not there or its journal cannot be read (logged). A damaged journal is
  // logged and started anew: the next piece stored replaces it.
  static std::optional<TranscriptJournal> open(const QString& path);
  // Journals kept under `supportFolder`/transcripts.
  static std::optional<TranscriptJournal> open(const QString& path, const QString& supportFolder);
  // Deletes the journal of a recording whose words are all written down; under the support
  // folder's "transcripts" unless another folder is given. Blocking; a failure is logged.
  static void forget(const QString& path, const std::optional<QString>& supportFolder = std::nullopt);

  const Pieces& pieces() const { return _pieces; }
  const QList<TimedWords>* find(std::chrono::milliseconds start, std::chrono::milliseconds length) const;
  const QString& filePath() const { return _filePath; }

  // Records a finished piece and rewrites the file on a worker, through ".part" and a rename;
  // completes when it is stored. A failed write is logged, and the piece stays remembered for
  // this run.
  QCoro::Task<> put(std::chrono::milliseconds start, std::chrono::milliseconds length, QList<TimedWords> words);
  // Forgets every piece and deletes the file; a failure is logged.
  void clear();

  // The pieces a journal file holds; ill-formed entries are left out. Throws when the text
  // is not JSON.
  static Pieces readPieces(const std::optional<QString>& text);
  // 64-bit FNV-1a over the UTF-8 bytes, as 16 lowercase hexadecimal digits.
  static QString hash(const QString& text);
  // "30000-30000": start and length in whole milliseconds.
  static QString keyOf(std::chrono::milliseconds start, std::chrono::milliseconds length);
  // The journal's JSON text: {"pieces": {key: [words...], ...}} in the pieces' order.
  static QByteArray encode(const Pieces& pieces);

private:
  TranscriptJournal(QString filePath, Pieces pieces);
  // The journal file of the recording at `path`. Throws when the recording is not there.
  static QString _fileOf(const QString& path, const QString& supportFolder);

  QString _filePath;
  Pieces _pieces;
};
