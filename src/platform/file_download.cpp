#include "platform/file_download.h"

#include "base/one_shot.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QStorageInfo>
#include <QThread>
#include <QTimer>

#include <qcoro/qcorofuture.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <utility>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {
constexpr qint64 kMegabyte = 1'000'000;
constexpr qint64 kHashPiece = 4 * 1024 * 1024;
// What the network may hold for us before it waits for the disk.
constexpr qint64 kReadBuffer = 4 * 1024 * 1024;
// A connection that sends nothing for this long counts as broken.
constexpr int kStallMs = 30'000;
// How often the window hears how far it got.
constexpr qint64 kProgressMs = 100;
// Cut connections taken up again at once, as long as each try brings something.
constexpr int kResumes = 5;
#ifdef Q_OS_LINUX
constexpr int kNiceness = 5;
#endif

using Outcome = DownloadEnding::Outcome;
// What happens to the ".part" when a download ends without its file.
enum class PartFate { keep, remove, notOurs };

// One thread for every download, started at the first and kept for the program's life.
QThread* downloadThread() {
  static QThread* thread = [] {
    auto* started = new QThread();
    started->setObjectName(QStringLiteral("downloads"));
    started->start();
#ifdef Q_OS_LINUX
    // Background work: on a busy computer the window's thread goes first. Threads it starts
    // (Qt's own network thread) take the same niceness.
    auto* onThread = new QObject();
    onThread->moveToThread(started);
    QMetaObject::invokeMethod(
        onThread,
        [onThread] {
          ::setpriority(PRIO_PROCESS, 0, kNiceness);
          delete onThread;
        },
        Qt::QueuedConnection);
#endif
    return started;
  }();
  return thread;
}

// Made on the download thread by its first request, and used there only.
QNetworkAccessManager& networkOfDownloadThread() {
  static auto* manager = new QNetworkAccessManager();
  return *manager;
}

// https anywhere; plain http only to this computer itself (tests, a mirror on loopback).
bool allowedAddress(const QUrl& url) {
  if (url.scheme() == QStringLiteral("https")) return true;
  if (url.scheme() != QStringLiteral("http")) return false;
  return url.host() == QStringLiteral("localhost") || QHostAddress(url.host()).isLoopback();
}

bool isConnectionProblem(QNetworkReply::NetworkError error) {
  switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TimeoutError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
      return true;
    default:
      return false;
  }
}

QString megabytes(qint64 bytes) { return QString::number((bytes + kMegabyte - 1) / kMegabyte); }

// A failure while the ".part" is written: a full disk says so.
QString writeFailure(const QString& path, int error) {
  if (error == ENOSPC
#ifdef EDQUOT
      || error == EDQUOT
#endif
  ) {
    return QStringLiteral("the disk is full (%1).").arg(QString::fromLocal8Bit(std::strerror(error)));
  }
  return QStringLiteral("%1 could not be written: %2.")
      .arg(QDir::toNativeSeparators(path), QString::fromLocal8Bit(std::strerror(error)));
}

class Failure : public StateError {
public:
  Failure(const QString& reason, PartFate fate) : StateError(reason), fate(fate) {}
  PartFate fate;
};
}  // namespace

// The download itself, on the download thread: its ".part", the hash so far and the request
// in flight. Its owner deletes it from there once the owner is gone.
class DownloadWorker : public QObject {
  Q_OBJECT
public:
  explicit DownloadWorker(DownloadTarget target)
      : _target(std::move(target)), _part(_target.path + QStringLiteral(".part")) {}
  ~DownloadWorker() override {
    dropReply();
    _file.close();
  }

  void start();
  void cancel();

signals:
  void progressed(qint64 received, qint64 total);
  void ended(DownloadEnding ending);

private:
  void openPart();
  void checkRoom();
  void hashWhatIsThere();
  void request();
  void takeStatus();
  void take();
  void tellProgress();
  void onFinished();
  void finishWhole();
  void restartFromZero();
  void end(Outcome outcome, const QString& reason = {}, PartFate fate = PartFate::keep);
  void dropReply();
  void guarded(const std::function<void()>& step);

  DownloadTarget _target;
  QString _part;
  QFile _file;
  QCryptographicHash _hash{QCryptographicHash::Sha1};
  qint64 _have = 0;
  qint64 _attemptStart = 0;
  int _resumes = 0;
  bool _restarted = false;
  bool _statusTaken = false;
  bool _cancelled = false;
  bool _ended = false;
  bool _progressDue = false;
  QNetworkReply* _reply = nullptr;
  QElapsedTimer _sinceProgress;
};

