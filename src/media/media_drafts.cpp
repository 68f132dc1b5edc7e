/*
 * Keeps editor drafts as JSON files, one per recording, named by a hash of its path. save only
 * queues: the newest draft per key waits in _pending, and one _drain per key writes drafts one
 * after another on a worker thread, so quick saves collapse into fewer writes. load answers from
 * the queued or in-flight draft before reading the disk. clear drops both, waits for the key's
 * writer to end and deletes the file.
 */
#include "media/media_drafts.h"

#include "base/atomic_write.h"
#include "base/debug_log.h"
#include "base/detached.h"
#include "base/file_error.h"
#include "base/on_worker.h"
#include "platform/standard_folders.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonParseError>

#include <qcoro/qcorofuture.h>

namespace {
const QString kContext = QStringLiteral("drafts");
}  // namespace

MediaDrafts::MediaDrafts(QString folder, Writer writer, QObject* parent)
    : QObject(parent), _folder(std::move(folder)), _writer(std::move(writer)) {
  if (!_writer)
    _writer = [](const QString& file, const QByteArray& bytes, const QString& temporaryFile) {
      writeFileAtomically(file, bytes, temporaryFile);
    };
}

MediaDrafts& MediaDrafts::instance() {
  static auto* drafts = new MediaDrafts();
  return *drafts;
}

QString MediaDrafts::keyOf(const QString& path) {
  // The SHA-1 of the UTF-8 path in hex, cut to its first 20 of 40 digits, after the "audio_edit-"
  // prefix that removeOrphans matches.
  const QByteArray digest = QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha1).toHex();
  return QStringLiteral("audio_edit-") + QString::fromLatin1(digest.left(20));
}

QString MediaDrafts::fingerprint(const QString& path) {
  // A 64-bit hash of the UTF-8 bytes: each byte is xor-ed in, then the hash is multiplied,
  // wrapping. It is printed in hex without leading zeros, so its length varies.
  quint64 hash = 0xcbf29ce484222325ULL;
  for (const char byte : path.toUtf8()) {
    hash ^= quint8(byte);
    hash *= 0x100000001b3ULL;
  }
  return QString::number(hash, 16);
}

QString MediaDrafts::folder() const {
  // Resolved on first use and kept.
  if (_folder.isEmpty()) _folder = StandardFolders::instance().support() + QStringLiteral("/drafts");
  return _folder;
}

QString MediaDrafts::fileOf(const QString& key) const { return folder() + QLatin1Char('/') + key + ".json"; }

QCoro::Task<std::optional<QJsonObject>> MediaDrafts::load(QString path) {
  const QString key = keyOf(path);
  // The queued draft is newer than the one being written, which is newer than the file.
  if (const auto pending = _pending.constFind(key); pending != _pending.constEnd())
    co_return std::optional<QJsonObject>(*pending);
  if (const auto writing = _writing.constFind(key); writing != _writing.constEnd())
    co_return std::optional<QJsonObject>(*writing);
  const auto read = [file = fileOf(key)]() -> std::optional<QJsonObject> {
    QFile draft(file);
    if (!draft.exists()) return std::nullopt;
    if (!draft.open(QIODevice::ReadOnly)) {
      debugLog(kContext, draft.errorString());
      return std::nullopt;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(draft.readAll(), &error);
    if (error.error != QJsonParseError::NoError) {
      debugLog(kContext, error.errorString());
      return std::nullopt;
    }
    // A missing, unreadable or malformed file, or one whose JSON is not an object, gives no draft;
    // read and parse errors are logged.
    if (!document.isObject()) return std::nullopt;
    return document.object();
  };
  co_return co_await onWorker(read);
}

void MediaDrafts::save(const QString& path, QJsonObject draft) {
  const QString key = keyOf(path);
  // A later save replaces a draft still queued under the same key.
  _pending.insert(key, std::move(draft));
  // A writer already running for this key picks up the new draft in its loop.
  if (_writers.contains(key)) return;
  OneShot<void> done;
  _writers.insert(key, done.future());
  startDetached(_drain(key, done), kContext);
}

QCoro::Task<> MediaDrafts::_drain(QString key, OneShot<void> done) {
  // A save made during a write adds to _pending, so it is written next.
  while (_pending.contains(key)) {
    const QJsonObject draft = _pending.take(key);
    _writing.insert(key, draft);
    try {
      co_await _write(key, draft);
    } catch (const std::exception& error) {
      // A failed write is logged, and the loop goes on with any newer draft.
      debugLog(kContext, error);
    }
  }
  // The key's entries are dropped before done completes, so whoever awaited the writer then finds
  // none.
  _writing.remove(key);
  _writers.remove(key);
  done.complete();
}

QCoro::Task<> MediaDrafts::_write(QString key, QJsonObject draft) {
  // Captured by value, so the worker thread reads no member.
  const auto write = [folder = folder(), file = fileOf(key), bytes = QJsonDocument(draft).toJson(), writer = _writer] {
    if (!QDir().mkpath(folder)) throw FileError(QStringLiteral("Could not make the folder ") + folder);
    writer(file, bytes, file + QStringLiteral(".tmp"));
  };
  co_await onWorker(write);
}

QCoro::Task<> MediaDrafts::clear(QString path) {
  const QString key = keyOf(path);
  // Dropping the queued draft ends the running drain after its current write, and load no longer
  // returns either draft.
  _pending.remove(key);
  _writing.remove(key);
  if (const auto writer = _writers.constFind(key); writer != _writers.constEnd()) {
    const QFuture<void> running = *writer;
    // Waits for the write in flight so the file is deleted after it, not written again afterwards.
    co_await running;
  }
  const auto remove = [file = fileOf(key)] {
    QFile draft(file);
    if (draft.exists() && !draft.remove()) debugLog(kContext, draft.errorString());
  };
  co_await onWorker(remove);
}
