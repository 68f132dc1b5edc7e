#pragma once

#include "base/change_notifier.h"
#include "base/one_shot.h"
#include "base/value_holder.h"
#include "platform/audio/capture_end.h"
#include "platform/audio/mic_recorder.h"
#include "platform/audio/microphone_choice.h"

#include <QFuture>
#include <QHash>
#include <QString>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

class LiveRecordingTranscript;
class MicRecording;

// The one recording that can be under way in the program: its microphone, its clock without
// the pauses, whether a recording screen is open and whether a finished take is being saved.
// It outlives screens; they listen to it (changed) and to its value holders.
class ActiveRecording : public ChangeNotifier {
  Q_OBJECT
public:
  using Result = std::optional<QString>;
  using Clock = std::function<std::chrono::milliseconds()>;
  using MakeMic = std::function<std::shared_ptr<MicRecording>(std::shared_ptr<LiveRecordingTranscript>)>;

  struct Parts {
    MakeMic makeMic;                                     // empty: the platform's microphone
    std::function<QCoro::Task<QString>()> newPath;       // empty: a new take in the staging folder
    Clock clock;                                         // empty: a steady clock
    std::chrono::milliseconds startLimit{12000};         // for the permission and for the start
  };

  static constexpr std::chrono::milliseconds kTick{200};
  static inline const QString kNoMicrophone = MicRecorder::kNoMicrophone;
  static inline const QString kDidNotStart = QStringLiteral("The microphone did not start. Please try again.");
  static inline const QString kCouldNotRecord = QStringLiteral("Could not record: ");
  // Why a take ended by itself; what was captured until then is kept.
  static inline const QString kMicrophoneLost =
      QStringLiteral("The microphone was disconnected. What was recorded is kept.");
  static inline const QString kDiskFull = QStringLiteral("The disk is full. What was recorded up to then is kept.");
  static inline const QString kCaptureFailed =
      QStringLiteral("The recording could not go on. What was recorded is kept.");
  // How long the program waits, as it closes, for a take to be finished and kept.
  static constexpr std::chrono::milliseconds kClosingLimit{30000};

  // The platform's microphone, new takes in the staging folder, a steady clock.
  ActiveRecording();
  explicit ActiveRecording(Parts parts, QObject* parent = nullptr);
  ~ActiveRecording() override;

  static ActiveRecording& instance();
  // Whether a recording goes on when its screen is left; true at every start of the program.
  static ValueHolder<bool>& keepWhenAway();

  // Starts a recording and returns its pending result: the finished file's path, or none when
  // it was cancelled or failed. While one is under way, returns that one's result instead.
  QFuture<Result> begin(std::shared_ptr<LiveRecordingTranscript> transcript);
  QCoro::Task<> pause();
  QCoro::Task<> resume();
  // Ends the recording and hands the file over through the pending result. A second stop, or a
  // cancel, while a stop finishes waits for that stop and changes nothing.
  QCoro::Task<> stop();
  // Ends the recording and discards it.
  QCoro::Task<> cancel();
  // For the program's end: ends a take as stop() does and waits until every saving hold has
  // gone, so the take is in the library when it completes. Waits at most `limit`; a take not
  // kept by then stays whole in the staging folder for the next start.
  QCoro::Task<> finishForClosing(std::chrono::milliseconds limit = kClosingLimit);
  // Why the take at `path` ended by itself (kMicrophoneLost, kDiskFull, kCaptureFailed), told
  // once; none for a take the user ended.
  std::optional<QString> takeEndedByItself(const QString& path);

  // Runs action with the saving state on and returns its result or passes its failure on.
  template <typename T>
  QCoro::Task<T> whileSaving(QCoro::Task<T> action);

  void pageOpened();
  void pageClosed();

  // States.
  bool idle() const { return !_result.has_value(); }
  bool starting() const { return _starting; }
  bool started() const { return _startedAt.has_value(); }
  bool paused() const { return _pausedAt.has_value(); }
  bool stopping() const { return _stopping.has_value(); }
  const std::optional<QString>& error() const { return _error; }

  ValueHolder<bool>& pageOpen() { return _pageOpen; }
  ValueHolder<bool>& saving() { return _saving; }
  ValueHolder<std::chrono::milliseconds>& elapsed() { return _elapsed; }
  // The microphone's level while there is one, else a level fixed at -60.
  ValueHolder<double>& level();
  // The microphone this take records from; none known before it has started.
  MicrophoneSource source() const;
  // Whether the microphone of this take has given anything above the meter's floor yet.
  bool heardSound() const;
  int openPages() const { return _openPages; }

private:
  QCoro::Task<> _startMic(quint64 take);
  QCoro::Task<> _settle();
  QCoro::Task<> _finishStop();
  void _fail(const QString& message);
  void _clear();
  void _tick();
  void _hold();
  void _release();
  std::chrono::milliseconds _now() const;

  Parts _parts;
  ValueHolder<bool> _pageOpen{false};
  int _openPages = 0;
  std::shared_ptr<MicRecording> _mic;
  std::shared_ptr<LiveRecordingTranscript> _transcript;
  std::optional<OneShot<Result>> _result;
  quint64 _take = 0;  // which begin the pending result belongs to
  QTimer _ticker;
  std::optional<std::chrono::milliseconds> _startedAt;
  std::chrono::milliseconds _pausedTotal{0};
  std::optional<std::chrono::milliseconds> _pausedAt;
  std::optional<QString> _error;
  bool _starting = false;
  std::optional<CaptureEnd> _endCause;  // the take ended by itself
  std::optional<OneShot<bool>> _stopping;  // the stop under way; completes when it has ended
  ValueHolder<std::chrono::milliseconds> _elapsed{std::chrono::milliseconds{0}};
  ValueHolder<double> _level{-60.0};
  ValueHolder<bool> _saving{false};
  int _holds = 0;
  QHash<QString, QString> _endedByItself;  // take path → why
};

template <typename T>
QCoro::Task<T> ActiveRecording::whileSaving(QCoro::Task<T> action) {
  _hold();
  struct Release {
    ActiveRecording* recording;
    ~Release() { recording->_release(); }
  } release{this};
  co_return co_await std::move(action);
}

template <>
inline QCoro::Task<void> ActiveRecording::whileSaving(QCoro::Task<void> action) {
  _hold();
  struct Release {
    ActiveRecording* recording;
    ~Release() { recording->_release(); }
  } release{this};
  co_await std::move(action);
}
