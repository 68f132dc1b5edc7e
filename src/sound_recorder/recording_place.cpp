#include "sound_recorder/recording_place.h"

#include "base/file_error.h"
#include "base/on_worker.h"
#include "platform/standard_folders.h"

#include <QDir>
#include <QFileInfo>

namespace RecordingPlace {

namespace {
QString fileNameOf(const QString& path) {
  return QFileInfo(path).fileName();
}

// The position of the extension's dot, or -1 when the name has no extension.
qsizetype extensionDot(const QString& fileName) {
  const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
  return dot > 0 ? dot : -1;
}
}  // namespace

QString recordingsFolder(const StandardFolders& folders) {
  return folders.documents() + QStringLiteral("/recordings");
}

QString stagingFolder(const StandardFolders& folders, const QString& subfolder) {
  // Not the temporary folder: that may live in memory or be emptied at a restart, and a take
  // cut short by a crash must still be there at the next start to be recovered.
  return folders.support() + QLatin1Char('/') + subfolder;
}

QString newRecordingPath(const StandardFolders& folders, const QString& subfolder, const QDateTime& now) {
  const QString folder = stagingFolder(folders, subfolder);
  if (!QDir().mkpath(folder)) throw FileError(QStringLiteral("Could not make the folder %1").arg(folder));
  return folder + QStringLiteral("/audio_") + QString::number(now.toMSecsSinceEpoch()) + QStringLiteral(".m4a");
}

QCoro::Task<QString> newRecordingPath(QString subfolder) {
  const QDateTime now = QDateTime::currentDateTime();
  const auto make = [subfolder, now] { return newRecordingPath(StandardFolders::instance(), subfolder, now); };
  co_return co_await onWorker(make);
}

QString clockName(const QDateTime& time) {
  return QStringLiteral("Recording ") + time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH.mm.ss"));
}

QString displayNameOf(const QString& path) {
  const QString name = fileNameOf(path);
  const qsizetype dot = extensionDot(name);
  return dot < 0 ? name : name.left(dot);
}

std::optional<QString> extensionOf(const QString& path) {
  const QString name = fileNameOf(path);
  const qsizetype dot = extensionDot(name);
  if (dot < 0) return std::nullopt;
  return name.mid(dot);
}

std::optional<QString> nameRefusal(const QString& name) {
  if (name.trimmed().isEmpty()) return QStringLiteral("A recording needs a name.");
  for (const QChar c : name) {
    // A NUL would cut the path short after every check; line breaks and other controls
    // make names nobody can type or see.
    if (c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator) {
      return QStringLiteral("A recording's name cannot hold line breaks or other control characters.");
    }
  }
  if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\'))) {
    return QStringLiteral("A recording's name cannot hold / or \\.");
  }
  if (name.count(QLatin1Char('.')) == name.size()) return QStringLiteral("A recording's name cannot be only dots.");
#ifdef Q_OS_WIN
  // Windows refuses these in file names, and quietly drops a trailing dot or space.
  for (const char c : {'<', '>', ':', '"', '|', '?', '*'}) {
    if (name.contains(QLatin1Char(c))) return QStringLiteral("A recording's name cannot hold any of < > : \" | ? *.");
  }
  if (name.endsWith(QLatin1Char('.')) || name.endsWith(QLatin1Char(' '))) {
    return QStringLiteral("A recording's name cannot end with a dot or a space.");
  }
#endif
  return std::nullopt;
}

}  // namespace RecordingPlace
