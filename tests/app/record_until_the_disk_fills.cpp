// Records the way the program does until the take ends by itself, which it does once the disk
// that holds the program's folders is full (the test gives it a tiny one). Copies what was kept
// to the path given (the tiny disk goes with this process), prints why the take ended, and
// ends.

#include "sound_recorder/active_recording.h"

#include <QCoreApplication>
#include <QFile>
#include <QFutureWatcher>

#include <cstdio>

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  if (argc < 2) return 2;
  const QString copyTo = QString::fromLocal8Bit(argv[1]);
  QCoreApplication::setOrganizationName(QStringLiteral("Kelvo"));
  QCoreApplication::setApplicationName(QStringLiteral("kelvo_suite_sound_recorder"));
  ActiveRecording& recording = ActiveRecording::instance();
  QFutureWatcher<ActiveRecording::Result> watcher;
  QObject::connect(&watcher, &QFutureWatcher<ActiveRecording::Result>::finished, &application, [&] {
    const ActiveRecording::Result path = watcher.result();
    if (!path) {
      std::fprintf(stderr, "no take: %s\n", qPrintable(recording.error().value_or(QStringLiteral("none"))));
      QCoreApplication::exit(1);
      return;
    }
    std::printf("%s\n", qPrintable(recording.takeEndedByItself(*path).value_or(QStringLiteral("stopped"))));
    QCoreApplication::exit(QFile::copy(*path, copyTo) ? 0 : 1);
  });
  watcher.setFuture(recording.begin(nullptr));
  return application.exec();
}
