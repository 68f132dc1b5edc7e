#pragma once

#include "audio_editor/edit_history.h"
#include "audio_editor/edit_preview.h"
#include "audio_editor/peak_pyramid.h"
#include "audio_editor/shown_sound.h"
#include "audio_editor/sound_piece.h"
#include "audio_editor/sound_range.h"
#include "audio_editor/sound_time_map.h"
#include "audio_editor/sound_wav.h"
#include "base/change_notifier.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class AudioEngine;
class EditorFiles;
class FfmpegRunner;
class MediaConversion;
class MediaDrafts;

// What the editor works with; none: the program's own.
struct AudioEditParts {
  AudioEngine* engine = nullptr;
  MediaConversion* conversion = nullptr;
  FfmpegRunner* runner = nullptr;  // the one whose runs Cancel ends
  MediaDrafts* drafts = nullptr;
  EditorFiles* files = nullptr;  // where the work folder lies, and what follows a rename
};

// What the editor hands back on "Done".
struct EditedSound {
  QString path;  // the rendered file, or the recording's own path when nothing changed
  // Where the recording's times lie in the rendered file; none when not known (or unchanged).
  std::optional<SoundTimeMap> times;
};

// The optional inputs of an edit step.
struct EditStepOptions {
  std::optional<QString> layout;     // "mono" or "stereo"; else as the current sound
  std::optional<qint64> moveTo;      // the play line afterwards
  std::optional<QString> other;      // the second input (a paste's clip)
  std::optional<SoundRange> select;  // the selection afterwards; none clears it
  QString label;                     // what Undo and Redo call the step ("Cut")
};

// The sound editor's state and operations, apart from its widgets: opening, the draft, one
// operation at a time with Cancel, edit steps and "Done", and what is in view and selected.
// Each edit step makes a new working file (16-bit PCM WAV, 44,100 Hz) from the current one
// with one FFmpeg run; the history (EditHistory) keeps those files and undo and redo move
// along it. The preview (EditPreview) plays the current file with the output settings, which
// "Done" renders once. A draft names the current file, its step's label, the clip and the
// settings, so leaving loses nothing; the files live in a work folder of the recording's own
// until "Done". Every change of the preview is told as a change of the model.
class AudioEditModel : public ChangeNotifier {
  Q_OBJECT
 public:
  using Parts = AudioEditParts;
  using StepOptions = EditStepOptions;
  using Action = std::function<QCoro::Task<>()>;

  AudioEditModel(QString path, QString name, Parts parts = {}, QObject* parent = nullptr);
  ~AudioEditModel() override;

  // Opening: the draft or a fresh conversion of the recording, then the first show. A
  // failure leaves "Could not open the sound: …" as the message.
  QCoro::Task<> open();
  // Leaving without "Done": the preview stops and the engine lets go of the source without
  // waiting. The draft and the work folder stay when an edit is left unfinished; with none,
  // nothing is kept.
  void close();
  bool isOpen() const { return !_closed; }

  const QString& path() const { return _path; }
  const QString& name() const { return _name; }
  void setName(QString name);
  QString workFolder() const { return _workFolder; }

  // The sound shown, or none while loading.
  const std::shared_ptr<const SoundWav>& sound() const { return _sound; }
  // Its envelope, ready for drawing; a new one with every working file.
  const std::shared_ptr<const PeakPyramid>& peaks() const { return _peaks; }
  qint64 lengthMs() const;
  const EditHistory& history() const { return _history; }
  EditPreview& preview() const { return *_preview; }
  const std::optional<QString>& base() const { return _base; }
  const std::optional<QString>& clip() const { return _clip; }
  void setClip(std::optional<QString> clip) { _clip = std::move(clip); }
  // The conversions the editor runs, on the runner whose runs Cancel ends.
  MediaConversion& conversion() const { return _conversion; }

  SoundRange window() const { return _window; }
  void setWindow(SoundRange window);
  const std::optional<SoundRange>& selection() const { return _selection; }
  void setSelection(std::optional<SoundRange> selection);

  const std::optional<QString>& busy() const { return _busy; }
  const std::optional<QString>& message() const { return _message; }
  void setMessage(std::optional<QString> message);
  bool cancelRequested() const { return _cancelRequested; }

  bool canUndo() const { return !_busy && _history.canUndo(); }
  bool canRedo() const { return !_busy && _history.canRedo(); }
  bool canDone() const { return _sound && !_busy; }

  QCoro::Task<> undo();
  QCoro::Task<> redo();
  // "Done": the rendered file's path when the sound was changed, the recording's own path
  // when not; told through finished(). A preview that plays stops first. Stays open with a
  // message when it cannot finish.
  QCoro::Task<> done();
  bool isChanged() const;
  // After a "Done" that rendered: where the recording's times lie in the rendered file.
  const std::optional<SoundTimeMap>& doneTimes() const { return _doneTimes; }

  // Shows a working file: the envelope is read (when `known`, only checked against the file)
  // and the preview's source loaded side by side; the window, play line and selection are
  // kept where they still fit.
  QCoro::Task<> show(QString file, std::optional<ShownSound> known = std::nullopt);

  // Runs one operation at a time: the preview pauses, the busy text shows, and a failure
  // becomes the message ("Cancelled. Nothing was changed." after Cancel).
  QCoro::Task<> run(QString busyText, Action action);
  // Asks the running FFmpeg commands to end; the operation then fails as cancelled.
  void cancel();
  // One edit step: the pieces of the current sound joined into a new working file, which
  // becomes the current one (cutting off the redo part and the oldest beyond the history),
  // remembered under the options' label. Its envelope is made beside the FFmpeg run.
  QCoro::Task<> step(QString busyText, SoundStep pieces, StepOptions options = {});
  // A new path in the work folder: "<kind>-<epoch ms>-<counter>.wav".
  QString fresh(const QString& kind);
  // Deletes a working file that neither is the base nor the clip.
  void forget(const QString& file);
  void keepDraft();
  // The selection, or the whole sound.
  SoundRange range() const;

  // The zoom buttons: 0.5 zooms in, 2 out, around the window's centre.
  void zoom(double factor);

 signals:
  // The page is done: the path to hand back.
  void finished(QString result);

 private:
  QCoro::Task<> _openSteps();
  QCoro::Task<> _finish();
  void _putBack(const QJsonObject& draft);
  void _follow(qint64 playMs);

  QString _path;
  QString _name;
  MediaConversion& _conversion;
  FfmpegRunner& _runner;
  MediaDrafts& _drafts;
  EditorFiles& _files;
  QString _workFolder;

  EditPreview* _preview;
  EditHistory _history;
  std::optional<QString> _base;
  std::shared_ptr<const SoundWav> _sound;
  std::shared_ptr<const PeakPyramid> _peaks;
  SoundRange _window{0, 1};
  std::optional<SoundRange> _selection;
  std::optional<QString> _clip;
  std::optional<QString> _busy;
  std::optional<QString> _message;
  bool _cancelRequested = false;
  int _counter = 0;
  bool _closed = false;
  bool _finished = false;  // Done took the draft and the work folder away
  std::optional<bool> _hadDraft;  // known once the draft was looked for
  std::optional<SoundTimeMap> _doneTimes;
};
