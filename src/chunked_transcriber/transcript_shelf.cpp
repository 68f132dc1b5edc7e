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

QString FileTranscriptShelf::wordsFileOf(const QString& recording) {
  const QFileInfo info(recording);
  return info.path() + QStringLiteral("/.transcripts/") + info.fileName() + QStringLiteral(".words.json");
}

namespace {
std::optional<QByteArray> contentOf(const QString& path) {
  QFile file(path);
  if (!file.exists() || !file.open(QIODevice::ReadOnly)) return std::nullopt;
  QByteArray content = file.readAll();
  if (file.error() != QFileDevice::NoError) return std::nullopt;
  return content;
}

// Both files of a transcript, by where each lies for a recording.
QStringList filesOf(const QString& recording) {
  return {FileTranscriptShelf::fileOf(recording), FileTranscriptShelf::wordsFileOf(recording)};
}

// Moves one file of a transcript; a stale file at the new name never stays.
void moveOver(const QString& from, const QString& to) {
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
}
}  // namespace

std::optional<QString> FileTranscriptShelf::read(const QString& recording) const {
  const std::optional<QByteArray> content = contentOf(fileOf(recording));
  if (!content) return std::nullopt;
  return QString::fromUtf8(*content);
}

std::optional<QList<TimedWords>> FileTranscriptShelf::readWords(const QString& recording) const {
  const std::optional<QByteArray> json = contentOf(wordsFileOf(recording));
  if (!json) return std::nullopt;
  std::optional<QList<TimedWords>> words = TimedWords::listFromJson(*json);
  const std::optional<QString> text = read(recording);
  if (!words || !text || !TimedWords::agree(*words, *text)) return std::nullopt;
  return words;
}

QCoro::Task<void> FileTranscriptShelf::write(QString recording, QString text,
                                             std::optional<QList<TimedWords>> words) const {
  const auto store = [target = fileOf(recording), wordsTarget = wordsFileOf(recording), text, words] {
    const QString folder = QFileInfo(target).path();
    if (!QDir().mkpath(folder)) throw FileError(QStringLiteral("Could not make the folder %1").arg(folder));
    // The words first: should the text then fail, words that no longer agree with the
    // text that stays are never taken for its own.
    if (words) {
      writeFileAtomically(wordsTarget, TimedWords::listToJson(*words));
    } else {
      removeQuietly(wordsTarget, QStringLiteral("recording transcript write"));
    }
    // Written whole under a temporary name, so a reader never sees half a transcript.
    writeFileAtomically(target, text.toUtf8());
  };
  co_await onWorker(store);
}

bool FileTranscriptShelf::exists(const QString& recording) const {
  return QFileInfo(recording).isFile();
}

QCoro::Task<void> FileTranscriptShelf::deleted(QString recording) const {
  const auto remove = [files = filesOf(recording)] {
    for (const QString& file : files) removeQuietly(file, QStringLiteral("recording transcript delete"));
  };
  co_await onWorker(remove);
}

QCoro::Task<void> FileTranscriptShelf::moved(QString fromRecording, QString toRecording) const {
  const auto move = [from = filesOf(fromRecording), to = filesOf(toRecording)] {
    for (qsizetype i = 0; i < from.size(); ++i) moveOver(from[i], to[i]);
  };
  co_await onWorker(move);
}
