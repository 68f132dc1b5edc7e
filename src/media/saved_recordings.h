#pragma once

#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <memory>

// Which recordings were saved to the device, as "name.ext|size" lines in one text file. A
// recording counts as saved while its line is there, so a rename or a change of size makes it
// count as not saved. All file work runs on workers, one at a time.
class SavedRecordings {
 public:
  explicit SavedRecordings(QString listPath);

  // "saved_to_phone.txt" in the support folder.
  static SavedRecordings& instance();

  // False when the list does not exist; true when it cannot be read (sharing then asks nothing).
  QCoro::Task<bool> wasSaved(QString file);
  // Adds the recording's line unless it is there; any failure is ignored.
  QCoro::Task<void> markSaved(QString file);
  // The recording's line as it is now: "Talk.m4a|512". Blocks on the disk.
  static QString savedMark(const QString& file);
  // The list's lines; none when it does not exist. Blocks on the disk; throws FileError.
  QStringList savedList() const;

 private:
  struct Shared;
  QString _listPath;
  std::shared_ptr<Shared> _shared;
};
