#pragma once

#include "base/one_shot.h"

#include <QFuture>
#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

// The editor's drafts: one small JSON object per recording naming its current working file,
// its clip and its output settings, so that leaving the editor loses nothing. Saving returns
// at once; per recording at most one write runs, and drafts saved meanwhile are coalesced so
// that only the newest is written next. Every file is written through "<name>.tmp" and a
// rename, so a reader finds the old draft or the new one, never half of one.
class MediaDrafts : public QObject {
  Q_OBJECT
 public:
  // Writes the bytes to the file, replacing it whole through the temporary path. Blocks; runs
  // on a worker. Throws on failure.
  using Writer = std::function<void(const QString& file, const QByteArray& bytes, const QString& temporaryFile)>;

  // Drafts in `folder`, made with its parents at the first write; empty: "drafts" in the
  // support folder. Tests give a writer that stands for the disk.
  explicit MediaDrafts(QString folder = {}, Writer writer = {}, QObject* parent = nullptr);
  static MediaDrafts& instance();

  // The draft of the recording at `path`: the newest one saved, even while it is still on its
  // way to the disk. Absent when there is none or the file holds no JSON object.
  QCoro::Task<std::optional<QJsonObject>> load(QString path);
  void save(const QString& path, QJsonObject draft);
  // Ends when the draft is gone from memory and disk; a write under way is waited for first.
  QCoro::Task<> clear(QString path);

  // "audio_edit-" and the first 20 hex digits of the SHA-1 of the path's UTF-8 bytes.
  static QString keyOf(const QString& path);
  // The editor's work-folder name: 64-bit FNV-1a of the path's UTF-8 bytes in lower-case
  // hexadecimal without leading zeros.
  static QString fingerprint(const QString& path);

  QString folder() const;
  QString fileOf(const QString& key) const;

 private:
  QCoro::Task<> _drain(QString key, OneShot<void> done);
  QCoro::Task<> _write(QString key, QJsonObject draft);

  mutable QString _folder;
  Writer _writer;
  QHash<QString, QJsonObject> _pending;
  QHash<QString, QJsonObject> _writing;  // on its way to the disk: still newer than the file
  QHash<QString, QFuture<void>> _writers;
};
