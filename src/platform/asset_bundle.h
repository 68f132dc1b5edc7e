#pragma once

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

// The application's own assets: files under a root folder, named by keys such as
// "packages/kelvo_transcriber/assets/whisper/ggml-base-q5_1.bin".
class AssetBundle {
public:
  explicit AssetBundle(QString root);
  virtual ~AssetBundle() = default;

  // The folder "data/host_assets" beside the executable.
  static AssetBundle& instance();

  // The asset's bytes, read on a worker thread (the speech model is some 60 MB). Throws
  // FileError when the asset is missing or cannot be read.
  virtual QCoro::Task<QByteArray> load(QString key) const;

  QString pathOf(const QString& key) const;

private:
  QString _root;
};
