#include "host/host_program.h"

#include "base/debug_log.h"
#include "host/host_window.h"

#include <QApplication>

#include <exception>
#include <memory>

int runHostProgram(QApplication& application, const std::function<QWidget*()>& makeRoot) {
  std::unique_ptr<HostWindow> window;
  try {
    window = std::make_unique<HostWindow>(makeRoot());
  } catch (const std::exception& error) {
    debugLog(QStringLiteral("window not made"), error);
    return 1;
  }
  window->showWhenDrawn();
  QApplication::setQuitOnLastWindowClosed(true);
  const int code = application.exec();
  window.reset();
  return code == 0 ? 0 : 1;
}

QList<QByteArray> utf8Arguments() {
  QList<QByteArray> arguments;
  for (const QString& argument : QCoreApplication::arguments().mid(1)) arguments << argument.toUtf8();
  return arguments;
}
