// Begins a recording the way the program does (a take in the staging folder of the program's
// support folder, locked while it is written) and records until it is killed. Prints
// "recording" once sound has arrived. The recovery test kills it with SIGKILL.

#include "sound_recorder/active_recording.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  // The program's names, so the support folder is the program's own.
  QCoreApplication::setOrganizationName(QStringLiteral("Kelvo"));
  QCoreApplication::setApplicationName(QStringLiteral("kelvo_suite_sound_recorder"));
  ActiveRecording& recording = ActiveRecording::instance();
  bool told = false;
  QObject::connect(&recording, &ChangeNotifier::changed, &application, [&] {
    if (recording.error()) {
      std::fprintf(stderr, "%s\n", qPrintable(*recording.error()));
      QCoreApplication::exit(1);
      return;
    }
    if (!recording.started()) return;
    QObject::connect(&recording.level(), &ChangeNotifier::changed, &application, [&told] {
      if (told) return;
      told = true;
      std::printf("recording\n");
      std::fflush(stdout);
    });
  });
  recording.begin(nullptr);
  return application.exec();
}
