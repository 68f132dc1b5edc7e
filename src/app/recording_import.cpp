/*
 * Brings user files into the recordings folder one at a time. add() queues absolute paths and
 * starts _drain() unless one already runs; _drain() takes each queued path, awaits addOne() and
 * reports the outcome through added() or refused(). addOne() first has look() ask the media layer,
 * on a worker, what the file holds, and refuses unreadable or silent files. It then either copies
 * a sound to a fresh part name while a timer reports the copied bytes, or has _convert() run
 * ffmpeg on a video; the library finally keeps the part under a name. _current and _fraction are
 * the shared progress state: every change goes out through notifyListeners(), and a guard clears
 * both when addOne() ends.
 */
#include "app/recording_import.h"

#include "app/recordings_library.h"
#include "base/debug_log.h"
#include "base/detached.h"
#include "base/on_worker.h"
#include "base/part_files.h"
#include "base/remove_quietly.h"
#include "base/state_error.h"
#include "platform/ffmpeg_runner.h"
#include "platform/file_moves.h"
#include "platform/media_module.h"
#include "sound_recorder/recording_place.h"

#include <QFileInfo>
#include <QPointer>

#include <algorithm>
#include <cmath>
#include <exception>

namespace {
// What the worker found out about a file before anything is copied.
struct Look {
  // Stays unreadable on every early return below, so a missing file or one the prober rejects is
  // refused as unplayable.
  RecordingImportRules::Kind kind = RecordingImportRules::Kind::unreadable;
  bool aacSound = false;  // the first sound is AAC already: a video's can be taken as it is
  qint64 size = 0;
};

// Blocking. A file counts as readable only when a piece of its sound really decodes: a text
// file named ".mp3" has an audio stream to the prober, but nothing in it plays.
Look look(const QString& path, MediaLayer& layer) {
  Look found;
  const QFileInfo info(path);
  // A folder or a missing path returns at once, with size 0.
  if (!info.isFile()) return found;
  found.size = info.size();
  MediaInfo media;
  try {
    media = layer.probe(path);
  } catch (const std::exception&) {
    return found;
  }
  bool hasAudio = false;
  bool hasMovingPicture = false;
  // Only the first audio stream sets aacSound, and streams flagged as a still picture never make
  // the file a video.
  for (const StreamInfo& stream : std::as_const(media.streams)) {
    if (stream.type == QStringLiteral("audio") && !hasAudio) {
      hasAudio = true;
      found.aacSound = stream.codec == QStringLiteral("aac");
    }
    if (stream.type == QStringLiteral("video") && !stream.picture) hasMovingPicture = true;
  }
  bool decodes = false;
  if (hasAudio) {
    try {
      // Called only to see whether it throws; the seconds themselves are not used.
      layer.soundSeconds(path);
      decodes = true;
    } catch (const std::exception&) {
    }
  }
  // Readable means the probe found streams and any audio decodes. A file holding only a video
  // stream is readable without audio, so it is silent; a text file with a probed audio stream that
  // fails to decode is unreadable.
  found.kind = RecordingImportRules::kindOf(!media.streams.isEmpty() && (!hasAudio || decodes), hasAudio,
                                            hasMovingPicture);
  return found;
}

}  // namespace

namespace RecordingImportRules {

// The unreadable check comes first, so a file that cannot be read is never reported as silent.
Kind kindOf(bool readable, bool hasAudio, bool hasMovingPicture) {
  if (!readable) return Kind::unreadable;
  if (!hasAudio) return Kind::silent;
  return hasMovingPicture ? Kind::video : Kind::sound;
}

// Control characters become spaces before trimming, so "\tTalk\n" becomes "Talk"; the fallback
// name is used whenever nameRefusal objects to the cleaned name.
QString nameFor(const QString& path) {
  QString name = RecordingPlace::displayNameOf(path);
  for (QChar& character : name) {
    if (character.category() == QChar::Other_Control) character = QLatin1Char(' ');
  }
  name = name.trimmed();
  if (RecordingPlace::nameRefusal(name)) return QStringLiteral("Added recording");
  return name;
}

QString progressText(const QString& file, std::optional<double> fraction, int waiting) {
  QString text = QStringLiteral("Adding %1…").arg(file);
  // The value is clamped, then floored, so 0.999 shows 99%, 1.5 shows 100% and -0.2 shows 0%; 100%
  // appears only at exactly 1.
  if (fraction) text += QStringLiteral(" %1%").arg(int(std::floor(std::clamp(*fraction, 0.0, 1.0) * 100)));
  if (waiting > 0) text += QStringLiteral(" (%1 more waiting)").arg(waiting);
  return text;
}

QString refusal(const QString& path, const QString& reason) {
  return QStringLiteral("Could not add %1: %2").arg(QFileInfo(path).fileName(), reason);
}

}  // namespace RecordingImportRules

