#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// Runs a command-line tool to its end and keeps what it printed.
struct ToolRun {
  bool finished = false;
  int exitCode = -1;
  QByteArray output;  // standard output
  QByteArray errors;  // standard error

  bool succeeded() const { return finished && exitCode == 0; }
  // For failure messages: the command's own words.
  QByteArray report() const { return "exit " + QByteArray::number(exitCode) + "\n" + output + "\n" + errors; }
};

inline ToolRun runTool(const QString& program, const QStringList& arguments,
                       const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment(),
                       int timeoutMs = 600000) {
  QProcess process;
  process.setProcessEnvironment(environment);
  process.start(program, arguments);
  ToolRun run;
  run.finished = process.waitForFinished(timeoutMs) && process.exitStatus() == QProcess::NormalExit;
  run.exitCode = process.exitCode();
  run.output = process.readAllStandardOutput();
  run.errors = process.readAllStandardError();
  if (process.error() == QProcess::FailedToStart) run.errors = "could not start " + program.toUtf8();
  return run;
}
