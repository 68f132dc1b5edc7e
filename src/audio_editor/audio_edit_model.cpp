/*
 * Holds one editor visit to a recording. open finds the draft's work file or converts the
 * recording into a fresh one, show loads a file's envelope and preview source side by side, and
 * step, undo, redo and done run through run. run pauses, marks the model busy and turns failures
 * into a message. After each await the code checks a QPointer and _closed, because the model can
 * be closed or deleted while a task waits. keepDraft stores the current file and settings so a
 * later visit resumes, and close decides whether the work files stay.
 */
#include "audio_editor/audio_edit_model.h"

#include "audio_editor/sound_graph.h"
#include "audio_editor/waveform_geometry.h"
#include "base/debug_log.h"
#include "base/detached.h"
#include "base/file_error.h"
#include "base/on_worker.h"
#include "base/state_error.h"
#include "ffmpeg/ffmpeg_arguments.h"
#include "ffmpeg/media_conversion.h"
#include "media/editor_files.h"
#include "media/media_drafts.h"
#include "platform/audio/audio_engine.h"
#include "platform/ffmpeg_runner.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QJsonValue>

#include <algorithm>
#include <cmath>
#include <exception>
#include <optional>

namespace {
QString errorText(const std::exception& error) {
  // A StateError gives its message; any other error gives what() read as UTF-8.
  if (const auto* stated = dynamic_cast<const StateError*>(&error)) return stated->message();
  return QString::fromUtf8(error.what());
}

bool isExistingFile(const QString& path) { return QFileInfo(path).isFile(); }

// The file a draft names (under "work" or "clip") that lies elsewhere than directly in its
// work folder, or none. The editor removes the files it names once they are replaced, so a
// draft written by hand, damaged, or from an older build could otherwise take a recording.
std::optional<QString> strayFileIn(const QJsonObject& draft, const QString& workFolder) {
  // A key whose value is not a string is passed over.
  for (const char* key : {"work", "clip"}) {
    const QJsonValue value = draft.value(QLatin1String(key));
    if (!value.isString()) continue;
    const QString path = value.toString();
    const QFileInfo file(path);
    // Inside means an absolute path whose name survives cleaning and whose cleaned parent is the
    // work folder: with folder "/w/f", "/w/f/../x.wav" has parent "/w", so it is stray.
    const bool inside = QDir::isAbsolutePath(path) && file.fileName() == QFileInfo(QDir::cleanPath(path)).fileName() &&
                        QDir::cleanPath(file.absolutePath()) == QDir::cleanPath(workFolder);
    if (!inside) return path;
  }
  return std::nullopt;
}

// Where the recording's times lie in the render of a sound with those times: the output speed
// moves them; a pitch that moves changes every word.
std::optional<SoundTimeMap> renderedTimes(std::optional<SoundTimeMap> times, const EditOptions& options) {
  if (!times) return times;
  // With the pitch moved, only the length is known: 60000 ms at speed 1.5 gives an unknown map of
  // 40000 ms. Otherwise speed 1 keeps the times and any other speed scales them.
  if (std::abs(audioPitchFactor(options.keepPitch, options.semitones, options.speed) - 1.0) > 1e-6)
    return SoundTimeMap::unknown(std::llround(double(times->lengthMs()) / options.speed));
  return options.speed == 1.0 ? times : times->faster(options.speed);
}

// Waits for a task and keeps its failure for later, so that a second task started beside it
// is always waited for too.
template <typename T>
QCoro::Task<std::optional<T>> settle(QCoro::Task<T> task, std::exception_ptr& failure) {
  // Without this, a throw from the first await would leave the second task unawaited.
  try {
    co_return std::optional<T>(co_await std::move(task));
  } catch (...) {
    failure = std::current_exception();
    co_return std::nullopt;
  }
}
}  // namespace

