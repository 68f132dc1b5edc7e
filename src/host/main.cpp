#include "app/app_entry.h"
#include "app/recording_import.h"
#include "host/host_program.h"
#include "host/host_window.h"
#include "host/native_host.h"
#include "host/running_copy.h"
#include "host/version.h"
#include "media/media_player_bus.h"
#include "media/now_playing.h"
#include "platform/end_signals.h"
#include "platform/media_module.h"

#include <QApplication>
#include <QDir>

#include <cstdio>
#include <memory>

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

  const QList<QByteArray> arguments = utf8Arguments();
  RunningCopy copy;
  if (const RunningCopy::Start start = copy.start(filesToOpen(arguments, QDir::currentPath()));
      start != RunningCopy::Start::first) {
    return endSecondStart(start);
  }
  // Files opened from the file manager while this copy runs come to it.
  QObject::connect(&copy, &RunningCopy::filesHandedOver, &copy,
                   [](const QStringList& files) { RecordingImport::instance().add(files); });

  std::unique_ptr<MediaPlayerBus> mediaKeys;
  return runHostProgram(
      application, [&arguments] { return startApplication(arguments); },
      [&](HostWindow& window) {
        native.dress(window);
        // The media layer is not needed for the first frame, and loading it beside the frame
        // would share the dynamic loader's lock with it.
        window.afterFirstFrame([] { MediaModule::instance().load(); });
        QObject::connect(&copy, &RunningCopy::frontRequested, &window, &HostWindow::bringToFront);
        mediaKeys = std::make_unique<MediaPlayerBus>(NowPlaying::instance(), [&window] { window.bringToFront(); });
      });
}
