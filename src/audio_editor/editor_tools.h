#pragma once

#include "audio_editor/editor_tool_rules.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>

class AudioEditModel;

// What the buttons of the editor's "Edit" and "Effects" cards do, apart from the widgets and
// the questions they ask. Each tool turns into one edit step that the model renders with
// FFmpeg and adds to its history under a short label that Undo and Redo show (the tool's
// button text, or plainer); "Copy" and "Cut" also make the clip, and "Split" and "Selection as
// a new sound" hand a new compressed file to whoever opened the editor. A tool that cannot
// work as things stand only says why.
class EditorTools : public QObject {
  Q_OBJECT
 public:
  using Say = std::function<void(const QString& text)>;
  using OnNewSound = std::function<QCoro::Task<>(QString path)>;

  // `say` reports in the notification bar; without `onNewSound` the two tools that make new
  // recordings are not offered.
  EditorTools(AudioEditModel& model, Say say, OnNewSound onNewSound, QObject* parent = nullptr);

  AudioEditModel& model() const { return _model; }
  bool makesNewSounds() const { return bool(_onNewSound); }

  QCoro::Task<> cut();
  QCoro::Task<> copy();
  QCoro::Task<> paste();
  QCoro::Task<> remove();
  QCoro::Task<> keepSelection();
  QCoro::Task<> silence();
  QCoro::Task<> insertSilence(double seconds);
  // Any sound FFmpeg reads, over the selection or at the play line.
  QCoro::Task<> addSound(QString file);
  QCoro::Task<> split();
  QCoro::Task<> selectionAsNew();

  QCoro::Task<> fade(EditorToolRules::Fade fade);
  QCoro::Task<> gain(double db);
  QCoro::Task<> speed(double factor);
  QCoro::Task<> equalizer(double bassDb, double trebleDb);
  // A fixed effect by its tool's label.
  QCoro::Task<> fixedEffect(QString label);
  QCoro::Task<> makeMono();

 private:
  // Makes the clip of the selection; true when it was made.
  QCoro::Task<bool> _copy(bool thenDelete);
  QCoro::Task<> _insert(QString busyText, QString label, QString file);
  QCoro::Task<> _effect(QString busyText, QString label, QString filter);
  // Hands a new compressed file of start … end on; true when it was handed on.
  QCoro::Task<bool> _newSound(QString busyText, SoundRange stretch);
  void _replaceClip(const QString& clip);
  bool _needsSelection();

  AudioEditModel& _model;
  Say _say;
  OnNewSound _onNewSound;
};
