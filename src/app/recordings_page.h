#pragma once

#include "app/recording_list.h"
#include "app/recording_words.h"
#include "sound_recorder/recording_storage.h"

#include <QWidget>

#include <qcoro/qcorotask.h>

class KelvoAppBar;
class KelvoFab;
class LazyColumn;
class PullToRefresh;
class QLabel;
class QStackedWidget;
class RecordingTranscripts;

// The home screen: every recording in the recordings folder, newest first, with the
// record button and the way to the settings.
class RecordingsPage : public QWidget {
  Q_OBJECT
public:
  // The recordings folder of this user, or another folder (tests, benchmarks); lengths are
  // measured with ffmpeg unless another measure is given; recordings are written down by
  // the program's transcription queue unless another one is given.
  explicit RecordingsPage(QString folder = {}, RecordingList::Measure measure = {},
                          RecordingTranscripts* transcripts = nullptr, QWidget* parent = nullptr);

  KelvoAppBar* appBar() const { return _bar; }
  const RecordingList& list() const { return *_list; }
  RecordingStorage& storage() { return _storage; }
  RecordingTranscripts& transcripts() const { return _transcripts; }
  LazyColumn* column() const { return _column; }
  KelvoFab* recordButton() const { return _recordButton; }
  // The centred text shown instead of the list, when one is shown.
  QString message() const;
  bool showsSpinner() const;

signals:
  // The record button was pressed.
  void recordRequested();

protected:
  void resizeEvent(QResizeEvent* event) override;

private:
  friend class RecordingsPageTest;

  QCoro::Task<QString> _folder();
  QCoro::Task<QString> _keep(QString source, QString name);
  QCoro::Task<std::optional<QString>> _renameFile(QString file, QString newName);
  QCoro::Task<void> _delete(QString file);
  static QString _nameOf(const QString& file);
  QCoro::Task<void> _read();
  QCoro::Task<void> _refresh();
  void _redraw();
  void _say(const QString& text);
  void _settings();
  RecordingWords _wordsFor(const QString& path) const;
  void _transcribe(const QString& path);
  void _bindRow(QWidget* row, int index);

  RecordingTranscripts& _transcripts;
  RecordingStorage _storage;
  RecordingList* _list;
  KelvoAppBar* _bar;
  QStackedWidget* _body;
  QWidget* _spinner;
  QLabel* _message;
  LazyColumn* _column;
  PullToRefresh* _pull;
  KelvoFab* _recordButton;
  QStringList _shownFiles;
};
