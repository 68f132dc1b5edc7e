#include "platform/child_process.h"

#include <QFuture>
#include <QPromise>
#include <QSet>
#include <QStandardPaths>

#include <qcoro/qcorofuture.h>

#include <memory>

namespace {
// The children started and not yet ended; only the UI thread starts them.
QSet<ChildProcess*>& runningChildren() {
  static QSet<ChildProcess*> children;
  return children;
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
