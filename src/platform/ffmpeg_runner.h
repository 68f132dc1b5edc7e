#pragma once

#include "platform/media_probe.h"

#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <list>

class ChildProcess;

// A finished run of the ffmpeg program.
struct FfmpegRun {
  int returnCode = -1;     // -1 when ffmpeg did not end on its own (killed, crashed, missing)
  bool cancelled = false;  // cancelAll() was asked while it ran
  QString log;             // everything ffmpeg wrote, or why it could not be started

  bool succeeded() const { return returnCode == 0 && !cancelled; }
};

// Runs the "ffmpeg" program found on the PATH with an argument list (never through a
// shell) and probes media files in-process. Every run is waited for; cancelAll() ends all
// runs that are in flight, which then complete without success.
class FfmpegRunner {
public:
  FfmpegRunner() = default;
  ~FfmpegRunner();
  FfmpegRunner(const FfmpegRunner&) = delete;
  FfmpegRunner& operator=(const FfmpegRunner&) = delete;

  static FfmpegRunner& instance();

  // Never throws for a failed run: a missing program or one that cannot start gives a run
  // with return code -1 and the reason as its log.
  QCoro::Task<FfmpegRun> run(QStringList arguments);
  void cancelAll();
  int runningCount() const { return int(_running.size()); }

  // Probes on a worker thread; throws MediaProbeError when the file is not readable media.
  QCoro::Task<MediaInfo> probe(QString path);

private:
  struct Running {
    ChildProcess* process;
    bool cancelled;
  };
  std::list<Running> _running;
};
