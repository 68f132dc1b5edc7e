/*
 * Carries out each editor tool as one step on the model. It first checks what the tool needs (a
 * selection, a clip, a valid play line, a sound of more than one channel) and reports through the
 * say callback when that is missing. Otherwise it hands the model a busy text, a SoundSteps
 * description and EditStepOptions that say where the play line or selection goes afterwards. Copy
 * and Cut first render the selection to a clip file through the model's conversion, while Split
 * and Selection-as-new export a stretch and await the onNewSound callback. Coroutines hold a
 * QPointer to the tools and check it after each await before going on.
 */
#include "audio_editor/editor_tools.h"

#include "audio_editor/audio_edit_model.h"
#include "audio_editor/sound_effects.h"
#include "audio_editor/sound_graph.h"
#include "audio_editor/sound_steps.h"
#include "base/detached.h"
#include "base/on_worker.h"
#include "ffmpeg/media_conversion.h"
#include "ffmpeg/tempo_filters.h"

#include <QFile>
#include <QFileInfo>

#include <chrono>

using namespace EditorToolRules;

namespace {
// Mono only for a loaded one-channel sound; with no sound, or more than one channel, the layout is
// stereo.
QString layoutOf(const AudioEditModel& model) {
  return model.sound() && model.sound()->channels() == 1 ? QStringLiteral("mono") : QStringLiteral("stereo");
}
}  // namespace

EditorTools::EditorTools(AudioEditModel& model, Say say, OnNewSound onNewSound, QObject* parent)
    : QObject(parent), _model(model), _say(std::move(say)), _onNewSound(std::move(onNewSound)) {}

// With no selection it tells the user to drag across the waveform and returns false, so each
// caller simply returns.
bool EditorTools::_needsSelection() {
  if (_model.selection()) return true;
  _say(kSelectFirst);
  return false;
}

// ---- the clip

QCoro::Task<> EditorTools::cut() {
  QPointer<EditorTools> self(this);
  if (!_needsSelection()) co_return;
  // Taken before the await, so the removal works on the very stretch that was copied and leaves
  // the play line at its start.
  const SoundRange stretch = *_model.selection();
  // Stops when the clip was not made or the tools were destroyed during the copy.
  if (!co_await _copy(true) || !self) co_return;
  // Only once the clip is safe does the stretch go.
  const EditStepOptions options{.moveTo = stretch.start, .label = QStringLiteral("Cut")};
  co_await _model.step(QStringLiteral("Cutting…"), SoundSteps::remove(stretch.start, stretch.end), options);
}

QCoro::Task<> EditorTools::copy() {
  QPointer<EditorTools> self(this);
  if (!_needsSelection()) co_return;
  // "Copied" is said only when the clip was made and the tools still exist.
  if (co_await _copy(false) && self) _say(kCopied);
}

QCoro::Task<bool> EditorTools::_copy(bool thenDelete) {
  // The selection is rendered into a fresh clip file inside the model's run, which shows the busy
  // text. `made` is set only after the render, and only when the tools and the model are still
  // open, so a failure or a close part-way leaves it false.
  const SoundRange stretch = *_model.selection();
  bool made = false;
  const auto action = [this, stretch, &made]() -> QCoro::Task<> {
    QPointer<EditorTools> self(this);
    const QString out = _model.fresh(QStringLiteral("clip"));
    const QStringList inputs{_model.history().current()};
    // The graph keeps only start … end of the current history file, in the sound's own channel
    // layout.
    const QString graph = soundGraph(SoundSteps::keep(stretch.start, stretch.end), layoutOf(_model), _model.lengthMs());
    co_await _model.conversion().runAudioGraph(inputs, graph, out);
    if (!self || !_model.isOpen()) co_return;
    _replaceClip(out);
    _model.keepDraft();
    made = true;
  };
  co_await _model.run(thenDelete ? QStringLiteral("Cutting…") : QStringLiteral("Copying…"), action);
  co_return made;
}

void EditorTools::_replaceClip(const QString& clip) {
  const std::optional<QString> old = _model.clip();
  _model.setClip(clip);
  // An undo may still need a file the clip came from; anything else is the old clip alone.
  if (!old || *old == clip || _model.history().contains(*old)) return;
  // The old file is deleted on a worker, detached, after the new clip is already set.
  const auto remove = [file = *old] { QFile::remove(file); };
  startDetached(onWorker(remove), QStringLiteral("sound edit"));
}

