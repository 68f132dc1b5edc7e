#include "audio_editor/edit_history.h"

#include <algorithm>

EditHistory::EditHistory(QString file, QString label) : _steps{Step{std::move(file), std::move(label)}}, _index(0) {}

QString EditHistory::current() const { return _index >= 0 ? _steps[_index].file : QString(); }

QStringList EditHistory::files() const {
  QStringList files;
  files.reserve(_steps.size());
  for (const Step& step : _steps) files.append(step.file);
  return files;
}

bool EditHistory::contains(const QString& file) const {
  return std::any_of(_steps.begin(), _steps.end(), [&](const Step& step) { return step.file == file; });
}

QStringList EditHistory::push(QString file, QString label) {
  QStringList left;
  while (size() > _index + 1) left.append(_steps.takeLast().file);
  _steps.append(Step{std::move(file), std::move(label)});
  _index = size() - 1;
  while (size() > kFiles) {
    left.append(_steps.takeFirst().file);
    --_index;
  }
  // A file that is still a step of its own (pushed twice) stays.
  left.removeIf([this](const QString& each) { return contains(each); });
  return left;
}

void EditHistory::undo() {
  if (canUndo()) --_index;
}

void EditHistory::redo() {
  if (canRedo()) ++_index;
}

QString EditHistory::undoLabel() const { return canUndo() ? _steps[_index].label : QString(); }

QString EditHistory::redoLabel() const { return canRedo() ? _steps[_index + 1].label : QString(); }

QString EditHistory::currentLabel() const { return _index >= 0 ? _steps[_index].label : QString(); }
