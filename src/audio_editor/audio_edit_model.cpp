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
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <exception>
#include <optional>

namespace {
QString errorText(const std::exception& error) {
  if (const auto* stated = dynamic_cast<const StateError*>(&error)) return stated->message();
  return QString::fromUtf8(error.what());
}

bool isExistingFile(const QString& path) { return QFileInfo(path).isFile(); }

// The file a draft names (under "work" or "clip") that lies elsewhere than directly in its
// work folder, or none. The editor removes the files it names once they are replaced, so a
// draft written by hand, damaged, or from an older build could otherwise take a recording.
std::optional<QString> strayFileIn(const QJsonObject& draft, const QString& workFolder) {
  for (const char* key : {"work", "clip"}) {
    const QJsonValue value = draft.value(QLatin1String(key));
    if (!value.isString()) continue;
    const QString path = value.toString();
    const QFileInfo file(path);
    const bool inside = QDir::isAbsolutePath(path) && file.fileName() == QFileInfo(QDir::cleanPath(path)).fileName() &&
                        QDir::cleanPath(file.absolutePath()) == QDir::cleanPath(workFolder);
    if (!inside) return path;
  }
  return std::nullopt;
}

// The engine's parts of a closed page, let go of without anyone waiting.
QCoro::Task<> letGo(AudioEngine& engine, quint32 voice, quint32 source) {
  if (voice) co_await engine.stop(voice);
  if (source) co_await engine.disposeSource(source);
}

// A working file's envelope and its pyramid, both made on a worker.
struct ReadSound {
  SoundWav wav;
  std::shared_ptr<const PeakPyramid> peaks;
};
QCoro::Task<ReadSound> readSound(QString file) {
  const auto read = [file] {
    SoundWav wav = SoundWav::readNow(file);
    auto peaks = std::make_shared<const PeakPyramid>(wav.peaks());
    return ReadSound{std::move(wav), std::move(peaks)};
  };
  co_return co_await onWorker(read);
}

// Waits for a task and keeps its failure for later, so that a second task started beside it
// is always waited for too.
template <typename T>
QCoro::Task<std::optional<T>> settle(QCoro::Task<T> task, std::exception_ptr& failure) {
  try {
    co_return std::optional<T>(co_await std::move(task));
  } catch (...) {
    failure = std::current_exception();
    co_return std::nullopt;
  }
}
}  // namespace

AudioEditModel::AudioEditModel(QString path, QString name, Parts parts, QObject* parent)
    : ChangeNotifier(parent),
      _path(std::move(path)),
      _name(std::move(name)),
      _engine(parts.engine ? *parts.engine : AudioEngine::instance()),
      _conversion(parts.conversion ? *parts.conversion : MediaConversion::instance()),
      _runner(parts.runner ? *parts.runner : FfmpegRunner::instance()),
      _drafts(parts.drafts ? *parts.drafts : MediaDrafts::instance()),
      _files(parts.files ? *parts.files : EditorFiles::instance()),
      _workFolder(_files.workFolderOf(_path)),
      _ticker(new QTimer(this)) {
  _files.hold(_path);
  _ticker->setInterval(kTickMs);
  connect(_ticker, &QTimer::timeout, this, &AudioEditModel::tick);
}

AudioEditModel::~AudioEditModel() { close(); }

void AudioEditModel::close() {
  if (_closed) return;
  _closed = true;
  _ticker->stop();
  if (_voice || _source) startDetached(letGo(_engine, _voice, _source), QStringLiteral("sound edit"));
  _voice = 0;
  _source = 0;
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
    if (self && !_closed) setMessage(QStringLiteral("Could not open the sound: ") + errorText(error));
  }
}