QCoro::Task<> EditorTools::paste() {
  // Without a clip there is nothing to paste, so the user is told to Copy or Cut first.
  if (!_model.clip()) {
    _say(kNothingCopied);
    co_return;
  }
  co_await _insert(QStringLiteral("Pasting…"), QStringLiteral("Paste"), *_model.clip());
}

QCoro::Task<> EditorTools::addSound(QString file) {
  // A relative name could read as an FFmpeg protocol ("concat:…"); an absolute one never does.
  co_await _insert(QStringLiteral("Adding the sound…"), QStringLiteral("Add a sound"),
                   QFileInfo(file).absoluteFilePath());
}

QCoro::Task<> EditorTools::_insert(QString busyText, QString label, QString file) {
  // The clip or file replaces the selection, or goes in at the play line as an empty stretch when
  // there is none. The play line moves to the stretch's start, and the file travels as the step's
  // second input.
  const SoundRange stretch = insertStretch(_model.selection(), _model.preview().playMs());
  const EditStepOptions options{.moveTo = stretch.start, .other = std::move(file), .label = std::move(label)};
  co_await _model.step(std::move(busyText), SoundSteps::paste(stretch.start, stretch.end), options);
}

// ---- stretches

QCoro::Task<> EditorTools::remove() {
  if (!_needsSelection()) co_return;
  const SoundRange stretch = *_model.selection();
  // The play line goes to where the deleted stretch began.
  const EditStepOptions options{.moveTo = stretch.start, .label = QStringLiteral("Delete")};
  co_await _model.step(QStringLiteral("Deleting…"), SoundSteps::remove(stretch.start, stretch.end), options);
}

QCoro::Task<> EditorTools::keepSelection() {
  if (!_needsSelection()) co_return;
  const SoundRange stretch = *_model.selection();
  // Only the selection remains, so the play line goes to 0, the start of what is left.
  const EditStepOptions options{.moveTo = 0, .label = QStringLiteral("Keep only the selection")};
  co_await _model.step(QStringLiteral("Trimming…"), SoundSteps::keep(stretch.start, stretch.end), options);
}

QCoro::Task<> EditorTools::silence() {
  if (!_needsSelection()) co_return;
  const SoundRange stretch = *_model.selection();
  // Silences in place and selects the same stretch afterwards.
  const EditStepOptions options{.select = stretch, .label = QStringLiteral("Silence")};
  co_await _model.step(QStringLiteral("Silencing…"), SoundSteps::silence(stretch.start, stretch.end), options);
}

QCoro::Task<> EditorTools::insertSilence(double seconds) {
  const qint64 at = _model.preview().playMs();
  const qint64 ms = silenceMs(seconds);
  // The new silence starts at the play line and becomes the selection: 1.5 s at 4000 ms selects
  // {4000, 5500}.
  const EditStepOptions options{.select = SoundRange{at, at + ms}, .label = QStringLiteral("Put in silence")};
  co_await _model.step(QStringLiteral("Putting in silence…"), SoundSteps::insertSilence(at, ms), options);
}

// ---- new recordings

QCoro::Task<bool> EditorTools::_newSound(QString busyText, SoundRange stretch) {
  // The stretch of the current file is exported as a new file, then the callback is awaited. The
  // callback is copied into a local first so the call does not go through a member. `handed`
  // becomes true only if the tools still exist after the callback.
  bool handed = false;
  const auto action = [this, stretch, &handed]() -> QCoro::Task<> {
    QPointer<EditorTools> self(this);
    const OnNewSound onNewSound = _onNewSound;
    const QString file = co_await _model.conversion().editAudio(_model.history().current(),
                                                                std::chrono::milliseconds(stretch.start),
                                                                std::chrono::milliseconds(stretch.end));
    co_await onNewSound(file);
    if (self) handed = true;
  };
  co_await _model.run(std::move(busyText), action);
  co_return handed;
}

