#include "app/recording_files.h"

#include "base/file_error.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {
[[noreturn]] void fail(const QString& folder, const std::error_code& code) {
  throw FileError(QStringLiteral("Could not list %1: %2").arg(folder, QString::fromLocal8Bit(code.message())));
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
    const QString path = QString::fromStdU16String(walk->path().u16string());
    // Sub-folders (the transcripts among them) and half-written files are no recordings.
    if (!walk->is_regular_file(code) || path.endsWith(QStringLiteral(".part"))) continue;
    const QFileInfo info(path);
    if (!info.exists()) continue;  // gone since it was listed
    files.append({path, info.lastModified(), info.size()});
  }
  if (code) fail(folder, code);
  std::stable_sort(files.begin(), files.end(),
                   [](const RecordingFile& a, const RecordingFile& b) { return a.modified > b.modified; });
  return files;
}
