#include "platform/asset_bundle.h"

#include "base/file_error.h"

#include <QCoreApplication>
#include <QFile>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

namespace {
struct AssetRead {
  QByteArray bytes;
  QString error;  // empty when read
};

AssetRead readWhole(const QString& path) {
  QFile file(path);
  if (!file.exists()) return {{}, QStringLiteral("There is no asset %1").arg(path)};
  if (!file.open(QIODevice::ReadOnly)) {
    return {{}, QStringLiteral("Could not open the asset %1: %2").arg(path, file.errorString())};
  }
  AssetRead read{file.readAll(), {}};
  if (file.error() != QFileDevice::NoError) {
    return {{}, QStringLiteral("Could not read the asset %1: %2").arg(path, file.errorString())};
  }
  return read;
}
}  // namespace

AssetBundle::AssetBundle(QString root) : _root(std::move(root)) {}

AssetBundle& AssetBundle::instance() {
  static auto* bundle = new AssetBundle(QCoreApplication::applicationDirPath() + QStringLiteral("/data/host_assets"));
  return *bundle;
}

QString AssetBundle::pathOf(const QString& key) const { return _root + QLatin1Char('/') + key; }

QCoro::Task<QByteArray> AssetBundle::load(QString key) const {
  const QString path = pathOf(key);
  AssetRead read = co_await QtConcurrent::run(readWhole, path);
  if (!read.error.isEmpty()) throw FileError(read.error);
  co_return std::move(read.bytes);
}
