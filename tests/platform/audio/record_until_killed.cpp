// Records the default input into the file named by its argument until it is killed. The
// crash test kills it with SIGKILL to show what a recording keeps when its program dies.

#include "platform/audio/audio_error.h"
#include "platform/audio/microphone_recorder.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>
#include <utility>

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: record_until_killed <file.m4a>\n");
    return 2;
  }
  const QString path = QString::fromLocal8Bit(argv[1]);
  MicrophoneRecorder recorder;
  // "recording" once sound arrives: the file's timeline starts there, not when the device opened.
  QObject::connect(&recorder, &MicrophoneRecorder::levelChanged, &application, [] {
    static bool told = false;
    if (std::exchange(told, true)) return;
    std::printf("recording\n");
    std::fflush(stdout);
  });
  auto begin = [](MicrophoneRecorder& recorder, QString path) -> QCoro::Task<> {
    try {
      co_await recorder.start(path, RecordConfig::aacLc());
    } catch (const AudioError& error) {
      std::fprintf(stderr, "%s\n", qPrintable(error.message()));
      QCoreApplication::exit(1);
    }
  };
  QTimer::singleShot(0, [&] { begin(recorder, path); });
  return application.exec();
}