// With no runner given, _runner is bound to the program's background runner.
RecordingImport::RecordingImport(RecordingsLibrary& library, FfmpegRunner* runner, QObject* parent)
    : ChangeNotifier(parent), _library(library), _runner(runner ? *runner : FfmpegRunner::background()) {}

RecordingImport& RecordingImport::instance() {
  // Made with new on first use and never deleted, so it lasts for the whole run.
  static auto* import = new RecordingImport(RecordingsLibrary::instance());
  return *import;
}

// Empty paths are skipped, and relative ones are resolved against the current directory when they
// are queued. Listeners are told so that waiting() shows the new count.
void RecordingImport::add(const QStringList& paths) {
  for (const QString& path : paths) {
    if (!path.isEmpty()) _queue << QFileInfo(path).absoluteFilePath();
  }
  notifyListeners();
  // Only one drain runs at a time; while it runs, a later add() only lengthens the queue that
  // drain is already taking from.
  if (!_draining) startDetached(_drain(), QStringLiteral("adding recordings"));
}

QCoro::Task<void> RecordingImport::_drain() {
  // Guards against this object being destroyed while a co_await is pending; no member is touched
  // once self is null.
  QPointer<RecordingImport> self(this);
  _draining = true;
  while (self && !_queue.isEmpty()) {
    const QString path = _queue.takeFirst();
    try {
      const QString recording = co_await addOne(path);
      if (self) emit added(recording, RecordingsLibrary::nameOf(recording));
    } catch (const std::exception& failure) {
      // A StateError already carries the sentence for the user; any other exception shows its raw
      // what() text.
      const auto* sentence = dynamic_cast<const StateError*>(&failure);
      const QString text = sentence ? sentence->message() : QString::fromUtf8(failure.what());
      debugLog(QStringLiteral("adding a recording"), text);
      if (self) emit refused(text);
    }
  }
  if (self) _draining = false;
}

