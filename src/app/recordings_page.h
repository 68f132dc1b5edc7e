#pragma once

#include "app/recording_saving.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class KelvoAppBar;
class KelvoFab;
class LazyColumn;
class PullToRefresh;
class QLabel;
class QStackedWidget;
class RecordingCard;
class RecordingSearch;
class RecordingSearchField;
class RecordingsLibrary;
struct RecordingCardActions;

// The home screen: a view of the recordings library, newest first, with the record button
// and the way to the settings. What it shows comes from the library; it keeps only which
// recordings its list shows.
class RecordingsPage : public QWidget {
  Q_OBJECT
public:
  // Shows the user's recordings unless another library is given (tests, benchmarks).
  explicit RecordingsPage(RecordingsLibrary* library = nullptr, QWidget* parent = nullptr);

  static inline const QString kAddRecordings = QStringLiteral("Add recordings…");
  static inline const QString kNoMatch = QStringLiteral("No recordings match");
  static inline const QString kSoundsAndVideos = QStringLiteral(
      "Sounds and videos (*.m4a *.mp3 *.wav *.flac *.ogg *.oga *.opus *.aac *.wma *.aif *.aiff *.mp4 *.m4v *.mkv "
      "*.webm *.mov *.avi);;All files (*)");

  KelvoAppBar* appBar() const { return _bar; }
  RecordingsLibrary& library() const { return _library; }
  LazyColumn* column() const { return _column; }
  KelvoFab* recordButton() const { return _recordButton; }
  RecordingSearchField* searchField() const { return _searchField; }
  // The centred text shown instead of the list, when one is shown.
  QString message() const;
  bool showsSpinner() const;
  // Saving and sharing the recordings, made at first use from the parts set (the program's
  // own unless set before).
  RecordingSaving& saving();
  void setSavingParts(RecordingSaving::Parts parts);

  // Scrolls to a recording's card and gives it the focus, once the list holds it.
  void showRecording(const QString& path);

signals:
  // The record button was pressed.
  void recordRequested();

protected:
  void resizeEvent(QResizeEvent* event) override;

private:
  QCoro::Task<void> _read();
  QCoro::Task<void> _refresh();
  void _redraw();
  void _redrawRow(const QString& path);
  // A recording got a new name: its row, with its widget and the focus, goes by it now.
  void _renamed(const QString& from, const QString& to);
  QWidget* _buildRow(int index);
  void _bindRow(QWidget* row, int index);
  RecordingCardActions _actionsFor(const QString& path);
  void _say(const QString& text);
  static QCoro::Task<std::optional<QString>> _playableFile(QString path);
  static QCoro::Task<void> _renameRecording(QPointer<RecordingsPage> self, QString path, QString newName);
  static QCoro::Task<void> _deleteRecording(QPointer<RecordingsPage> self, QString path);
  static QCoro::Task<void> _saveRecordingWords(QPointer<RecordingsPage> self, QString path, QString text);
  void _focusNext(RecordingCard* from, int step);
  // Saves the recording of the card that has the focus, if one has.
  void _saveFocused(bool smaller);
  void _tellShowing();
  void _settings();
  void _record();
  QCoro::Task<void> _addRecordings();

  RecordingsLibrary& _library;
  KelvoAppBar* _bar;
  QStackedWidget* _body;
  QWidget* _spinner;
  QLabel* _message;
  LazyColumn* _column;
  RecordingSearchField* _searchField;
  RecordingSearch* _search;
  QStringList _typed;  // the search's words, folded, as the list was last filtered
  PullToRefresh* _pull;
  KelvoFab* _recordButton;
  QStringList _shownFiles;  // the rows of the list, as it was last told
  RecordingSaving::Parts _savingParts;
  QPointer<RecordingSaving> _saving;
};
