#pragma once

#include <QString>

// The user's Documents folder, the temporary folder and the program's per-user support
// folder. The support folder is made on first use; the others belong to the system.
class StandardFolders {
public:
  StandardFolders(QString documents, QString temporary, QString support);

  // The real folders of this user, from the platform.
  static StandardFolders& instance();

  const QString& documents() const { return _documents; }
  const QString& temporary() const { return _temporary; }
  // Created when missing; throws std::runtime_error when it cannot be made.
  QString support() const;

private:
  QString _documents;
  QString _temporary;
  QString _support;
};