// Each part comes from Parts when given, otherwise from its shared instance.
AudioEditModel::AudioEditModel(QString path, QString name, Parts parts, QObject* parent)
    : ChangeNotifier(parent),
      _path(std::move(path)),
      _name(std::move(name)),
      _conversion(parts.conversion ? *parts.conversion : MediaConversion::instance()),
      _runner(parts.runner ? *parts.runner : FfmpegRunner::instance()),
      _drafts(parts.drafts ? *parts.drafts : MediaDrafts::instance()),
      _files(parts.files ? *parts.files : EditorFiles::instance()),
      _workFolder(_files.workFolderOf(_path)),
      _preview(new EditPreview(
          parts.engine ? *parts.engine : AudioEngine::instance(),
          [this] { return PreviewStretch{lengthMs(), _selection}; }, this)) {
  // Paired with letGo in close, which _closed limits to one call.
  _files.hold(_path);
  connect(_preview, &ChangeNotifier::changed, this, &ChangeNotifier::notifyListeners);
  connect(_preview, &EditPreview::movedOn, this, &AudioEditModel::_follow);
  // Every setting chosen in the preview is saved into the draft at once.
  connect(_preview, &EditPreview::settingChosen, this, &AudioEditModel::keepDraft);
}

AudioEditModel::~AudioEditModel() { close(); }

void AudioEditModel::close() {
  if (_closed) return;
  _closed = true;
  _preview->close();
  // A visit that changed nothing (or ended with Done) leaves nothing behind. Until the draft has
  // been looked for, an earlier visit's unfinished edit may be there: it stays.
  const bool unfinished = !_hadDraft || *_hadDraft || isChanged() || _clip;
  _files.letGo(_path, !_finished && unfinished);
}

qint64 AudioEditModel::lengthMs() const { return _sound ? _sound->durationMs() : 0; }

void AudioEditModel::setName(QString name) {
  _name = std::move(name);
  notifyListeners();
}

void AudioEditModel::setWindow(SoundRange window) {
  if (window == _window) return;
  _window = window;
  notifyListeners();
}

void AudioEditModel::setSelection(std::optional<SoundRange> selection) {
  if (selection == _selection) return;
  _selection = selection;
  notifyListeners();
}

void AudioEditModel::setMessage(std::optional<QString> message) {
  _message = std::move(message);
  notifyListeners();
}

// ---- opening and showing

QCoro::Task<> AudioEditModel::open() {
  QPointer<AudioEditModel> self(this);
  try {
    co_await _openSteps();
  } catch (const std::exception& error) {
    // A failure in any step becomes a message, unless the model is gone or closed.
    if (self && !_closed) setMessage(QStringLiteral("Could not open the sound: ") + errorText(error));
  }
}

