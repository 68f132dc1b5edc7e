#include "app/app_entry.h"
#include "host/host_program.h"

#include <QApplication>

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  const QList<QByteArray> arguments = utf8Arguments();
  return runHostProgram(application, [&arguments] { return startApplication(arguments); });
}