void DownloadWorker::guarded(const std::function<void()>& step) {
  try {
    step();
  } catch (const Failure& failure) {
    end(Outcome::failed, failure.message(), failure.fate);
  }
}

void DownloadWorker::start() {
  guarded([this] {
    if (!allowedAddress(_target.url)) {
      throw Failure(QStringLiteral("%1 is not a secure (https) address.").arg(_target.url.toDisplayString()),
                    PartFate::keep);
    }
    openPart();
    checkRoom();
    hashWhatIsThere();
    if (_have == _target.bytes) {
      finishWhole();
    } else {
      request();
    }
  });
}

void DownloadWorker::cancel() {
  _cancelled = true;
  if (!_ended) end(Outcome::cancelled, {}, PartFate::remove);
}

// Opens our own ".part" without following a link someone put at its name, and takes it only
// when it is a plain file of this user's that no other name points to.
void DownloadWorker::openPart() {
  const QString folder = QFileInfo(_part).absolutePath();
  if (!QDir().mkpath(folder)) {
    throw Failure(QStringLiteral("the folder %1 could not be made.").arg(QDir::toNativeSeparators(folder)),
                  PartFate::keep);
  }
  const QString notOurs = QStringLiteral("%1 is not a download of this program's, so it was left alone.")
                              .arg(QDir::toNativeSeparators(_part));
#ifdef Q_OS_UNIX
  const int fd = ::open(QFile::encodeName(_part).constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    if (errno == ELOOP) throw Failure(notOurs, PartFate::notOurs);
    throw Failure(writeFailure(_part, errno), PartFate::keep);
  }
  struct stat status {};
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_uid != ::geteuid() || status.st_nlink != 1) {
    ::close(fd);
    throw Failure(notOurs, PartFate::notOurs);
  }
  if (!_file.open(fd, QIODevice::ReadWrite | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
    ::close(fd);
    throw Failure(writeFailure(_part, EIO), PartFate::keep);
  }
#else
  if (QFileInfo(_part).isSymLink()) throw Failure(notOurs, PartFate::notOurs);
  _file.setFileName(_part);
  if (!_file.open(QIODevice::ReadWrite | QIODevice::Unbuffered)) {
    throw Failure(QStringLiteral("%1 could not be written: %2.").arg(QDir::toNativeSeparators(_part), _file.errorString()),
                  PartFate::keep);
  }
#endif
  // Longer than the model: not a beginning of it.
  if (_file.size() > _target.bytes) _file.resize(0);
}

void DownloadWorker::checkRoom() {
  QStorageInfo storage(QFileInfo(_part).absolutePath());
  const qint64 free = storage.bytesAvailable();
  const qint64 needed = _target.bytes - _file.size();
  if (free >= 0 && needed > free) {
    throw Failure(QStringLiteral("the disk is full: the model needs %1 MB more than the %2 MB free in %3.")
                      .arg(megabytes(needed), QString::number(free / kMegabyte),
                           QDir::toNativeSeparators(QFileInfo(_part).absolutePath())),
                  PartFate::remove);
  }
}

// What an earlier, cut download left counts towards the checksum: read it once more from the
// disk rather than fetch it again.
void DownloadWorker::hashWhatIsThere() {
  _hash.reset();
  _have = 0;
  _file.seek(0);
  while (true) {
    const QByteArray piece = _file.read(kHashPiece);
    if (piece.isEmpty()) break;
    _hash.addData(piece);
    _have += piece.size();
  }
  if (_have != _file.size()) throw Failure(writeFailure(_part, EIO), PartFate::remove);
}

