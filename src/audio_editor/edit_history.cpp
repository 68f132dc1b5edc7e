/*
 * Keeps an undo list of edited sound files with a current index, capped at kFiles, and builds the
 * time map from the origin to the step shown. push drops the redo steps, appends the new one and
 * trims the oldest steps while folding their times into _origin. It returns the files nothing
 * refers to any more. timesTo chains each step's pieces from the origin and gives up when a step
 * lacks them.
 */
#include "audio_editor/edit_history.h"

#include <algorithm>

EditHistory::EditHistory(QString file, QString label) : _steps{Step{std::move(file), std::move(label)}}, _index(0) {}

// A negative index yields an empty string rather than an out-of-range read.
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

QStringList EditHistory::push(QString file, QString label, std::optional<EditedStep> step) {
  QStringList left;
  while (size() > _index + 1) left.append(_steps.takeLast().file);
  _steps.append(Step{std::move(file), std::move(label), std::move(step)});
  _index = size() - 1;
  while (size() > kFiles) {
    // The second file becomes the first: its times fold in the step that made it.
    _origin = _timesTo(1, _lengthOf(1, size() - 1, 0));
    _originIsRecording = false;
    left.append(_steps.takeFirst().file);
    // The new first step's times now live in _origin, so its own step is cleared.
    _steps.first().step.reset();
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

void EditHistory::setOrigin(std::optional<SoundTimeMap> times) {
  _origin = std::move(times);
  _originIsRecording = false;
}

qint64 EditHistory::_lengthOf(int at, int last, qint64 shownMs) const {
  // The length of file `at` is the next step's input length; for the last file it is the length
  // shown.
  if (at < last && _steps[at + 1].step) return _steps[at + 1].step->inputMs;
  return shownMs;
}

std::optional<SoundTimeMap> EditHistory::timesTo(qint64 shownMs) const {
  if (_index < 0) return std::nullopt;
  return _timesTo(_index, shownMs);
}

std::optional<SoundTimeMap> EditHistory::_timesTo(int last, qint64 shownMs) const {
  std::optional<SoundTimeMap> times =
      _originIsRecording ? std::optional(SoundTimeMap::whole(_lengthOf(0, last, shownMs))) : _origin;
  for (int at = 1; at <= last && times; ++at) {
    const std::optional<EditedStep>& step = _steps[at].step;
    // A step pushed without an EditedStep breaks the chain, so no map is given.
    if (!step) return std::nullopt;
    times = times->then(step->pieces, step->inputMs, _lengthOf(at, last, shownMs));
  }
  return times;
}
