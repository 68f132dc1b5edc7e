#include "chunked_transcriber/transcript_shelf.h"

#include "base/debug_log.h"
#include "base/file_error.h"
#include "base/remove_quietly.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

const FileTranscriptShelf FileTranscriptShelf::instance;

QString FileTranscriptShelf::fileOf(const QString& recording) {
  const QFileInfo info(recording);
  return info.path() + QStringLiteral("/.transcripts/") + info.fileName() + QStringLiteral(".txt");
}

std::optional<QString> FileTranscriptShelf::read(const QString& recording) const {
  QFile file(fileOf(recording));
  if (!file.exists() || !file.open(QIODevice::ReadOnly)) return std::nullopt;
  const QByteArray content = file.readAll();
  if (file.error() != QFileDevice::NoError) return std::nullopt;
  return QString::fromUtf8(content);
}

QCoro::Task<void> FileTranscriptShelf::write(QString recording, QString text) const {
  const QString target = fileOf(recording);
  const QString folder = QFileInfo(target).path();
  if (!QDir().mkpath(folder)) throw FileError(QStringLiteral("Could not make the folder %1").arg(folder));
  // Written whole under a temporary name, so a reader never sees half a transcript.
  QSaveFile file(target);
  if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit()) {
    throw FileError(QStringLiteral("Could not write %1: %2").arg(target, file.errorString()));
  }
  co_return;
}

bool FileTranscriptShelf::exists(const QString& recording) const {
  return QFileInfo(recording).isFile();
}

QCoro::Task<void> FileTranscriptShelf::deleted(QString recording) const {
  removeQuietly(fileOf(recording), QStringLiteral("recording transcript delete"));
  co_return;
}

QCoro::Task<void> FileTranscriptShelf::moved(QString fromRecording, QString toRecording) const {
  QFile file(fileOf(fromRecording));
  if (file.exists() && !file.rename(fileOf(toRecording))) {
    debugLog(QStringLiteral("recording transcript move"), file.errorString());
  }
  co_return;
}
