#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>

// Real media files for tests, made by the ffmpeg program from its test sources.
namespace MediaFixtures {

// Runs ffmpeg quietly with the whole argument list; true when it ended well.
inline bool runFfmpeg(const QStringList& arguments) {
  QProcess process;
  process.start(QStringLiteral("ffmpeg"),
                QStringList{"-y", "-nostdin", "-hide_banner", "-loglevel", "error"} + arguments);
  return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// Runs ffmpeg writing `output` (its folder made first) and says whether it made it.
inline bool ffmpeg(const QStringList& arguments, const QString& output) {
  QDir().mkpath(QFileInfo(output).path());
  return runFfmpeg(arguments + QStringList{output}) && QFile::exists(output);
}

// A sine tone of the given length; the extension picks the format.
inline bool tone(const QString& output, double seconds) {
  return ffmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                 QStringLiteral("sine=frequency=440:duration=%1").arg(seconds)},
                output);
}

// A file of the given bytes; returns whether it was written.
inline bool bytes(const QString& path, const QByteArray& content) {
  QDir().mkpath(QFileInfo(path).path());
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

}  // namespace MediaFixtures