QCoro::Task<> AudioEditModel::_openSteps() {
  QPointer<AudioEditModel> self(this);
  // A move or removal of this recording's files that is still under way ends first.
  co_await _files.settled();
  if (!self || _closed) co_return;
  const auto makeFolder = [folder = _workFolder] {
    if (!QDir().mkpath(folder)) throw FileError(QStringLiteral("Could not make the folder ") + folder + ".");
  };
  co_await onWorker(makeFolder);
  if (!self || _closed) co_return;
  std::optional<QJsonObject> draft = co_await _drafts.load(_path);
  if (!self || _closed) co_return;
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
  const auto existing = [work, clip] {
    return std::pair(work.isString() && isExistingFile(work.toString()),
                     clip.isString() && isExistingFile(clip.toString()));
  };
  const auto [workExists, clipExists] = co_await onWorker(existing);
  if (!self || _closed) co_return;

  QString working;
  if (workExists) {
    working = work.toString();
  } else {
    working = fresh(QStringLiteral("step"));
    const QString converted = co_await _conversion.audioPreviewWav(_path);
    const auto move = [converted, working] {
      if (QFile::rename(converted, working)) return;
      // Across file systems a rename fails: copy, then drop the converted file.
      const bool copied = QFile::copy(converted, working);
      QFile::remove(converted);
      if (!copied) throw FileError(QStringLiteral("Could not move the converted sound into the work folder."));
    };
    co_await onWorker(move);
    if (!self || _closed) co_return;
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

  _history = {working};
  _index = 0;
  if (draft) _putBack(*draft);
  co_await show(working);
  if (!self || _closed) co_return;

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
  _volume = std::clamp(number("volume", 1.0), kMinVolume, kMaxVolume);
  _speed = std::clamp(number("speed", 1.0), kMinSpeed, kMaxSpeed);
  _keepPitch = draft.value(QStringLiteral("keepPitch")) != QJsonValue(false);
  _semitones = std::clamp(number("semitones", 0.0), -kMaxSemitones, kMaxSemitones);
}

QCoro::Task<> AudioEditModel::show(QString file) {
  QPointer<AudioEditModel> self(this);
  pausePreview();
  if (_voice) {
    const quint32 voice = std::exchange(_voice, 0);
    co_await _engine.stop(voice);
    if (!self) co_return;
  }
  if (_source) {
    const quint32 source = std::exchange(_source, 0);
    co_await _engine.disposeSource(source);
    if (!self) co_return;
  }

  // The envelope and the preview's source are read side by side.
  std::exception_ptr readFailure, loadFailure;
  AudioEngine& engine = _engine;
  QCoro::Task<std::optional<ReadSound>> reading = settle(readSound(file), readFailure);
  QCoro::Task<std::optional<quint32>> loading = settle(engine.loadFile(file), loadFailure);
  std::optional<ReadSound> read = co_await std::move(reading);
  const std::optional<quint32> source = co_await std::move(loading);
  if (!self || _closed) {
    if (source) startDetached(letGo(engine, 0, *source), QStringLiteral("sound edit"));
    co_return;
  }
  if (readFailure || loadFailure) {
    if (source) startDetached(letGo(engine, 0, *source), QStringLiteral("sound edit"));
    std::rethrow_exception(readFailure ? readFailure : loadFailure);
  }
  engine.setPitchShiftFilter(*source, true);

  const qint64 length = std::max<qint64>(read->wav.durationMs(), 1);
  const qint64 oldLength = lengthMs();
  const bool hadSound = bool(_sound);
  _source = *source;
  _sound = std::make_shared<const SoundWav>(std::move(read->wav));
  _peaks = std::move(read->peaks);
  if (!hadSound || (_window.start == 0 && _window.end >= oldLength) || _window.end > length) _window = {0, length};
  _playMs = std::clamp<qint64>(_playMs, 0, length);
  if (_selection) {
    const SoundRange clamped{std::clamp<qint64>(_selection->start, 0, length),
                             std::clamp<qint64>(_selection->end, 0, length)};
    _selection = clamped.span() < 20 ? std::nullopt : std::optional(clamped);
  }
  notifyListeners();
}

// ---- operations

QCoro::Task<> AudioEditModel::run(QString busyText, Action action) {
  if (_busy || !_sound || _closed) co_return;
  QPointer<AudioEditModel> self(this);
  pausePreview();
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
  _busy.reset();
  notifyListeners();
}

void AudioEditModel::cancel() {
  if (!_busy || _cancelRequested) return;
  _cancelRequested = true;
  notifyListeners();
  _runner.cancelAll();
}

QCoro::Task<> AudioEditModel::step(QString busyText, SoundStep pieces, StepOptions options) {
  const auto action = [this, pieces = std::move(pieces), options = std::move(options)]() -> QCoro::Task<> {
    QPointer<AudioEditModel> self(this);
    const QString out = fresh(QStringLiteral("step"));
    QStringList inputs{_history[_index]};
    if (options.other) inputs.append(*options.other);
    const QString layout =
        options.layout.value_or(_sound->channels() == 1 ? QStringLiteral("mono") : QStringLiteral("stereo"));
    const QString graph = soundGraph(pieces, layout, lengthMs());
    co_await _conversion.runAudioGraph(inputs, graph, out);
    if (!self || _closed) co_return;
    while (_history.size() > _index + 1) forget(_history.takeLast());
    _history.append(out);
    _index = int(_history.size()) - 1;
    while (_history.size() > kHistoryFiles) {
      forget(_history.takeFirst());
      --_index;
    }
    _selection = options.select;
    if (options.moveTo) _playMs = *options.moveTo;
    co_await show(out);
    if (!self || _closed) co_return;
    keepDraft();
  };
  co_await run(std::move(busyText), action);
}

QCoro::Task<> AudioEditModel::undo() {
  if (!canUndo()) co_return;
  const auto action = [this]() -> QCoro::Task<> {
    QPointer<AudioEditModel> self(this);
    --_index;
    co_await show(_history[_index]);
    if (self && !_closed) keepDraft();
  };
  co_await run(QStringLiteral("Undoing…"), action);
}

QCoro::Task<> AudioEditModel::redo() {
  if (!canRedo()) co_return;
  const auto action = [this]() -> QCoro::Task<> {
    QPointer<AudioEditModel> self(this);
    ++_index;
    co_await show(_history[_index]);
    if (self && !_closed) keepDraft();
  };
  co_await run(QStringLiteral("Redoing…"), action);
}

QString AudioEditModel::fresh(const QString& kind) {
  return QStringLiteral("%1/%2-%3-%4.wav")
      .arg(_workFolder, kind)
      .arg(QDateTime::currentMSecsSinceEpoch())
      .arg(_counter++);
}

void AudioEditModel::forget(const QString& file) {
  if (file == _base || file == _clip) return;
  const auto remove = [file] { QFile::remove(file); };
  startDetached(onWorker(remove), QStringLiteral("sound edit"));
}

void AudioEditModel::keepDraft() {
  if (_index < 0) return;
  QJsonObject draft{{QStringLiteral("work"), _history[_index]},
                    {QStringLiteral("volume"), _volume},
                    {QStringLiteral("speed"), _speed},
                    {QStringLiteral("keepPitch"), _keepPitch},
                    {QStringLiteral("semitones"), _semitones}};
  if (_clip) draft.insert(QStringLiteral("clip"), *_clip);
  _drafts.save(_path, draft);
}

SoundRange AudioEditModel::range() const { return _selection.value_or(SoundRange{0, lengthMs()}); }

bool AudioEditModel::isChanged() const {
  return (_index >= 0 && _history[_index] != _base) || _volume != 1 || _speed != 1 || _semitones != 0;
}

QCoro::Task<> AudioEditModel::done() {
  if (!canDone()) co_return;
  pausePreview();
  QPointer<AudioEditModel> self(this);
  if (!isChanged()) {
    co_await _finish();
    if (self && !_closed) emit finished(_path);
    co_return;
  }
  std::optional<QString> rendered;
  const auto action = [this, &rendered]() -> QCoro::Task<> {
    QPointer<AudioEditModel> self(this);
    EditOptions options{_volume, _speed, _keepPitch, _semitones};
    const QString file = co_await _conversion.editAudio(_history[_index], std::chrono::milliseconds(0),
                                                        std::chrono::milliseconds(lengthMs()), options);
    if (!self) co_return;
    co_await _finish();
    rendered = file;
  };
  co_await run(QStringLiteral("Saving…"), action);
  if (self && !_closed && rendered) emit finished(*rendered);
}

QCoro::Task<> AudioEditModel::_finish() {
  QPointer<AudioEditModel> self(this);
  _finished = true;
  AudioEngine& engine = _engine;
  const QString folder = _workFolder;
  co_await _drafts.clear(_path);
  if (!self) co_return;
  const quint32 voice = std::exchange(_voice, 0), source = std::exchange(_source, 0);
  _ticker->stop();
  _playing = false;
  co_await letGo(engine, voice, source);
  const auto remove = [folder] { QDir(folder).removeRecursively(); };
  co_await onWorker(remove);
}

// ---- output settings and preview

void AudioEditModel::setVolume(double volume) {
  _volume = std::clamp(volume, kMinVolume, kMaxVolume);
  applyAll();
  notifyListeners();
}

void AudioEditModel::setSpeed(double speed) {
  _speed = std::clamp(speed, kMinSpeed, kMaxSpeed);
  applyAll();
  notifyListeners();
}

void AudioEditModel::setSemitones(double semitones) {
  _semitones = std::clamp(semitones, -kMaxSemitones, kMaxSemitones);
  applyPitch();
  notifyListeners();
}

void AudioEditModel::setKeepPitch(bool keepPitch) {
  _keepPitch = keepPitch;
  applyPitch();
  keepDraft();
  notifyListeners();
}

bool AudioEditModel::_knowsVoice() const { return _voice && _engine.isValidVoiceHandle(_voice); }

void AudioEditModel::playPause() {
  if (!_source || _closed) return;
  if (_playing && _voice) {
    pausePreview();
    return;
  }
  const qint64 length = lengthMs();
  qint64 start = _playMs;
  if (_selection && (start < _selection->start || start >= _selection->end)) start = _selection->start;
  if (start >= length - 10) start = 0;
  if (!_knowsVoice()) _voice = _engine.play(_source, _volume, 1.0, true);
  if (!_voice) return;
  _engine.seek(_voice, double(start) / 1000.0);
  applyAll();
  _engine.setPause(_voice, false);
  _ticker->start();
  _playing = true;
  _playMs = start;
  notifyListeners();
}

void AudioEditModel::pausePreview() {
  if (_knowsVoice()) _engine.setPause(_voice, true);
  _ticker->stop();
  if (_playing && !_closed) {
    _playing = false;
    notifyListeners();
  }
}

void AudioEditModel::moveTo(qint64 ms) {
  _playMs = ms;
  if (_knowsVoice()) _engine.seek(_voice, double(ms) / 1000.0);
  notifyListeners();
}

void AudioEditModel::tick() {
  if (_closed || !_voice) return;
  if (!_engine.isValidVoiceHandle(_voice)) {
    _ticker->stop();
    _playing = false;
    notifyListeners();
    return;
  }
  const qint64 position = std::llround(_engine.position(_voice) * 1000.0);
  const qint64 end = _selection ? _selection->end : lengthMs();
  if (position < end) {
    _playMs = position;
    if (position < _window.start || position > _window.end)
      _window = WaveformGeometry::startingAt(_window, lengthMs(), position);
  } else {
    _engine.setPause(_voice, true);
    _ticker->stop();
    _playing = false;
    _playMs = _selection ? _selection->start : 0;
  }
  notifyListeners();
}

void AudioEditModel::applyAll() {
  if (!_knowsVoice()) return;
  _engine.setRelativePlaySpeed(_voice, _speed);
  _engine.setVolume(_voice, _volume);
  applyPitch();
}

void AudioEditModel::applyPitch() {
  if (!_source || !_voice) return;
  try {
    const double factor = audioPitchFactor(_keepPitch, _semitones, _speed);
    _engine.setPitchShift(_voice, std::clamp(factor / _speed, 0.05, 3.0));
  } catch (const std::exception& error) {
    debugLog(QStringLiteral("preview pitch"), error);
  }
}

void AudioEditModel::zoom(double factor) {
  if (!_sound) return;
  setWindow(WaveformGeometry::zoomAroundCentre(_window, lengthMs(), factor));
}
