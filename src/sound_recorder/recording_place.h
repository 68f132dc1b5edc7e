#pragma once

#include <QDateTime>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

class StandardFolders;

// Where recordings live and how they are named. A recording's full path is its identity;
// its file name less the extension is the name the user sees.
namespace RecordingPlace {

// Documents/recordings; not created here.
QString recordingsFolder(const StandardFolders& folders);
// The support folder's "recording" sub-folder, where takes are written until they are kept.
QString stagingFolder(const StandardFolders& folders, const QString& subfolder);

// Makes the staging folder and returns a fresh file path in it: audio_<ms since epoch>.m4a.
// Throws FileError when the folder cannot be made.
QCoro::Task<QString> newRecordingPath(QString subfolder);
QString newRecordingPath(const StandardFolders& folders, const QString& subfolder, const QDateTime& now);

// "Recording 2024-03-05 14.07.09" for that local time.
QString clockName(const QDateTime& time);

// Talk.m4a -> Talk, a.b.wav -> a.b, .hidden -> .hidden.
QString displayNameOf(const QString& path);
// From the last "." of the file name to its end, when that "." is not the first character.
std::optional<QString> extensionOf(const QString& path);

// Why `name` cannot be a recording's name (a sentence for the user), or none when it can:
// it must be one file name that the desktop's file managers show and open as it is.
std::optional<QString> nameRefusal(const QString& name);

}  // namespace RecordingPlace
