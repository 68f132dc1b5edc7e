/*
 * Names temporary files as target.xxxxxxxx.part, with eight random hex digits, recognises such
 * names, and removes those an earlier run left behind. A file counts as left behind only if it is
 * a regular file rather than a link, was last modified before this program loaded, and on POSIX is
 * also owned by the effective user. That spares any part a write of this run may still hold.
 */
#include "base/part_files.h"

#include "base/debug_log.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {
// Taken when the program loads: anything written since may still be in the hands of a write
// of this run.
const QDateTime kProgramStart = QDateTime::currentDateTimeUtc();

const QString kContext = QStringLiteral("leftovers");

// ".xxxxxxxx.part" at the end of a name with something before it.
const QRegularExpression& partEnding() {
  static const QRegularExpression pattern(QStringLiteral("^(.+)\\.[0-9a-f]{8}\\.part$"));
  return pattern;
}
}  // namespace

namespace PartFiles {

QString freshNameFor(const QString& target) {
  // The 32-bit random value is printed in hex and padded to eight digits, matching the pattern's
  // [0-9a-f]{8}.
  return target + QStringLiteral(".%1.part").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
}

bool isPartOf(const QString& fileName, const QString& targetName) {
  const QRegularExpressionMatch match = partEnding().match(fileName);
  // The capture must equal the target name exactly: "a.wav.0000abcd.part" is a part of "a.wav",
  // not of "a".
  return match.hasMatch() && match.captured(1) == targetName;
}

bool isPart(const QString& fileName) { return partEnding().match(fileName).hasMatch(); }

bool isLeftBehind(const QString& path) {
#ifndef Q_OS_WIN
  struct stat status {};
  // lstat judges a link as itself and never follows it; a failed lookup keeps the file.
  if (::lstat(QFile::encodeName(path).constData(), &status) != 0) return false;
  if (!S_ISREG(status.st_mode) || status.st_uid != ::geteuid()) return false;
  // Whole seconds plus the nanoseconds cut down to milliseconds.
  return QDateTime::fromSecsSinceEpoch(status.st_mtim.tv_sec).addMSecs(status.st_mtim.tv_nsec / 1'000'000) <
         kProgramStart;
#else
  const QFileInfo info(path);
  return info.isFile() && !info.isSymLink() && info.lastModified().toUTC() < kProgramStart;
#endif
}

int removeLeftBehind(const QString& folder, const std::function<bool(const QString& fileName)>& matches,
                     bool withSubfolders) {
  int removed = 0;
  QDir dir(folder);
  const QFileInfoList files = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
  for (const QFileInfo& file : files) {
    // A file is removed only when both the caller's name test and the age test pass.
    if (!matches(file.fileName()) || !isLeftBehind(file.filePath())) continue;
    if (QFile::remove(file.filePath())) {
      ++removed;
    } else {
      // A file that cannot be removed is logged and skipped, so the count holds only removals that
      // succeeded.
      debugLog(kContext, QStringLiteral("could not remove ") + file.filePath());
    }
  }
  if (!withSubfolders) return removed;
  const QFileInfoList folders = dir.entryInfoList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
  for (const QFileInfo& sub : folders) {
    // Linked folders are never entered, so the walk stays inside folder.
    if (!sub.isSymLink()) removed += removeLeftBehind(sub.filePath(), matches, true);
  }
  return removed;
}

}  // namespace PartFiles
