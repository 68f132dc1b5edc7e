#pragma once

#include "audio_editor/sound_piece.h"
#include "audio_editor/sound_time_map.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// An edit step as it ran: its pieces over a sound `inputMs` long.
struct EditedStep {
  SoundStep pieces;
  qint64 inputMs = 0;
};

// The editor's undo history as a value: the working files of the edit steps, oldest first, and
// the one shown. Each file remembers the label of the step that made it ("Cut"), so that Undo
// and Redo can say what they take back; the file the editor opened with has none, and neither
// has a step whose label is not known. Each file also keeps the step that made it, so that the
// times of the opened recording can be followed to the file shown (`timesTo`), across undo and
// redo and past the oldest files it lets go. Which files may be deleted is said, never done here.
class EditHistory {
 public:
  // The history keeps this many files: at most one fewer steps can be undone.
  static constexpr int kFiles = 30;

  // An empty history: nothing shown yet.
  EditHistory() = default;
  // A history of one file, the one shown, made by the step `label` names (if known).
  explicit EditHistory(QString file, QString label = {});

  bool isEmpty() const { return _steps.isEmpty(); }
  int size() const { return int(_steps.size()); }
  // The position of the file shown; −1 while empty.
  int index() const { return _index; }
  // The file shown; empty while the history is.
  QString current() const;
  QStringList files() const;
  bool contains(const QString& file) const;

  // A step's file after the one shown becomes the one shown. Returns the files that left the
  // history and may be deleted: the redo part cut off, then the oldest beyond kFiles.
  // Without `step` the times of the files from this one on are not known.
  [[nodiscard]] QStringList push(QString file, QString label, std::optional<EditedStep> step = std::nullopt);

  bool canUndo() const { return _index >= 1; }
  bool canRedo() const { return _index >= 0 && _index < size() - 1; }
  // Moves back or forth by one step; nothing when it cannot.
  void undo();
  void redo();

  // The label of the step that made the file shown (what Undo would take back), of the step
  // Redo would bring back, and of the file shown; empty when there is none or it is unknown.
  QString undoLabel() const;
  QString redoLabel() const;
  QString currentLabel() const;

  // Where the first file's times come from: the opened recording itself unless said here
  // (a resumed draft says what it knew; none when it knew nothing).
  void setOrigin(std::optional<SoundTimeMap> times);
  // Where the opened recording's times lie in the file shown, which is `shownMs` long; none
  // when a step on the way is not known.
  std::optional<SoundTimeMap> timesTo(qint64 shownMs) const;

 private:
  struct Step {
    QString file;
    QString label;
    std::optional<EditedStep> step;  // what made it from the file before
  };
  // The length of the file at `at`: what the next step ran over, or `shownMs` for the last one asked.
  qint64 _lengthOf(int at, int last, qint64 shownMs) const;
  std::optional<SoundTimeMap> _timesTo(int last, qint64 shownMs) const;

  QList<Step> _steps;
  int _index = -1;
  // The times of the first file; none: not known. Starts as the opened recording itself.
  std::optional<SoundTimeMap> _origin;
  bool _originIsRecording = true;
};