QCoro::Task<> AudioEditModel::_openSteps() {
  QPointer<AudioEditModel> self(this);
  // A move or removal of this recording's files that is still under way ends first.
  co_await _files.settled();
  if (!self || _closed) co_return;
  const auto makeFolder = [folder = _workFolder] {
    // mkpath failing becomes a FileError, which open reports as a message.
    if (!QDir().mkpath(folder)) throw FileError(QStringLiteral("Could not make the folder ") + folder + ".");
  };
  co_await onWorker(makeFolder);
  if (!self || _closed) co_return;
  std::optional<QJsonObject> draft = co_await _drafts.load(_path);
  if (!self || _closed) co_return;
  // A stray draft is dropped and cleared from the store, so this visit starts fresh.
  if (const std::optional<QString> stray = draft ? strayFileIn(*draft, _workFolder) : std::nullopt) {
    debugLog(QStringLiteral("drafts"), QStringLiteral("dropped the draft of %1: it names %2, outside its work folder")
                                           .arg(_path, *stray));
    draft.reset();
    co_await _drafts.clear(_path);
    if (!self || _closed) co_return;
  }
  _hadDraft = draft.has_value();

  const QJsonValue work = draft ? draft->value(QStringLiteral("work")) : QJsonValue();
  const QJsonValue clip = draft ? draft->value(QStringLiteral("clip")) : QJsonValue();
  // Drafts written before steps had labels have none.
  QString label = draft ? draft->value(QStringLiteral("label")).toString() : QString();
  const auto existing = [work, clip] {
    return std::pair(work.isString() && isExistingFile(work.toString()),
                     clip.isString() && isExistingFile(clip.toString()));
  };
  // The existence checks touch the disk, so they run on a worker.
  const auto [workExists, clipExists] = co_await onWorker(existing);
  if (!self || _closed) co_return;

  QString working;
  if (workExists) {
    working = work.toString();
  } else {
    // The draft's file is gone, so its label no longer names this step; the recording is converted
    // again instead.
    label.clear();
    working = fresh(QStringLiteral("step"));
    const QString converted = co_await _conversion.audioPreviewWav(_path);
    const auto move = [converted, working] {
      // A plain rename is tried first.
      if (QFile::rename(converted, working)) return;
      // Across file systems a rename fails: copy, then drop the converted file.
      const bool copied = QFile::copy(converted, working);
      QFile::remove(converted);
      if (!copied) throw FileError(QStringLiteral("Could not move the converted sound into the work folder."));
    };
    co_await onWorker(move);
    if (!self || _closed) co_return;
    // _base is assigned only here, to a fresh conversion; forget never removes it.
    _base = working;
  }
  if (clipExists) _clip = clip.toString();

  // Leftovers of earlier visits (undone steps, failed or cancelled runs) go now.
  const auto clean = [folder = _workFolder, keep = QStringList{working, _clip.value_or(QString())}] {
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo& file : files)
      if (!keep.contains(file.absoluteFilePath()) && !keep.contains(file.filePath())) QFile::remove(file.filePath());
  };
  co_await onWorker(clean);
  if (!self || _closed) co_return;

  _history = EditHistory(working, label);
  // A draft's file is as far from the recording as the draft knew; one that did not say is not known.
  if (workExists) _history.setOrigin(SoundTimeMap::fromJson(draft->value(QStringLiteral("times"))));
  if (draft) _putBack(*draft);
  co_await show(working);
  if (!self || _closed) co_return;

  // A draft without "work" only carries a selection. A missing value reads as -1 and fails start
  // >= 0; a whole-sound selection is skipped, and an end past the length is clamped to it.
  if (draft && !draft->contains(QStringLiteral("work"))) {
    const auto number = [&](const char* key) {
      const QJsonValue value = draft->value(QLatin1String(key));
      return value.isDouble() ? value.toDouble() : -1.0;
    };
    const double start = number("start"), end = number("end");
    const qint64 length = lengthMs();
    if (start >= 0 && start < end && !(start == 0 && end >= length))
      setSelection(SoundRange{std::llround(start), std::min<qint64>(std::llround(end), length)});
  }
}

void AudioEditModel::_putBack(const QJsonObject& draft) {
  const auto number = [&](const char* key, double otherwise) {
    const QJsonValue value = draft.value(QLatin1String(key));
    return value.isDouble() ? value.toDouble() : otherwise;
  };
  _preview->putBack(EditOptions{number("volume", 1.0), number("speed", 1.0),
                                draft.value(QStringLiteral("keepPitch")) != QJsonValue(false),
                                number("semitones", 0.0)});
}

QCoro::Task<> AudioEditModel::show(QString file, std::optional<ShownSound> known) {
  QPointer<AudioEditModel> self(this);
  AudioEngine& engine = _preview->engine();
  // The old source is unloaded before the new one loads.
  co_await _preview->unload();
  if (!self) co_return;

  // The envelope and the preview's source are read side by side.
  std::exception_ptr readFailure, loadFailure;
  QCoro::Task<std::optional<ShownSound>> reading = settle(ShownSound::read(file, std::move(known)), readFailure);
  QCoro::Task<std::optional<quint32>> loading = settle(engine.loadFile(file), loadFailure);
  // Both tasks are awaited before either failure is acted on.
  std::optional<ShownSound> read = co_await std::move(reading);
  const std::optional<quint32> source = co_await std::move(loading);
  if (!self || _closed) {
    // A source loaded for a closed model is handed back to the engine.
    if (source) EditPreview::disposeLater(engine, *source);
    co_return;
  }
  if (readFailure || loadFailure) {
    if (source) EditPreview::disposeLater(engine, *source);
    // A read failure is reported ahead of a load failure.
    std::rethrow_exception(readFailure ? readFailure : loadFailure);
  }

  // At least 1 ms, so the window and clamps never work on a zero length.
  const qint64 length = std::max<qint64>(read->wav.durationMs(), 1);
  const qint64 oldLength = lengthMs();
  const bool hadSound = bool(_sound);
  _preview->take(*source, length);
  _sound = std::make_shared<const SoundWav>(std::move(read->wav));
  _peaks = std::move(read->peaks);
  // The window covers the whole new sound when there was no sound, when it showed the whole old
  // one, or when it runs past the new end: 0..10000 with a new length of 8000 gives 0..8000.
  if (!hadSound || (_window.start == 0 && _window.end >= oldLength) || _window.end > length) _window = {0, length};
  if (_selection) {
    const SoundRange clamped{std::clamp<qint64>(_selection->start, 0, length),
                             std::clamp<qint64>(_selection->end, 0, length)};
    // Clamped to the new length and dropped below 20 ms: 7995..9000 on 8000 ms becomes 7995..8000,
    // only 5 ms, so the selection goes.
    _selection = clamped.span() < 20 ? std::nullopt : std::optional(clamped);
  }
  notifyListeners();
}

