#include "platform/desktop_trash.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace DesktopTrash {

namespace {
// What the trash keeps beside a file to list it and put it back.
QString recordOf(const QString& inTrash) {
  const QFileInfo file(inTrash);
#ifdef Q_OS_WIN
  // "$R<id>.ext" has its record in "$I<id>.ext" beside it.
  QString name = file.fileName();
  if (!name.startsWith(QLatin1String("$R"))) return {};
  name[1] = QLatin1Char('I');
  return file.dir().filePath(name);
#else
  // <trash>/files/<name> has its record in <trash>/info/<name>.trashinfo.
  QDir trash = file.dir();
  if (trash.dirName() != QLatin1String("files") || !trash.cdUp()) return {};
  return trash.filePath(QStringLiteral("info/") + file.fileName() + QStringLiteral(".trashinfo"));
#endif
}
}  // namespace

std::optional<QString> moveToTrash(const QString& path) {
  QString inTrash;
  if (!QFile::moveToTrash(path, &inTrash)) return std::nullopt;
  return inTrash;
}

FileMoves::Moved restore(const QString& inTrash, const QString& target) {
  const FileMoves::Moved moved = FileMoves::moveWithoutReplacing(inTrash, target);
  if (moved == FileMoves::Moved::done) {
    if (const QString record = recordOf(inTrash); !record.isEmpty()) QFile::remove(record);
  }
  return moved;
}

}  // namespace DesktopTrash
