#include "chunked_transcriber/transcript_shelf.h"

#include "base/atomic_write.h"
#include "base/debug_log.h"
#include "base/file_error.h"
#include "base/on_worker.h"
#include "base/remove_quietly.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <filesystem>
#include <system_error>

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
  const auto store = [target = fileOf(recording), text] {
    const QString folder = QFileInfo(target).path();
    if (!QDir().mkpath(folder)) throw FileError(QStringLiteral("Could not make the folder %1").arg(folder));
    // Written whole under a temporary name, so a reader never sees half a transcript.
    writeFileAtomically(target, text.toUtf8());
  };
  co_await onWorker(store);
}

bool FileTranscriptShelf::exists(const QString& recording) const {
  return QFileInfo(recording).isFile();
}

QCoro::Task<void> FileTranscriptShelf::deleted(QString recording) const {
  const auto remove = [file = fileOf(recording)] { removeQuietly(file, QStringLiteral("recording transcript delete")); };
  co_await onWorker(remove);
}

QCoro::Task<void> FileTranscriptShelf::moved(QString fromRecording, QString toRecording) const {
  const auto move = [from = fileOf(fromRecording), to = fileOf(toRecording)] {
    if (!QFileInfo::exists(from)) {
      // Whatever lies at the new name belongs to a recording that is gone.
      if (QFileInfo::exists(to)) removeQuietly(to, QStringLiteral("recording transcript move"));
      return;
    }
    // std::filesystem::rename replaces a stale file where QFile::rename would give up.
    std::error_code code;
    std::filesystem::rename(std::filesystem::path(from.toStdU16String()), std::filesystem::path(to.toStdU16String()),
                            code);
    if (code) debugLog(QStringLiteral("recording transcript move"), QString::fromLocal8Bit(code.message()));
  };
  co_await onWorker(move);
}