void DownloadWorker::request() {
  QNetworkRequest request(_target.url);
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
  request.setTransferTimeout(kStallMs);
  // Byte ranges of the file itself, never of a compressed form of it.
  request.setRawHeader("Accept-Encoding", "identity");
  request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("KelvoSuiteSoundRecorder"));
  if (_have > 0) request.setRawHeader("Range", "bytes=" + QByteArray::number(_have) + '-');
  _statusTaken = false;
  _attemptStart = _have;
  _sinceProgress.start();
  _reply = networkOfDownloadThread().get(request);
  _reply->setReadBufferSize(kReadBuffer);
  connect(_reply, &QNetworkReply::redirected, this, [this](const QUrl& next) {
    guarded([this, next] {
      if (!allowedAddress(next)) {
        throw Failure(QStringLiteral("the server sent it on to %1, which is not secure.").arg(next.toDisplayString()),
                      PartFate::keep);
      }
      emit _reply->redirectAllowed();
    });
  });
  connect(_reply, &QNetworkReply::readyRead, this, [this] { guarded([this] { take(); }); });
  connect(_reply, &QNetworkReply::finished, this, [this] { guarded([this] { onFinished(); }); });
  _file.seek(_have);
}

// The answer's status and range, read once per request before its first byte is kept.
void DownloadWorker::takeStatus() {
  _statusTaken = true;
  const int status = _reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  if (status == 206) {
    static const QRegularExpression range(QStringLiteral("^bytes (\\d+)-(\\d+)/(\\d+|\\*)$"));
    const auto match = range.match(QString::fromLatin1(_reply->rawHeader("Content-Range")).trimmed());
    const bool fits = match.hasMatch() && match.captured(1).toLongLong() == _have &&
                      (match.captured(3) == QStringLiteral("*") || match.captured(3).toLongLong() == _target.bytes);
    if (!fits) restartFromZero();
    return;
  }
  if (status == 200) {
    // The whole file again: what we had goes.
    if (_have > 0) {
      _file.resize(0);
      _file.seek(0);
      _hash.reset();
      _have = 0;
      _attemptStart = 0;
    }
    const QVariant length = _reply->header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid() && length.toLongLong() != _target.bytes) {
      throw Failure(QStringLiteral("the server offers %1 bytes for %2, which has %3.")
                        .arg(length.toLongLong())
                        .arg(_target.url.fileName())
                        .arg(_target.bytes),
                    PartFate::remove);
    }
    return;
  }
  // What we have is no beginning of what the server holds now.
  if (status == 416 && _have > 0) {
    restartFromZero();
    return;
  }
  if (status != 0) {
    const QString phrase = _reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
    throw Failure(QStringLiteral("the server answered %1 %2.").arg(status).arg(phrase).trimmed(), PartFate::keep);
  }
}

void DownloadWorker::restartFromZero() {
  if (_restarted) {
    throw Failure(QStringLiteral("the server sends pieces that do not fit together."), PartFate::remove);
  }
  _restarted = true;
  dropReply();
  _file.resize(0);
  _hash.reset();
  _have = 0;
  request();
}

void DownloadWorker::take() {
  if (!_reply) return;
  const int status = _reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  if (status >= 300 && status < 400) {
    _reply->readAll();  // a redirect's own words; the answer at the new address counts
    return;
  }
  if (!_statusTaken) {
    QNetworkReply* asked = _reply;
    takeStatus();
    if (_reply != asked) return;  // started over
  }
  const QByteArray data = _reply->readAll();
  if (data.isEmpty()) return;
  if (_have + data.size() > _target.bytes) {
    throw Failure(QStringLiteral("the server sent more than the %1 bytes of %2.").arg(_target.bytes).arg(_target.url.fileName()),
                  PartFate::remove);
  }
  errno = 0;
  if (_file.write(data) != data.size()) throw Failure(writeFailure(_part, errno ? errno : EIO), PartFate::remove);
  _hash.addData(data);
  _have += data.size();
  tellProgress();
}

// At most every kProgressMs, and the last figure always comes, even when the bytes stop.
void DownloadWorker::tellProgress() {
  if (_sinceProgress.elapsed() >= kProgressMs || _have == _target.bytes) {
    _sinceProgress.start();
    _progressDue = false;
    emit progressed(_have, _target.bytes);
  } else if (!_progressDue) {
    _progressDue = true;
    QTimer::singleShot(kProgressMs, this, [this] {
      if (_progressDue && !_ended) tellProgress();
    });
  }
}

