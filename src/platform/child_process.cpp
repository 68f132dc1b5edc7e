#include "platform/child_process.h"

#include <QCoreApplication>
#include <QFuture>
#include <QPromise>
#include <QSet>
#include <QStandardPaths>
#include <QThread>

#include <qcoro/qcorofuture.h>

#include <memory>

#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>
#endif

namespace {
// The children started and not yet ended; only the UI thread starts them.
QSet<ChildProcess*>& runningChildren() {
  static QSet<ChildProcess*> children;
  return children;
}

// A child must not outlive the program: a killed program would leave an ffmpeg running on,
// writing a file nobody removes. The kernel kills the child when the thread that started it
// ends, so children are started only on the main thread, which lives as long as the program.
void dieWithTheProgram(QProcess& process) {
#ifdef Q_OS_LINUX
  const pid_t parent = ::getpid();
  process.setChildProcessModifier([parent] {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The program may have died before the line above took effect.
    if (::getppid() != parent) ::_exit(127);
  });
#else
  Q_UNUSED(process);
#endif
}

bool onTheMainThread() {
  const QCoreApplication* application = QCoreApplication::instance();
  return application && QThread::currentThread() == application->thread();
}
}  // namespace

ChildProcess::ChildProcess(QString program, QStringList arguments, QObject* parent)
    : QObject(parent), _program(std::move(program)), _arguments(std::move(arguments)) {}

ChildProcess::~ChildProcess() {
  runningChildren().remove(this);
  if (_process.state() != QProcess::NotRunning) {
    _process.kill();
    _process.waitForFinished(-1);
  }
}

std::optional<QString> ChildProcess::find(const QString& program) {
  const QString path = QStandardPaths::findExecutable(program);
  if (path.isEmpty()) return std::nullopt;
  return path;
}

bool ChildProcess::isRunning() const { return _process.state() != QProcess::NotRunning; }

void ChildProcess::kill() {
  if (isRunning()) _process.kill();
}

void ChildProcess::killAll() {
  const QSet<ChildProcess*> children = runningChildren();
  for (ChildProcess* child : children) {
    child->kill();
    child->_process.waitForFinished(-1);
  }
}

QCoro::Task<ChildResult> ChildProcess::run() {
  const std::optional<QString> path = find(_program);
  if (!path) {
    throw ChildProcessError((_program + " was not found on the PATH").toStdString());
  }
  if (!onTheMainThread()) {
    throw ChildProcessError((_program + " can only be started on the program's main thread").toStdString());
  }
  auto promise = std::make_shared<QPromise<bool>>();
  promise->start();
  QFuture<bool> ended = promise->future();
  auto finish = [promise](bool started) {
    if (promise->future().isFinished()) return;
    promise->addResult(started);
    promise->finish();
  };
  auto onFinished = connect(&_process, &QProcess::finished, this, [finish] { finish(true); });
  auto onError = connect(&_process, &QProcess::errorOccurred, this, [finish](QProcess::ProcessError error) {
    if (error == QProcess::FailedToStart) finish(false);
  });
  _process.setProgram(*path);
  _process.setArguments(_arguments);
  dieWithTheProgram(_process);
  _process.start(QIODevice::ReadOnly);
  runningChildren().insert(this);
  const bool started = co_await ended;
  runningChildren().remove(this);
  disconnect(onFinished);
  disconnect(onError);
  if (!started) {
    throw ChildProcessError((_program + " could not be started: " + _process.errorString()).toStdString());
  }
  ChildResult result;
  result.crashed = _process.exitStatus() == QProcess::CrashExit;
  result.exitCode = result.crashed ? -1 : _process.exitCode();
  result.output = _process.readAllStandardOutput();
  result.errors = _process.readAllStandardError();
  co_return result;
}

QCoro::Task<ChildResult> ChildProcess::run(QString program, QStringList arguments) {
  ChildProcess process(std::move(program), std::move(arguments));
  co_return co_await process.run();
}
