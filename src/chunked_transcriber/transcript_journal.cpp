/*
 * Keeps per-recording transcription progress on disk. open finds the journal file by hashing the
 * recording's absolute path, size and modification time, then parses any existing JSON into
 * Pieces, which hold keys in insertion order alongside a hash of their words. put adds a piece in
 * memory, then rewrites the whole file atomically on a worker. find looks pieces up by their
 * "start-length" key. clear and forget delete the file.
 */
#include "chunked_transcriber/transcript_journal.h"

#include "base/atomic_write.h"
#include "base/debug_log.h"
#include "base/file_error.h"
#include "base/json_reals.h"
#include "base/on_worker.h"
#include "base/remove_quietly.h"
#include "platform/standard_folders.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

using std::chrono::milliseconds;

namespace {
// Serializes a one-element array and strips the outer brackets, leaving a quoted, escaped JSON
// string. Compact output puts the brackets first and last, so a"b becomes "a\"b".
QByteArray jsonString(const QString& text) {
  const QByteArray wrapped = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
  return wrapped.mid(1, wrapped.size() - 2);
}

// The start of a piece key, for ordering.
qint64 startOf(const QString& key) { return key.section(QLatin1Char('-'), 0, 0).toLongLong(); }
}  // namespace

void TranscriptJournal::Pieces::put(const QString& key, QList<TimedWords> words) {
  // The order is recorded only on first insertion; putting an existing key again replaces its
  // words but keeps its place.
  if (!_words.contains(key)) _order.append(key);
  _words.insert(key, std::move(words));
}

const QList<TimedWords>* TranscriptJournal::Pieces::find(const QString& key) const {
  const auto found = _words.constFind(key);
  // Points into the hash, so a later put or clear may invalidate it.
  return found == _words.constEnd() ? nullptr : &found.value();
}

void TranscriptJournal::Pieces::clear() {
  _order.clear();
  _words.clear();
}

TranscriptJournal::TranscriptJournal(QString filePath, Pieces pieces)
    : _filePath(std::move(filePath)), _pieces(std::move(pieces)) {}

// A support folder that cannot be found is logged and yields none, like any other open failure.
std::optional<TranscriptJournal> TranscriptJournal::open(const QString& path) {
  QString support;
  try {
    support = StandardFolders::instance().support();
  } catch (const std::exception& error) {
    debugLog(QStringLiteral("transcript journal"), error);
    return std::nullopt;
  }
  return open(path, support);
}

QString TranscriptJournal::_fileOf(const QString& path, const QString& supportFolder) {
  const QFileInfo recording(path);
  if (!recording.exists()) throw FileError(QStringLiteral("%1 is not there").arg(path));
  // Size and modification time are part of the identity, so for /r/a.wav, 1000 bytes, modified at
  // 5000 ms, the identity is "/r/a.wav|1000|5000", and a rewritten file hashes to a different
  // journal.
  const QString identity = recording.absoluteFilePath() + QLatin1Char('|') + QString::number(recording.size()) +
                           QLatin1Char('|') + QString::number(recording.lastModified().toMSecsSinceEpoch());
  return supportFolder + QStringLiteral("/transcripts/") + hash(identity) + QStringLiteral(".json");
}

// _fileOf throws when the recording is no longer there, so in that case this call only logs.
void TranscriptJournal::forget(const QString& path, const std::optional<QString>& supportFolder) {
  try {
    removeQuietly(_fileOf(path, supportFolder ? *supportFolder : StandardFolders::instance().support()),
                  QStringLiteral("transcript journal clear"));
  } catch (const std::exception& error) {
    debugLog(QStringLiteral("transcript journal clear"), error);
  }
}

std::optional<TranscriptJournal> TranscriptJournal::open(const QString& path, const QString& supportFolder) {
  try {
    // A missing recording gives none without being logged.
    if (!QFileInfo::exists(path)) return std::nullopt;
    // The folder is made by the first write.
    const QString filePath = _fileOf(path, supportFolder);
    std::optional<QString> text;
    QFile file(filePath);
    // With no journal file, text stays none and readPieces returns empty pieces.
    if (file.exists()) {
      if (!file.open(QIODevice::ReadOnly)) {
        throw FileError(QStringLiteral("Could not open %1: %2").arg(filePath, file.errorString()));
      }
      const QByteArray bytes = file.readAll();
      // Open and read errors throw outside the inner try, so they reach the outer catch and yield
      // none rather than a fresh journal.
      if (file.error() != QFileDevice::NoError) {
        throw FileError(QStringLiteral("Could not read %1: %2").arg(filePath, file.errorString()));
      }
      text = QString::fromUtf8(bytes);
    }
    try {
      return TranscriptJournal(filePath, readPieces(text));
    } catch (const FileError& damaged) {
      // Kept as it was, the damage would keep this recording from ever having a journal again.
      debugLog(QStringLiteral("transcript journal"), filePath + QStringLiteral(": ") + damaged.message() +
                                                         QStringLiteral("; it starts anew"));
      // The same file path is kept, so the first put overwrites the damaged file.
      return TranscriptJournal(filePath, Pieces());
    }
  } catch (const std::exception& error) {
    debugLog(QStringLiteral("transcript journal"), error);
    return std::nullopt;
  }
}