void DownloadWorker::onFinished() {
  QNetworkReply* finished = _reply;
  if (!finished) return;
  if (finished->bytesAvailable() > 0 || !_statusTaken) take();
  if (_reply != finished) return;  // started over
  const QNetworkReply::NetworkError error = _reply->error();
  const QString errorText = _reply->errorString();
  const int status = _reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  dropReply();
  if (status >= 400) {
    throw Failure(QStringLiteral("the server answered %1.").arg(status), PartFate::keep);
  }
  if (error == QNetworkReply::NoError && _have == _target.bytes) {
    finishWhole();
    return;
  }
  // A cut connection: go on from where it stopped, as long as the tries bring something.
  if (_have > _attemptStart && _resumes < kResumes) {
    ++_resumes;
    request();
    return;
  }
  if (isConnectionProblem(error)) {
    throw Failure(QStringLiteral("there is no connection to %1 (%2).").arg(_target.url.host(), errorText),
                  PartFate::keep);
  }
  if (error != QNetworkReply::NoError) {
    throw Failure(QStringLiteral("the connection broke off (%1). Try again to go on from where it stopped.").arg(errorText),
                  PartFate::keep);
  }
  throw Failure(QStringLiteral("the connection ended before the whole file came. Try again to go on from where it "
                               "stopped."),
                PartFate::keep);
}

// Checked, on the disk, and only then under the model's name.
void DownloadWorker::finishWhole() {
  emit progressed(_have, _target.bytes);
#ifdef Q_OS_UNIX
  if (::fsync(_file.handle()) != 0) throw Failure(writeFailure(_part, errno), PartFate::remove);
#endif
  if (_hash.result().toHex() != _target.sha1) {
    throw Failure(QStringLiteral("what arrived does not match the checksum published for %1, so it was thrown away.")
                      .arg(_target.url.fileName()),
                  PartFate::remove);
  }
  _file.close();
  std::error_code error;
  std::filesystem::rename(std::filesystem::path(_part.toStdU16String()),
                          std::filesystem::path(_target.path.toStdU16String()), error);
  if (error) {
    throw Failure(QStringLiteral("%1 could not take its name: %2.")
                      .arg(QDir::toNativeSeparators(_part), QString::fromStdString(error.message())),
                  PartFate::remove);
  }
#ifdef Q_OS_UNIX
  // The new name on the disk too, so a power cut never loses a checked model.
  const int folder = ::open(QFile::encodeName(QFileInfo(_target.path).absolutePath()).constData(),
                            O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    ::fsync(folder);
    ::close(folder);
  }
#endif
  end(Outcome::done);
}

void DownloadWorker::dropReply() {
  if (!_reply) return;
  QNetworkReply* reply = std::exchange(_reply, nullptr);
  reply->disconnect(this);
  reply->abort();
  reply->deleteLater();
}

void DownloadWorker::end(Outcome outcome, const QString& reason, PartFate fate) {
  if (_ended) return;
  _ended = true;
  dropReply();
  _file.close();
  // A ".part" is kept for the next try only when it holds something.
  const bool empty = fate == PartFate::keep && QFileInfo(_part).size() == 0 && !QFileInfo(_part).isSymLink();
  if (outcome != Outcome::done && (fate == PartFate::remove || empty)) QFile::remove(_part);
  emit ended(DownloadEnding{outcome, reason});
}

FileDownload::FileDownload(DownloadTarget target, QObject* parent)
    : QObject(parent), _target(std::move(target)), _worker(new DownloadWorker(_target)) {
  qRegisterMetaType<DownloadEnding>();
  _worker->moveToThread(downloadThread());
}

FileDownload::~FileDownload() {
  // Posted to the download thread: the worker ends its request there. A ".part" stays, as
  // after a cut connection, and a run still waiting ends as cancelled.
  _worker->deleteLater();
  _ending.complete(DownloadEnding{Outcome::cancelled, {}});
}

QCoro::Task<> FileDownload::run(Progress onProgress) {
  connect(_worker, &DownloadWorker::progressed, this, [onProgress](qint64 received, qint64 total) {
    if (onProgress) onProgress(received, total);
  });
  connect(_worker, &DownloadWorker::ended, this, [ending = _ending](const DownloadEnding& end) mutable { ending.complete(end); });
  QMetaObject::invokeMethod(_worker, &DownloadWorker::start, Qt::QueuedConnection);
  // Nothing of this object is touched after the wait: it may be gone by then.
  const QFuture<DownloadEnding> ended = _ending.future();
  const DownloadEnding end = co_await ended;
  if (end.outcome == Outcome::cancelled) throw DownloadCancelled();
  if (end.outcome == Outcome::failed) throw StateError(end.reason);
}

void FileDownload::cancel() { QMetaObject::invokeMethod(_worker, &DownloadWorker::cancel, Qt::QueuedConnection); }

#include "file_download.moc"
