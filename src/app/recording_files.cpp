#include "app/recording_files.h"

#include "base/debug_log.h"
#include "base/file_error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <system_error>

namespace fs = std::filesystem;

namespace {
[[noreturn]] void fail(const QString& folder, const std::error_code& code) {
  throw FileError(QStringLiteral("Could not list %1: %2").arg(folder, QString::fromLocal8Bit(code.message())));
}

// The entry's path as the program names files, or none when its name has no such form: a
// name in another encoding than the system's (as "caf\xe9.m4a" on a UTF-8 system) would come
// back as another name, so nothing could be played, renamed or deleted through it.
std::optional<QString> pathOf(const fs::directory_entry& entry) {
#ifdef Q_OS_WIN
  return QString::fromStdWString(entry.path().native());
#else
  const QByteArray bytes = QByteArray::fromStdString(entry.path().native());
  const QString path = QFile::decodeName(bytes);
  if (QFile::encodeName(path) == bytes) return path;
  debugLog(QStringLiteral("recordings"),
           QStringLiteral("left out %1, whose name cannot be read as text").arg(QFileInfo(path).fileName()));
  return std::nullopt;
#endif
}
}  // namespace

QList<RecordingFile> listRecordings(const QString& folder) {
  if (!QDir().mkpath(folder)) throw FileError(QStringLiteral("Could not make the folder %1").arg(folder));
  QList<RecordingFile> files;
  std::error_code code;
  fs::directory_iterator walk(fs::path(folder.toStdU16String()), code);
  if (code) fail(folder, code);
  for (; walk != fs::directory_iterator(); walk.increment(code)) {
    if (code) fail(folder, code);
    // Sub-folders (the transcripts among them) and half-written files are no recordings.
    if (!walk->is_regular_file(code)) continue;
    const std::optional<QString> named = pathOf(*walk);
    if (!named || named->endsWith(QStringLiteral(".part"))) continue;
    const QString& path = *named;
    const QFileInfo info(path);
    if (!info.exists()) continue;  // gone since it was listed
    files.append({path, info.lastModified(), info.size()});
  }
  if (code) fail(folder, code);
  std::stable_sort(files.begin(), files.end(),
                   [](const RecordingFile& a, const RecordingFile& b) { return a.modified > b.modified; });
  return files;
}
