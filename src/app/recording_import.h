#pragma once

#include "base/change_notifier.h"

#include <QString>
#include <QStringList>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <memory>
#include <optional>

class FfmpegRunner;
class RecordingsLibrary;

// Brings sound and video files the user hands over (dropped, chosen, opened from the file
// manager) into the recordings folder. The user's file stays where it was: a sound is copied,
// a video gives only its sound, turned into AAC by ffmpeg. The copy is made under a ".part"
// name in the recordings folder and then put in place under the file's own name, or the first
// free "name N", without ever replacing a file. Files are added one at a time, in the order
// given; screens show the one under way and its progress.
class RecordingImport : public ChangeNotifier {
  Q_OBJECT
public:
  static constexpr std::chrono::milliseconds kProgressEvery{100};

  // Adds to `library` with ffmpeg from `runner` (the program's background runner when none).
  explicit RecordingImport(RecordingsLibrary& library, FfmpegRunner* runner = nullptr, QObject* parent = nullptr);

  // Adds to the user's recordings, for the whole run.
  static RecordingImport& instance();

  // Queues files to add; nobody waits. Each outcome is told by added() or refused().
  void add(const QStringList& paths);
  // Adds one file and returns the new recording's path. Throws StateError with a sentence for
  // the user when it cannot; nothing of it is then left in the recordings folder.
  QCoro::Task<QString> addOne(QString path);

  // The file being added now ("Talk.wav"), if one is.
  const std::optional<QString>& current() const { return _current; }
  // How much of it is done, 0 to 1; none while that cannot be told (a video's sound being
  // turned into AAC).
  std::optional<double> fraction() const { return _fraction; }
  // Files queued after the current one.
  int waiting() const { return int(_queue.size()); }

signals:
  // A file became the recording at `path`, shown as `name`.
  void added(const QString& path, const QString& name);
  // A file was not added; the sentence says which and why.
  void refused(const QString& sentence);

private:
  QCoro::Task<void> _drain();
  QCoro::Task<QString> _convert(QString source, QString part, bool aacSound);
  void _setProgress(std::optional<double> fraction);

  RecordingsLibrary& _library;
  FfmpegRunner& _runner;
  QStringList _queue;
  bool _draining = false;
  std::optional<QString> _current;
  std::optional<double> _fraction;
};

namespace RecordingImportRules {

// What a file holds, as far as adding it goes.
enum class Kind { sound, video, unreadable, silent };
// A readable file with an audio stream and a moving picture is a video; a still picture that
// goes with a sound (cover art) does not count.
Kind kindOf(bool readable, bool hasAudio, bool hasMovingPicture);
// The name the recording gets: the file's display name with control characters made spaces,
// or "Added recording" when nothing usable is left.
QString nameFor(const QString& path);
// "Adding Talk.wav… 42%" (no percent while it cannot be told), with how many more wait.
QString progressText(const QString& file, std::optional<double> fraction, int waiting);
// The sentence for a file that is not added, after "Could not add <file name>: ".
QString refusal(const QString& path, const QString& reason);
// A fresh hidden name in `folder` for a copy on its way in: never listed, and of the part-file
// form the start-up clean-up removes when a killed run left one behind.
QString partNameIn(const QString& folder);

}  // namespace RecordingImportRules
