#include "app/app_entry.h"
#include "base/debug_log.h"
#include "host/host_window.h"

#include <QApplication>

#include <exception>

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QList<QByteArray> arguments;
  for (const QString& argument : QCoreApplication::arguments().mid(1)) arguments << argument.toUtf8();

  std::unique_ptr<HostWindow> window;
  try {
    window = std::make_unique<HostWindow>(startApplication(arguments));
  } catch (const std::exception& error) {
    debugLog(QStringLiteral("window not made"), error);
    return 1;
  }
  window->showWhenDrawn();
  const int code = application.exec();
  window.reset();
  return code == 0 ? 0 : 1;
}
