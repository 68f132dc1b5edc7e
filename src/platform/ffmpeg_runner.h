#pragma once

#include "platform/media_probe.h"

#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <list>

class ChildProcess;

// A finished run of the ffmpeg program. Every way a run can fail ends here the same way, as
// a run without success: ffmpeg missing or not startable, killed (by cancelAll, by the program
// closing, or by a crash), or ended with an exit code of its own.
struct FfmpegRun {
  int returnCode = -1;     // ffmpeg's exit code; -1 when it did not end on its own
  bool started = false;    // false when ffmpeg was not on the PATH or could not be started
  bool cancelled = false;  // cancelAll() was asked while it ran
  QString log;             // everything ffmpeg wrote, or why it could not be started

  bool succeeded() const { return started && returnCode == 0 && !cancelled; }
  // ffmpeg ran to an end of its own, whatever its exit code: its log describes the input.
  bool endedByItself() const { return started && returnCode >= 0 && !cancelled; }
  // Why the run did not succeed, on one line for the debug log; empty when it did.
  QString failure() const;
};

// Runs the "ffmpeg" program found on the PATH with an argument list (never through a
// shell) and probes media files in-process. Every run is waited for; cancelAll() ends all
// runs of this runner that are in flight, which then complete without success.
class FfmpegRunner {
public:
  FfmpegRunner() = default;
  ~FfmpegRunner();
  FfmpegRunner(const FfmpegRunner&) = delete;
  FfmpegRunner& operator=(const FfmpegRunner&) = delete;

  // The editor's runner: its Cancel ends every run of this one.
  static FfmpegRunner& instance();
  // Transcription's runs, kept apart so that the editor's Cancel never ends them.
  static FfmpegRunner& background();

  // Never throws for a failed run: a missing program or one that cannot start gives a run
  // that did not start, with the reason as its log.
  QCoro::Task<FfmpegRun> run(QStringList arguments);
  void cancelAll();
  int runningCount() const { return int(_running.size()); }

  // Probes on a worker thread once the media layer is there; throws MediaProbeError when the
  // file is not readable media, StateError when the layer could not be loaded.
  QCoro::Task<MediaInfo> probe(QString path);

private:
  struct Running {
    ChildProcess* process;
    bool cancelled;
  };
  std::list<Running> _running;
};
