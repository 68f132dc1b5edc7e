#pragma once

#include "audio_editor/audio_edit_model.h"

#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class EditorToolCards;
class EditorTools;
class KelvoAppBar;
class KelvoBarConfirm;
class KelvoBusyDot;
class KelvoProgressBar;
class OutputSettingsCard;
class QLabel;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;
class SoundOverview;
class SoundWaveform;
class TimeRuler;

// The name of the editor's route on the root navigator.
inline const QString kAudioEditRouteName = QStringLiteral("audio-edit");

// The sound editor's screen over an AudioEditModel: the app bar (rename, undo, redo, Done),
// the time ruler, the waveform and the overview, the transport row, the busy row with
// Cancel, the message, and the tool cards. It closes its route with the model's result.
//
// Keys: Space plays or pauses; Ctrl+Z undoes; Ctrl+Shift+Z and Ctrl+Y redo; Ctrl+A selects all;
// Escape clears the selection, or asks a running operation to stop; Home and End put the play
// line at the start or end; Left and Right move it by a second; + and − zoom around the centre.
// While the waveform has the focus, Ctrl+X, Ctrl+C, Ctrl+V and Delete cut, copy, paste and delete.
class AudioEditPage : public QWidget {
  Q_OBJECT
 public:
  // A new compressed file that should become a recording of its own.
  using OnNewSound = std::function<QCoro::Task<>(QString path)>;
  using OnRename = std::function<QCoro::Task<>(QString name)>;
  struct Inputs {
    QString path;
    QString name;
    OnNewSound onNewSound;
    OnRename onRename;
  };

  explicit AudioEditPage(Inputs inputs, AudioEditModel::Parts parts = {}, QWidget* parent = nullptr);

  AudioEditModel& model() const { return *_model; }
  const OnNewSound& onNewSound() const { return _onNewSound; }
  // The column of tool cards; the output card is last.
  QVBoxLayout* toolsColumn() const { return _tools; }
  EditorTools& editorTools() const { return *_editorTools; }
  EditorToolCards* toolCards() const { return _toolCards; }

  KelvoAppBar* appBar() const { return _bar; }
  SoundWaveform* waveform() const { return _waveform; }
  SoundOverview* overview() const { return _overview; }
  TimeRuler* ruler() const { return _ruler; }
  QToolButton* renameButton() const { return _rename; }
  QToolButton* undoButton() const { return _undo; }
  QToolButton* redoButton() const { return _redo; }
  KelvoBarConfirm* doneButton() const { return _done; }
  QPushButton* playButton() const { return _play; }
  QToolButton* zoomInButton() const { return _zoomIn; }
  QToolButton* zoomOutButton() const { return _zoomOut; }
  QToolButton* selectButton() const { return _select; }
  QWidget* busyRow() const { return _busyRow; }
  QLabel* busyLabel() const { return _busyText; }
  QPushButton* cancelButton() const { return _cancel; }
  QLabel* messageLabel() const { return _message; }
  QLabel* positionLabel() const { return _position; }
  QLabel* selectionLabel() const { return _selectionWords; }
  OutputSettingsCard* outputCard() const { return _output; }

  QCoro::Task<> renameRecording();

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QWidget* _buildShown();
  QWidget* _buildTransport();
  QWidget* _buildBusyRow();
  void _redraw();
  // The clipboard keys, for the waveform; false for any other key.
  bool _clipboardKey(QKeyEvent* event);
  void _closeWith(const QString& result);
  // Runs a model operation nobody waits for.
  void _start(QCoro::Task<> task);

  AudioEditModel* _model;
  OnNewSound _onNewSound;
  OnRename _onRename;

  KelvoAppBar* _bar;
  QToolButton* _rename;
  QToolButton* _undo;
  QToolButton* _redo;
  KelvoBarConfirm* _done;
  QStackedWidget* _body;
  QLabel* _loadingMessage;
  KelvoBusyDot* _spinner;
  SoundWaveform* _waveform;
  SoundOverview* _overview;
  TimeRuler* _ruler;
  QPushButton* _play;
  QLabel* _position;
  QLabel* _selectionWords;
  QToolButton* _zoomOut;
  QToolButton* _zoomIn;
  QToolButton* _select;
  QWidget* _busyRow;
  KelvoProgressBar* _progress;
  QLabel* _busyText;
  QPushButton* _cancel;
  QLabel* _message;
  QVBoxLayout* _tools;
  OutputSettingsCard* _output;
  EditorTools* _editorTools;
  EditorToolCards* _toolCards;
  bool _hadSound = false;
};

// Opens the editor for a recording as a full screen on the root navigator of context and
// completes when it closes: the rendered file's path (with where the recording's times lie in
// it) when the sound was changed, the recording's own path after "Done" without a change,
// nothing when it was left another way.
QCoro::Task<std::optional<EditedSound>> editAudioRecording(QWidget* context, QString path,
                                                           AudioEditPage::OnNewSound onNewSound, QString name,
                                                           AudioEditPage::OnRename onRename,
                                                           AudioEditModel::Parts parts = {});
