#pragma once

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

// Asks the user where to save a file, suggesting a name; none when the user cancels.
using AskWhereToSave = std::function<QCoro::Task<std::optional<QString>>(QString suggestedName)>;

// Asks where to save `fileToSave` and copies it there, replacing a file of that name. Completes
// with the path it was saved to once the copy is in place, and with none when the user
// cancelled; a failed copy throws FileError and leaves whatever was at the chosen place as it
// was.
QCoro::Task<std::optional<QString>> saveFileToDevice(QString fileToSave, QString suggestedName,
                                                     AskWhereToSave askWhere);

// Asks where to save `bytes` and writes them there whole (writeFileAtomically), replacing a file
// of that name. Completes with the path, or none when the user cancelled; throws FileError.
QCoro::Task<std::optional<QString>> saveBytesToDevice(QByteArray bytes, QString suggestedName,
                                                      AskWhereToSave askWhere);

// "Saved to <folder>": where a saved copy went, in the system's own way of writing folders.
QString savedToWords(const QString& savedPath);

// Copies `source` over `target` so that `target` is only ever the old file or the whole copy:
// the bytes go to a new file beside it, which is renamed over it once complete (and, when it
// replaces a file, once it is on the disk). The kernel copies the bytes (sharing the blocks
// where the file system can). Blocks; throws FileError, leaving nothing behind.
void copyFileReplacing(const QString& source, const QString& target);