const QList<TimedWords>* TranscriptJournal::find(milliseconds start, milliseconds length) const {
  return _pieces.find(keyOf(start, length));
}

QCoro::Task<> TranscriptJournal::put(milliseconds start, milliseconds length, QList<TimedWords> words) {
  // Stored in memory before writing, so find sees the piece even if the write below fails.
  _pieces.put(keyOf(start, length), std::move(words));
  try {
    // The whole journal is encoded on every put. Path and bytes are copied into the lambda so the
    // worker does not touch this object, which may change before the write runs.
    const QByteArray text = encode(_pieces);
    const QString filePath = _filePath;
    auto write = [filePath, text] {
      const QString folder = QFileInfo(filePath).path();
      // The transcripts folder is first created here, on the first write.
      if (!QDir().mkpath(folder)) throw FileError(QStringLiteral("Could not make the folder %1").arg(folder));
      // Whoever reads the journal sees the old file or the new one, never half of one.
      writeFileAtomically(filePath, text, filePath + QStringLiteral(".part"));
    };
    co_await onWorker(write);
  } catch (const std::exception& error) {
    debugLog(QStringLiteral("transcript journal save"), error);
  }
}

void TranscriptJournal::clear() {
  _pieces.clear();
  removeQuietly(_filePath, QStringLiteral("transcript journal clear"));
}

TranscriptJournal::Pieces TranscriptJournal::readPieces(const std::optional<QString>& text) {
  Pieces pieces;
  // No text means no journal file yet: empty pieces, not an error.
  if (!text) return pieces;
  QJsonParseError parseError;
  // Reals stay reals, so "start": 1500.0 is refused like any time that is not whole.
  const QJsonDocument document = decodeJsonKeepingReals(text->toUtf8(), &parseError);
  if (parseError.error != QJsonParseError::NoError) {
    throw FileError(QStringLiteral("damaged journal: ") + parseError.errorString());
  }
  const QJsonValue stored = document.object().value(QStringLiteral("pieces"));
  // document.object() returns an empty object for a non-object document, so the lookup above is
  // harmless. Valid JSON without a "pieces" object gives empty pieces instead of throwing.
  if (!document.isObject() || !stored.isObject()) return pieces;
  const QJsonObject members = stored.toObject();
  // A JSON object keeps no order; pieces are stored from the start of a recording on, so
  // that order is restored.
  QStringList keys = members.keys();
  // startOf("30000-30000") is 30000. A key not in that form parses to 0 and sorts first. Keys with
  // equal starts keep the alphabetical order that QJsonObject::keys gives.
  std::stable_sort(keys.begin(), keys.end(),
                   [](const QString& a, const QString& b) { return startOf(a) < startOf(b); });
  for (const QString& key : keys) {
    const QJsonValue value = members.value(key);
    // A value that is not an array is skipped. Elements that fromJson rejects are dropped one by
    // one, so a piece may be kept with fewer words or none.
    if (!value.isArray()) continue;
    QList<TimedWords> words;
    for (const QJsonValue& element : value.toArray()) {
      if (std::optional<TimedWords> each = TimedWords::fromJson(element)) words.append(std::move(*each));
    }
    pieces.put(key, std::move(words));
  }
  return pieces;
}

QByteArray TranscriptJournal::encode(const Pieces& pieces) {
  // Built by hand because a QJsonObject would reorder the keys alphabetically and lose the pieces'
  // order.
  QByteArray out("{\"pieces\":{");
  for (qsizetype i = 0; i < pieces.keys().size(); ++i) {
    const QString& key = pieces.keys()[i];
    if (i > 0) out += ',';
    // find cannot return null here: each key in keys() was added by put together with its words.
    out += jsonString(key) + ':' + TimedWords::listToJson(*pieces.find(key));
  }
  return out + "}}";
}

QString TranscriptJournal::hash(const QString& text) {
  quint64 hash = 0xcbf29ce484222325ULL;
  for (const char byte : text.toUtf8()) {
    // Works on the UTF-8 bytes; the quint64 multiplication wraps modulo 2^64.
    hash ^= static_cast<quint8>(byte);
    hash *= 0x100000001b3ULL;
  }
  // Padded to 16 hex digits, so a hash of 0xab gives "00000000000000ab" and every file name has
  // the same length.
  return QStringLiteral("%1").arg(hash, 16, 16, QLatin1Char('0'));
}

QString TranscriptJournal::keyOf(milliseconds start, milliseconds length) {
  // Counts are written as they are, so a start of 0 with a length of 15000 ms gives "0-15000".
  return QStringLiteral("%1-%2").arg(start.count()).arg(length.count());
}
