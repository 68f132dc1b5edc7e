#pragma once

#include <QByteArray>
#include <QObject>
#include <QProcess>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <optional>
#include <stdexcept>

// What a finished child process left behind.
struct ChildResult {
  int exitCode = -1;
  bool crashed = false;  // killed, cancelled or crashed: no exit code of its own
  QByteArray output;
  QByteArray errors;

  bool succeeded() const { return !crashed && exitCode == 0; }
};

// Thrown when the program cannot be found on the PATH or cannot be started.
class ChildProcessError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// Runs a program with an argument list. There is never a shell in between, so no file
// name or text in the arguments can change what runs. The process is always waited for:
// destroying a running ChildProcess kills it and reaps it. On Linux a child dies with the
// program, also when the program is killed; children are started on the main thread only.
class ChildProcess : public QObject {
  Q_OBJECT
public:
  ChildProcess(QString program, QStringList arguments, QObject* parent = nullptr);
  ~ChildProcess() override;

  // Starts the program and completes when it has ended. Throws ChildProcessError when it
  // cannot be started.
  QCoro::Task<ChildResult> run();
  // Ends a running process; run() then completes with crashed set.
  void kill();
  bool isRunning() const;
  qint64 processId() const { return _process.processId(); }

  static QCoro::Task<ChildResult> run(QString program, QStringList arguments);
  // Kills every child still running and waits for each to end: when the program closes,
  // no ffmpeg run may outlive it and go on writing files.
  static void killAll();
  // The full path of a program found on the PATH, looked up without running anything.
  static std::optional<QString> find(const QString& program);

private:
  QString _program;
  QStringList _arguments;
  QProcess _process;
};
