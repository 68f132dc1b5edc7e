#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The editor's undo history as a value: the working files of the edit steps, oldest first, and
// the one shown. Each file remembers the label of the step that made it ("Cut"), so that Undo
// and Redo can say what they take back; the file the editor opened with has none, and neither
// has a step whose label is not known. Which files may be deleted is said, never done here.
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
  [[nodiscard]] QStringList push(QString file, QString label);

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

 private:
  struct Step {
    QString file;
    QString label;
  };
  QList<Step> _steps;
  int _index = -1;
};
