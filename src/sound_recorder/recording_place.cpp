#include "sound_recorder/recording_place.h"

#include "base/file_error.h"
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
  return folders.temporary() + QLatin1Char('/') + subfolder;
}

QString newRecordingPath(const StandardFolders& folders, const QString& subfolder, const QDateTime& now) {
  const QString folder = stagingFolder(folders, subfolder);
  if (!QDir().mkpath(folder)) throw FileError(QStringLiteral("Could not make the folder %1").arg(folder));
  return folder + QStringLiteral("/audio_") + QString::number(now.toMSecsSinceEpoch()) + QStringLiteral(".m4a");
}

QCoro::Task<QString> newRecordingPath(QString subfolder) {
  co_return newRecordingPath(StandardFolders::instance(), subfolder, QDateTime::currentDateTime());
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

}  // namespace RecordingPlace