QCoro::Task<QString> RecordingImport::addOne(QString path) {
  using RecordingImportRules::Kind;
  QPointer<RecordingImport> self(this);
  const QString fileName = QFileInfo(path).fileName();
  // Sets what current() and fraction() report; the Done guard below undoes it on co_return and on
  // throw.
  _current = fileName;
  _setProgress(0.0);
  struct Done {
    QPointer<RecordingImport> import;
    ~Done() {
      if (!import) return;
      import->_current.reset();
      import->_setProgress(std::nullopt);
    }
  } done{self};

  // Without the media layer nothing can be looked at: its reason is the refusal.
  MediaLayer* layer = co_await MediaModule::instance().ready();
  // Captures the path and layer by value, so the worker never reaches into this object.
  const auto lookAtIt = [path, layer] { return look(path, *layer); };
  const Look found = co_await onWorker(lookAtIt);
  if (found.kind == Kind::unreadable) {
    throw StateError(
        RecordingImportRules::refusal(path, QStringLiteral("it is not a sound or video file that can be played.")));
  }
  if (found.kind == Kind::silent) {
    throw StateError(RecordingImportRules::refusal(path, QStringLiteral("it holds no sound.")));
  }
  // Checked only after the worker returns, because the object can be destroyed while the look
  // runs.
  if (!self) throw StateError(RecordingImportRules::refusal(path, QStringLiteral("the program is closing.")));

  QString folder;
  QString part;
  QString failure;
  try {
    folder = co_await _library.folder();
    // Compares the file's parent folder with the recordings folder, so "/r/a.m4a" with folder "/r"
    // is refused but "/r/x/a.m4a" is not.
    if (QFileInfo(path).absolutePath() == QFileInfo(folder).absoluteFilePath()) {
      throw StateError(RecordingImportRules::refusal(path, QStringLiteral("it is one of the recordings already.")));
    }
    // Set before anything is written, so the clean-up after the catch removes the part on any
    // later failure.
    part = RecordingImportRules::partNameIn(folder);
    QString extension;
    if (found.kind == Kind::video) {
      // No fraction while ffmpeg runs, because its progress is not followed.
      _setProgress(std::nullopt);
      extension = co_await _convert(path, part, found.aacSound);
    } else {
      // The worker's copy counts bytes into this shared atomic and the timer reads it on this
      // thread; the shared_ptr keeps it alive for both lambdas. For example, 3 MB copied of 12 MB
      // shows 0.25; a 0-byte file shows 0.
      auto copied = std::make_shared<std::atomic<qint64>>(0);
      // A local timer, so it stops ticking when this block is left, whether by success or by
      // throw.
      QTimer ticker;
      ticker.setInterval(kProgressEvery);
      QObject::connect(&ticker, &QTimer::timeout, this, [this, copied, size = found.size] {
        _setProgress(size > 0 ? double(copied->load(std::memory_order_relaxed)) / double(size) : 0.0);
      });
      ticker.start();
      const auto copy = [path, part, copied] { FileMoves::copyToNew(path, part, *copied); };
      co_await onWorker(copy);
      // A sound keeps its own kind of file; one without an extension is taken for AAC.
      extension = RecordingPlace::extensionOf(path).value_or(QStringLiteral(".m4a"));
    }
    if (!self) throw StateError(RecordingImportRules::refusal(path, QStringLiteral("the program is closing.")));
    _setProgress(1.0);
    // The returned path is folder, "/", the kept name and the extension; for example "/r", "Talk
    // 2" and ".wav" give "/r/Talk 2.wav".
    const QString name = co_await _library.keep(part, RecordingImportRules::nameFor(path), extension);
    co_return folder + QLatin1Char('/') + name + extension;
  } catch (const StateError& refused) {
    failure = refused.message();
  } catch (const std::exception& error) {
    failure = RecordingImportRules::refusal(path, QString::fromUtf8(error.what()));
  }
  // Nothing half made stays behind.
  if (!part.isEmpty()) {
    const auto drop = [part] { removeQuietly(part, QStringLiteral("adding a recording")); };
    co_await onWorker(drop);
  }
  // The removal happens outside the catch handlers because C++ does not allow co_await inside a
  // handler; only then is the failure thrown again.
  throw StateError(failure);
}

// -nostdin keeps ffmpeg from reading input, and -n makes it refuse to overwrite an existing part.
// "0:a:0" selects the first audio stream. "-f ipod" writes an MP4-family file, and +faststart
// moves its index to the front.
QCoro::Task<QString> RecordingImport::_convert(QString source, QString part, bool aacSound) {
  // The first sound only, without picture, subtitles or data; AAC is taken as it is.
  QStringList arguments{QStringLiteral("-nostdin"), QStringLiteral("-n"), QStringLiteral("-i"), source,
                        QStringLiteral("-map"), QStringLiteral("0:a:0"), QStringLiteral("-vn"), QStringLiteral("-sn"),
                        QStringLiteral("-dn"), QStringLiteral("-c:a")};
  if (aacSound) {
    arguments << QStringLiteral("copy");
  } else {
    arguments << QStringLiteral("aac") << QStringLiteral("-b:a") << QStringLiteral("160k");
  }
  arguments << QStringLiteral("-movflags") << QStringLiteral("+faststart") << QStringLiteral("-f")
            << QStringLiteral("ipod") << part;
  const FfmpegRun run = co_await _runner.run(arguments);
  if (!run.succeeded()) {
    // When ffmpeg never started, the user is told it is needed; otherwise ffmpeg's own failure
    // text goes only to the debug log.
    if (!run.started) {
      throw StateError(RecordingImportRules::refusal(
          source, QStringLiteral("taking the sound out of a video needs ffmpeg, which could not be started.")));
    }
    debugLog(QStringLiteral("adding a video"), run.failure());
    throw StateError(
        RecordingImportRules::refusal(source, QStringLiteral("ffmpeg could not take the sound out of it.")));
  }
  co_return QStringLiteral(".m4a");
}

void RecordingImport::_setProgress(std::optional<double> fraction) {
  _fraction = fraction;
  notifyListeners();
}

// Puts a fresh part file behind the hidden ".adding" name inside the recordings folder.
QString RecordingImportRules::partNameIn(const QString& folder) {
  return PartFiles::freshNameFor(folder + QStringLiteral("/.adding"));
}