// ---- operations

QCoro::Task<> AudioEditModel::run(QString busyText, Action action) {
  // One operation at a time, and only with a sound loaded.
  if (_busy || !_sound || _closed) co_return;
  QPointer<AudioEditModel> self(this);
  _preview->pause();
  _cancelRequested = false;
  _busy = busyText;
  _message.reset();
  notifyListeners();
  try {
    co_await action();
  } catch (const std::exception& error) {
    if (self && !_closed)
      _message = _cancelRequested ? QStringLiteral("Cancelled. Nothing was changed.") : errorText(error);
  }
  if (!self || _closed) co_return;
  // Busy ends after a failure as well, unless the model is gone.
  _busy.reset();
  notifyListeners();
}

void AudioEditModel::cancel() {
  if (!_busy || _cancelRequested) return;
  // The flag is set before cancelAll, so the failure it causes is read as a cancel.
  _cancelRequested = true;
  notifyListeners();
  _runner.cancelAll();
}

QCoro::Task<> AudioEditModel::step(QString busyText, SoundStep pieces, StepOptions options) {
  const auto action = [this, pieces = std::move(pieces), options = std::move(options)]() -> QCoro::Task<> {
    QPointer<AudioEditModel> self(this);
    const QString out = fresh(QStringLiteral("step"));
    QStringList inputs{_history.current()};
    if (options.other) inputs.append(*options.other);
    const QString layout =
        options.layout.value_or(_sound->channels() == 1 ? QStringLiteral("mono") : QStringLiteral("stereo"));
    const QString graph = soundGraph(pieces, layout, lengthMs());
    StepSound made{_sound, _history.current(), pieces, layout, options.other, out};
    std::optional<ShownSound> known = co_await runWithEnvelope(_conversion.runAudioGraph(inputs, graph, out), made);
    if (!self || _closed) co_return;
    // Each file push hands back is passed to forget, which skips the base and the clip.
    for (const QString& left : _history.push(out, options.label, EditedStep{pieces, lengthMs()})) forget(left);
    // Selection and play position are set before show, which then clamps the selection to the new
    // length.
    _selection = options.select;
    if (options.moveTo) _preview->moveTo(*options.moveTo);
    co_await show(out, std::move(known));
    if (!self || _closed) co_return;
    keepDraft();
  };
  co_await run(std::move(busyText), action);
}

QCoro::Task<> AudioEditModel::undo() {
  if (!canUndo()) co_return;
  const auto action = [this]() -> QCoro::Task<> {
    QPointer<AudioEditModel> self(this);
    _history.undo();
    co_await show(_history.current());
    if (self && !_closed) keepDraft();
  };
  co_await run(QStringLiteral("Undoing…"), action);
}

QCoro::Task<> AudioEditModel::redo() {
  if (!canRedo()) co_return;
  const auto action = [this]() -> QCoro::Task<> {
    QPointer<AudioEditModel> self(this);
    _history.redo();
    co_await show(_history.current());
    if (self && !_closed) keepDraft();
  };
  co_await run(QStringLiteral("Redoing…"), action);
}

