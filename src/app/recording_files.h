#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

// One recording as the folder listed it.
struct RecordingFile {
  QString path;
  QDateTime modified;
  qint64 size = 0;
};

// The plain files of the folder (made when missing) except ".part" ones, newest first, with
// their times and sizes. Blocking; throws FileError.
QList<RecordingFile> listRecordings(const QString& folder);
