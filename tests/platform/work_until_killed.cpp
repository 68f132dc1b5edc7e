// Does what the program does while it opens a long recording in the editor: takes its
// scratch folder and has an ffmpeg child write a WAV into it, then runs until it is killed.
// Prints "<scratch folder>\t<ffmpeg's process id>" once ffmpeg has begun. The child process
// test kills it with SIGKILL and looks at what is left.

#include "base/scratch_folder.h"
#include "platform/child_process.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  const QString output = ScratchFolder::path() + QStringLiteral("/open.wav");
  // Real time, so the file grows as a long conversion's would without filling the disk.
  auto* ffmpeg = new ChildProcess(QStringLiteral("ffmpeg"),
                                  {"-nostdin", "-re", "-f", "lavfi", "-i", "sine=frequency=440", "-t", "600", "-y",
                                   output},
                                  &application);
  auto running = ffmpeg->run();
  auto* watch = new QTimer(&application);
  QObject::connect(watch, &QTimer::timeout, &application, [watch, ffmpeg, output] {
    if (!ffmpeg->isRunning()) QCoreApplication::exit(1);
    if (QFileInfo(output).size() < 1000) return;
    watch->stop();
    std::printf("%s\t%lld\n", qPrintable(QFileInfo(output).absolutePath()), ffmpeg->processId());
    std::fflush(stdout);
  });
  watch->start(20);
  return application.exec();
}
