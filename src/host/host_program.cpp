/*
 * Runs the main window's lifetime and gathers the command-line arguments as UTF-8 for the startup
 * code.
 */
#include "host/host_program.h"

#include "base/debug_log.h"
#include "host/entry_arguments.h"
#include "host/host_window.h"

#include <QApplication>

#include <exception>
#include <memory>

#ifdef Q_OS_WIN
#include "host/windows/command_line.h"
#endif

int runHostProgram(QApplication& application, const std::function<QWidget*()>& makeRoot,
                   const std::function<void(HostWindow&)>& windowMade) {
  std::unique_ptr<HostWindow> window;
  try {
    // A root that throws while it is being made is logged, and the program ends with 1 before any
    // window shows.
    window = std::make_unique<HostWindow>(makeRoot());
  } catch (const std::exception& error) {
    debugLog(QStringLiteral("window not made"), error);
    return 1;
  }
  if (windowMade) windowMade(*window);
  window->showWhenDrawn();
  QApplication::setQuitOnLastWindowClosed(true);
  const int code = application.exec();
  // The window is destroyed here, while the application object still exists.
  window.reset();
  // Any nonzero exit code from the event loop is reported as 1.
  return code == 0 ? 0 : 1;
}

QList<QByteArray> utf8Arguments() {
#ifdef Q_OS_WIN
  const std::vector<std::u16string> commandLine = processCommandLine();
#else
  std::vector<std::u16string> commandLine;
  for (const QString& argument : QCoreApplication::arguments()) {
    // Arguments on other systems go through the same UTF-16 path, so every system drops the
    // program path the same way.
    commandLine.emplace_back(QStringView(argument).utf16(), argument.size());
  }
#endif
  QList<QByteArray> arguments;
  for (const std::string& argument : entryArguments(commandLine)) arguments << QByteArray::fromStdString(argument);
  return arguments;
}
