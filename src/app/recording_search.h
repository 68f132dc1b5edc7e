#pragma once

#include "app/search_index.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

class RecordingsLibrary;

// Finds recordings by the words of their names and transcripts, as the user types. It keeps a
// SearchIndex in step with the library (recordings listed, renamed, gone) and with the
// transcription queue's stored words: a transcript is read and split into words on a worker
// when its recording is first listed and again whenever its words change, eight at a
// time, so a search never touches the disk.
class RecordingSearch : public QObject {
  Q_OBJECT
public:
  // Transcripts read and split on a worker at once: few enough that putting their words into the
  // index holds the window's thread for a few milliseconds only.
  static constexpr int kBatch = 8;

  explicit RecordingSearch(RecordingsLibrary& library, QObject* parent = nullptr);

  // The files, in their order, whose name or transcript holds every word of the query (each
  // the start of a word; case and accents aside). An empty query keeps every file.
  QStringList filter(const QStringList& files, const QString& query) const;
  // Whether transcripts are still to be read into the index.
  bool reading() const { return !_toRead.isEmpty() || _batchRunning; }

signals:
  // What a search finds may have changed: words came in or a recording came or went.
  void changed();

private:
  void _followList();
  void _renamed(const QString& from, const QString& to);
  void _wordsChanged(const QString& path);
  void _putName(const QString& path);
  void _toReadAgain(const QString& path);
  void _readNext();
  static QCoro::Task<void> _readBatch(QPointer<RecordingSearch> self, QStringList paths);

  RecordingsLibrary& _library;
  SearchIndex _index;
  QHash<QString, quint64> _wanted;  // a transcript read is kept only while its ticket is the latest
  QStringList _toRead;
  quint64 _tickets = 0;
  bool _batchRunning = false;
};
