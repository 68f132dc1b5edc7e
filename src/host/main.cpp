#include "app/app_entry.h"
#include "host/host_program.h"
#include "host/host_window.h"
#include "host/native_host.h"
#include "host/running_copy.h"
#include "host/version.h"
#include "platform/end_signals.h"

#include <QApplication>

#include <cstdio>

namespace {
// What a second start tells whoever started it, and its exit code.
int endSecondStart(RunningCopy::Start start) {
  if (start == RunningCopy::Start::handedOver) {
    std::printf("Kelvo Suite Sound Recorder is already running; its window is in front now.\n");
    return 0;
  }
  std::fprintf(stderr, "Kelvo Suite Sound Recorder is already running but does not answer.\n");
  return 1;
}
}  // namespace

int main(int argc, char** argv) {
  NativeHost native;
  QApplication application(argc, argv);
  // From here on SIGTERM and SIGINT end the program as its Quit does, not where it stands.
  EndSignals::instance();
  QApplication::setApplicationVersion(QStringLiteral(KELVO_VERSION_TEXT));
  QGuiApplication::setDesktopFileName(kDesktopEntryName);

  RunningCopy copy;
  if (const RunningCopy::Start start = copy.start(); start != RunningCopy::Start::first) {
    return endSecondStart(start);
  }

  const QList<QByteArray> arguments = utf8Arguments();
  return runHostProgram(
      application, [&arguments] { return startApplication(arguments); },
      [&](HostWindow& window) {
        native.dress(window);
        QObject::connect(&copy, &RunningCopy::frontRequested, &window, &HostWindow::bringToFront);
      });
}
