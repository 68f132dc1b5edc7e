/*
 * Asks QStandardPaths once for this user's Documents, temporary and app data locations and keeps
 * them; only the support folder is created, on each call to support().
 */
#include "platform/standard_folders.h"

#include <QDir>
#include <QStandardPaths>

#include <stdexcept>

StandardFolders::StandardFolders(QString documents, QString temporary, QString support)
    : _documents(std::move(documents)), _temporary(std::move(temporary)), _support(std::move(support)) {}

StandardFolders& StandardFolders::instance() {
  static auto* folders = new StandardFolders(
      QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation),
      QStandardPaths::writableLocation(QStandardPaths::TempLocation),
      QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation));
  return *folders;
}

QString StandardFolders::support() const {
  // mkpath also returns true when the folder already exists, so repeated calls succeed.
  if (!QDir().mkpath(_support)) {
    throw std::runtime_error(("Could not make the folder " + _support).toStdString());
  }
  return _support;
}
