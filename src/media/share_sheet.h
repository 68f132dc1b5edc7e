#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

class QWidget;

// A file handed on to the user's other programs, with its MIME type.
struct SharedFile {
  QString path;
  QString mimeType;
};

// The system's way of passing files along. Each platform supplies its own: on Windows the
// system's Share UI; on Linux, where no such sheet exists, DesktopShareSheet.
class ShareSheet {
 public:
  virtual ~ShareSheet() = default;
  // Offers the files over the screen of `context`. Throws when the sheet cannot be shown.
  virtual QCoro::Task<void> share(QWidget* context, QList<SharedFile> files) = 0;
  // Shows the file in its folder in the file manager; whether that worked.
  virtual QCoro::Task<bool> showInFileManager(QString path) = 0;

  // This platform's sheet.
  static ShareSheet& platform();
};

// Writes `bytes` as `fileName` into the program's share folder (ShareFolder) and offers that
// one file, of `mimeType`, to `sheet`. A failure passes on.
QCoro::Task<void> shareOutside(QWidget* context, ShareSheet& sheet, QByteArray bytes, QString mimeType,
                               QString fileName);
// The same for a file on disk, copied rather than read into memory.
QCoro::Task<void> shareFileOutside(QWidget* context, ShareSheet& sheet, QString path, QString mimeType,
                                   QString fileName);