QString AudioEditModel::fresh(const QString& kind) {
  // Names look like "<folder>/step-<ms>-<n>.wav"; the counter keeps two names made in the same
  // millisecond apart.
  return QStringLiteral("%1/%2-%3-%4.wav")
      .arg(_workFolder, kind)
      .arg(QDateTime::currentMSecsSinceEpoch())
      .arg(_counter++);
}

void AudioEditModel::forget(const QString& file) {
  if (file == _base || file == _clip) return;
  const auto remove = [file] { QFile::remove(file); };
  // The file is deleted on a worker, without waiting.
  startDetached(onWorker(remove), QStringLiteral("sound edit"));
}

void AudioEditModel::keepDraft() {
  // Nothing is saved before open has set up a history.
  if (_history.isEmpty()) return;
  const EditOptions settings = _preview->options();
  QJsonObject draft{{QStringLiteral("work"), _history.current()},
                    {QStringLiteral("volume"), settings.volume},
                    {QStringLiteral("speed"), settings.speed},
                    {QStringLiteral("keepPitch"), settings.keepPitch},
                    {QStringLiteral("semitones"), settings.semitones}};
  if (!_history.currentLabel().isEmpty()) draft.insert(QStringLiteral("label"), _history.currentLabel());
  if (_clip) draft.insert(QStringLiteral("clip"), *_clip);
  // Times go in only when the history knows them.
  if (const std::optional<SoundTimeMap> times = _history.timesTo(lengthMs()))
    draft.insert(QStringLiteral("times"), times->toJson());
  _drafts.save(_path, draft);
}

SoundRange AudioEditModel::range() const { return _selection.value_or(SoundRange{0, lengthMs()}); }

bool AudioEditModel::isChanged() const {
  // A change is a current file other than the base, or preview settings that change the sound.
  return (!_history.isEmpty() && _history.current() != _base) || _preview->changesTheSound();
}

QCoro::Task<> AudioEditModel::done() {
  if (!canDone()) co_return;
  _preview->pause();
  QPointer<AudioEditModel> self(this);
  // With no change, nothing is rendered and the original path is reported.
  if (!isChanged()) {
    co_await _finish();
    if (self && !_closed) emit finished(_path);
    co_return;
  }
  std::optional<QString> rendered;
  const auto action = [this, &rendered]() -> QCoro::Task<> {
    QPointer<AudioEditModel> self(this);
    const EditOptions options = _preview->options();
    // The times describe the render, so they take the output speed and pitch into account.
    _doneTimes = renderedTimes(_history.timesTo(lengthMs()), options);
    const QString file = co_await _conversion.editAudio(_history.current(), std::chrono::milliseconds(0),
                                                        std::chrono::milliseconds(lengthMs()), options);
    if (!self) co_return;
    co_await _finish();
    // rendered is set only after _finish, so a failed render or finish emits nothing; run awaits
    // the action, so the captured reference outlives it.
    rendered = file;
  };
  co_await run(QStringLiteral("Saving…"), action);
  if (self && !_closed && rendered) emit finished(*rendered);
}

QCoro::Task<> AudioEditModel::_finish() {
  QPointer<AudioEditModel> self(this);
  // Set first, so a close during the clean-up keeps no files.
  _finished = true;
  const QString folder = _workFolder;
  co_await _drafts.clear(_path);
  if (!self) co_return;
  // The preview lets go before its folder is removed.
  co_await _preview->release();
  const auto remove = [folder] { QDir(folder).removeRecursively(); };
  co_await onWorker(remove);
}

// ---- the view

// While playing, the window follows the play line.
void AudioEditModel::_follow(qint64 playMs) {
  // When the play line leaves the window, startingAt moves the window to it.
  if (playMs < _window.start || playMs > _window.end)
    _window = WaveformGeometry::startingAt(_window, lengthMs(), playMs);
}

void AudioEditModel::zoom(double factor) {
  // Without a sound there is nothing to zoom.
  if (!_sound) return;
  setWindow(WaveformGeometry::zoomAroundCentre(_window, lengthMs(), factor));
}