QCoro::Task<> EditorTools::split() {
  // Does nothing when no receiver for new sounds was given.
  if (!_onNewSound) co_return;
  QPointer<EditorTools> self(this);
  const qint64 at = _model.preview().playMs(), length = _model.lengthMs();
  // A play line too near either end leaves no part worth splitting, so the user is told where to
  // put it.
  if (!canSplitAt(at, length)) {
    _say(kSplitWhere);
    co_return;
  }
  // The part after the play line is handed on first and only then cut from this sound, so a failed
  // export leaves the sound whole.
  if (!co_await _newSound(QStringLiteral("Splitting…"), SoundRange{at, length}) || !self) co_return;
  const EditStepOptions options{.moveTo = 0, .label = QStringLiteral("Split")};
  // Keeps 0 … at: with the play line at 3000 in a 10000 ms sound, the new recording gets 3000 …
  // 10000 and this one keeps 0 … 3000.
  co_await _model.step(QStringLiteral("Splitting…"), SoundSteps::keep(0, at), options);
  // Said even when the keep step failed: the part after is a recording of its own by now.
  if (self && _model.isOpen()) _say(kSplitDone);
}

QCoro::Task<> EditorTools::selectionAsNew() {
  // Like split, but the selection is handed on and this sound is left unchanged.
  if (!_onNewSound) co_return;
  QPointer<EditorTools> self(this);
  if (!_needsSelection()) co_return;
  if (co_await _newSound(QStringLiteral("Saving the selection…"), *_model.selection()) && self && _model.isOpen())
    _say(kSavedAsNew);
}

// ---- effects

QCoro::Task<> EditorTools::_effect(QString busyText, QString label, QString filter) {
  // Runs the filter over the model's range and selects the current selection again afterwards, or
  // none when there was none.
  const SoundRange stretch = _model.range();
  const EditStepOptions options{.select = _model.selection(), .label = std::move(label)};
  co_await _model.step(std::move(busyText), SoundSteps::effect(stretch.start, stretch.end, std::move(filter)),
                        options);
}

QCoro::Task<> EditorTools::fade(Fade fade) {
  // Unlike the other effects, the stretch comes from fadeStretch. Without a selection only the
  // first or last two seconds fade, and the filter's length matches that stretch.
  const SoundRange stretch = fadeStretch(fade, _model.selection(), _model.lengthMs());
  const QString busy = fade == Fade::in ? QStringLiteral("Fading in…") : QStringLiteral("Fading out…");
  const QString label = fade == Fade::in ? QStringLiteral("Fade in") : QStringLiteral("Fade out");
  const EditStepOptions options{.select = _model.selection(), .label = label};
  co_await _model.step(busy, SoundSteps::effect(stretch.start, stretch.end, fadeFilter(fade, stretch)), options);
}

QCoro::Task<> EditorTools::gain(double db) {
  // A gain that rounds to 0 dB does nothing; otherwise the label and busy text follow the sign.
  const std::optional<int> rounded = gainDb(db);
  if (!rounded) co_return;
  const QString label = *rounded > 0 ? QStringLiteral("Louder") : QStringLiteral("Quieter");
  co_await _effect(gainBusyText(*rounded), label, SoundEffects::gain(*rounded));
}

QCoro::Task<> EditorTools::speed(double factor) {
  // Factors within 0.01 of 1 are skipped.
  const std::optional<double> changed = speedFactor(factor);
  if (!changed) co_return;
  co_await _effect(QStringLiteral("Changing the speed…"), QStringLiteral("Speed"), TempoFilters::speed(*changed));
}

QCoro::Task<> EditorTools::equalizer(double bassDb, double trebleDb) {
  // Nothing runs when both gains round to 0.
  const std::optional<QString> filter = equalizerFilter(bassDb, trebleDb);
  if (!filter) co_return;
  co_await _effect(QStringLiteral("Changing bass and treble…"), QStringLiteral("Bass and treble"), *filter);
}

QCoro::Task<> EditorTools::fixedEffect(QString label) {
  // A label with no known filter gives an empty filter, and nothing runs.
  const QString filter = SoundEffects::fixedFilter(label);
  if (filter.isEmpty()) co_return;
  co_await _effect(fixedEffectBusyText(label), label, filter);
}

QCoro::Task<> EditorTools::makeMono() {
  // Without a loaded sound there is no channel count to check.
  if (!_model.sound()) co_return;
  if (!offersMono(_model.sound()->channels())) {
    _say(kAlreadyMono);
    co_return;
  }
  // The options ask for a mono layout and keep the current selection.
  const EditStepOptions options{
      .layout = QStringLiteral("mono"), .select = _model.selection(), .label = QStringLiteral("Make mono")};
  co_await _model.step(QStringLiteral("Making it mono…"), SoundSteps::makeMono(), options);
}
