#include "sound_recorder/recording_storage.h"

#include "base/file_error.h"
#include "chunked_transcriber/transcript_shelf.h"
#include "sound_recorder/recording_place.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <filesystem>
#include <system_error>

namespace {
std::filesystem::path nativePath(const QString& path) {
  return std::filesystem::path(path.toStdU16String());
}

QString describe(const std::error_code& code) {
  return QString::fromLocal8Bit(code.message());
}

// Moves a file, copying then deleting when the two places lie on different file systems.
// Whatever fails, the file ends up in one place only: a copy whose source cannot be
// removed is taken away again.
void moveFile(const QString& source, const QString& target) {
  std::error_code code;
  std::filesystem::rename(nativePath(source), nativePath(target), code);
  if (!code) return;
  if (code != std::errc::cross_device_link) {
    throw FileError(QStringLiteral("Could not move %1 to %2: %3").arg(source, target, describe(code)));
  }
  QFile original(source);
  if (!original.copy(target)) {
    throw FileError(QStringLiteral("Could not copy %1 to %2: %3").arg(source, target, original.errorString()));
  }
  if (!original.remove()) {
    const QString reason = original.errorString();
    QFile::remove(target);
    throw FileError(QStringLiteral("Could not move %1 to %2: %3").arg(source, target, reason));
  }
}

// A name is one file name: a separator would carry the file out of its folder.
void checkName(const QString& name) {
  if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\'))) {
    throw FileError(QStringLiteral("A recording's name cannot hold / or \\: %1").arg(name));
  }
}
}  // namespace

RecordingStorage::RecordingStorage(QString folder) : _folder(std::move(folder)) {}

QCoro::Task<QString> RecordingStorage::folder() {
  if (!QDir().mkpath(_folder)) throw FileError(QStringLiteral("Could not make the folder %1").arg(_folder));
  co_return QString(_folder);  // a copy: co_return of a member would move it away
}

QString RecordingStorage::freeName(const QString& folder, const QString& name, const QString& extension) {
  QString candidate = name;
  for (int n = 2; QFileInfo::exists(folder + QLatin1Char('/') + candidate + extension); ++n) {
    candidate = name + QLatin1Char(' ') + QString::number(n);
  }
  return candidate;
}

QCoro::Task<QString> RecordingStorage::keep(QString source, QString name) {
  checkName(name);
  const QString extension = RecordingPlace::extensionOf(source).value_or(QStringLiteral(".m4a"));
  const QString place = co_await folder();
  const QString candidate = freeName(place, name, extension);
  moveFile(source, place + QLatin1Char('/') + candidate + extension);
  co_return candidate;
}

QCoro::Task<RenameOutcome> RecordingStorage::renameFile(QString file, QString newName) {
  checkName(newName);
  const QFileInfo info(file);
  const QString target = info.path() + QLatin1Char('/') + newName + RecordingPlace::extensionOf(file).value_or(QString());
  if (target == file) co_return RenameOutcome{};
  if (QFileInfo::exists(target)) {
    co_return RenameOutcome{std::nullopt, QStringLiteral("There is already a recording called %1.").arg(newName)};
  }
  if (_stopPlaying) co_await _stopPlaying(file);
  std::error_code code;
  std::filesystem::rename(nativePath(file), nativePath(target), code);
  if (code) throw FileError(QStringLiteral("Could not rename %1: %2").arg(file, describe(code)));
  co_await FileTranscriptShelf::instance.moved(file, target);
  co_return RenameOutcome{target, QString()};
}

QCoro::Task<void> RecordingStorage::remove(QString file) {
  if (_stopPlaying) co_await _stopPlaying(file);
  QFile recording(file);
  if (!recording.remove()) {
    throw FileError(QStringLiteral("Could not delete %1: %2").arg(file, recording.errorString()));
  }
  if (_forgetTranscript) {
    co_await _forgetTranscript(file);
  } else {
    co_await FileTranscriptShelf::instance.deleted(file);
  }
}
