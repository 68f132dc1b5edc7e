/*
 * Reads the application's asset files from a fixed root folder off the calling thread, raising
 * FileError for a missing or unreadable file.
 */
#include "platform/asset_bundle.h"

#include "base/file_error.h"
#include "base/on_worker.h"

#include <QCoreApplication>
#include <QFile>

namespace {
// Throws FileError.
QByteArray readWhole(const QString& path) {
  QFile file(path);
  // Existence is checked first so that a missing asset gets its own message rather than an open
  // error.
  if (!file.exists()) throw FileError(QStringLiteral("There is no asset %1").arg(path));
  if (!file.open(QIODevice::ReadOnly)) {
    throw FileError(QStringLiteral("Could not open the asset %1: %2").arg(path, file.errorString()));
  }
  QByteArray bytes = file.readAll();
  if (file.error() != QFileDevice::NoError) {
    throw FileError(QStringLiteral("Could not read the asset %1: %2").arg(path, file.errorString()));
  }
  return bytes;
}
}  // namespace

AssetBundle::AssetBundle(QString root) : _root(std::move(root)) {}

AssetBundle& AssetBundle::instance() {
  // Built once on the first call and never deleted, so the reference stays valid until the program
  // exits.
  static auto* bundle = new AssetBundle(QCoreApplication::applicationDirPath() + QStringLiteral("/data/host_assets"));
  return *bundle;
}

// A plain join with no normalising: the key "a/b" becomes the root, a slash, then "a/b".
QString AssetBundle::pathOf(const QString& key) const { return _root + QLatin1Char('/') + key; }

QCoro::Task<QByteArray> AssetBundle::load(QString key) const {
  const QString path = pathOf(key);
  // The lambda captures the path by value, so the worker thread reads its own copy.
  const auto reading = [path] { return readWhole(path); };
  co_return co_await onWorker(reading);
}
