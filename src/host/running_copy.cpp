#include "host/running_copy.h"

#include "base/debug_log.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QUrl>
#include <QVariant>

#ifdef Q_OS_WIN
#include "host/windows/foreground.h"
#endif

namespace {
const QByteArray kFrontRequest = QByteArrayLiteral("front\n");
const QByteArray kFrontAnswer = QByteArrayLiteral("shown\n");
// Each file to open comes on a line of its own before the front request, as a file address:
// its percent-encoding keeps line breaks in a name from ending the line.
const QByteArray kOpenPrefix = QByteArrayLiteral("open ");
constexpr std::chrono::milliseconds kGateTime{10000};
constexpr std::chrono::milliseconds kConnectTime{2000};
// Where a connection keeps the files it named until its front request comes.
constexpr char kFilesProperty[] = "kelvoFilesToOpen";
const QString kBaseName = QStringLiteral("kelvo_suite_sound_recorder");

QString serverNameIn(const QString& folder) {
#ifdef Q_OS_WIN
  // Pipe names are shared by every user of the machine; the user's own folder tells them apart.
  const QByteArray digest = QCryptographicHash::hash(folder.toUtf8(), QCryptographicHash::Sha1).toHex();
  return kBaseName + QLatin1Char('-') + QString::fromLatin1(digest.left(16));
#else
  // Short: a socket path has room for 107 bytes only.
  return folder + QLatin1Char('/') + kBaseName;
#endif
}
}  // namespace

RunningCopy::RunningCopy(QString folder, std::chrono::milliseconds answerTime, QObject* parent)
    : QObject(parent), _folder(std::move(folder)), _serverName(serverNameIn(_folder)), _answerTime(answerTime) {
#ifdef Q_OS_WIN
  // Pipes are open to every user unless told otherwise. On Unix the user's runtime folder keeps
  // others out already, and the option would lengthen the socket's path while it is made.
  _server.setSocketOptions(QLocalServer::UserAccessOption);
#endif
  connect(&_server, &QLocalServer::newConnection, this, [this] {
    while (QLocalSocket* socket = _server.nextPendingConnection()) {
      connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
      connect(socket, &QLocalSocket::readyRead, this, [this, socket] { _answer(socket); });
      _answer(socket);
    }
  });
}

QString RunningCopy::defaultFolder() {
#ifdef Q_OS_WIN
  return QDir::tempPath();  // per user on Windows
#else
  // Private to the user (mode 0700) and never cleaned while the user is logged in.
  const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  return runtime.isEmpty() ? QDir::tempPath() : runtime;
#endif
}

RunningCopy::Start RunningCopy::start(const QStringList& files) {
  // Without the gate, two starts at once could both find nobody and both claim the name.
  QLockFile gate(_folder + QLatin1Char('/') + kBaseName + QStringLiteral(".lock"));
  if (!gate.tryLock(static_cast<int>(kGateTime.count()))) {
    debugLog(QStringLiteral("running copy"), QStringLiteral("the start gate stayed locked; going on without it"));
  }
  if (const std::optional<Start> handed = _handOver(files)) return *handed;
  if (!_claim()) debugLog(QStringLiteral("running copy"), _server.errorString());
  return Start::first;
}

std::optional<RunningCopy::Start> RunningCopy::_handOver(const QStringList& files) {
  QLocalSocket socket;
  socket.connectToServer(_serverName);
  if (!socket.waitForConnected(static_cast<int>(kConnectTime.count()))) return std::nullopt;
#ifdef Q_OS_WIN
  allowForegroundHandOver();
#endif
  for (const QString& file : files) socket.write(kOpenPrefix + QUrl::fromLocalFile(file).toEncoded() + '\n');
  socket.write(kFrontRequest);
  const QDeadlineTimer deadline(_answerTime);
  while (!socket.canReadLine()) {
    if (!socket.waitForReadyRead(static_cast<int>(deadline.remainingTime()))) return Start::unanswered;
  }
  return socket.readLine() == kFrontAnswer ? Start::handedOver : Start::unanswered;
}

bool RunningCopy::_claim() {
  if (_server.listen(_serverName)) return true;
  if (_server.serverError() != QAbstractSocket::AddressInUseError) return false;
  // Nobody answered on it, so it was left behind by a copy that ended without closing it.
  QLocalServer::removeServer(_serverName);
  return _server.listen(_serverName);
}

void RunningCopy::_answer(QLocalSocket* socket) {
  while (socket->canReadLine()) {
    const QByteArray line = socket->readLine();
    if (line.startsWith(kOpenPrefix) && line.endsWith('\n')) {
      const QUrl file = QUrl::fromEncoded(line.mid(kOpenPrefix.size()).chopped(1), QUrl::StrictMode);
      if (file.isLocalFile()) {
        socket->setProperty(kFilesProperty, socket->property(kFilesProperty).toStringList() << file.toLocalFile());
      }
      continue;
    }
    if (line != kFrontRequest) continue;
    const QStringList files = socket->property(kFilesProperty).toStringList();
    socket->setProperty(kFilesProperty, QVariant());
    if (!files.isEmpty()) emit filesHandedOver(files);
    emit frontRequested();
    socket->write(kFrontAnswer);
    socket->flush();
  }
}
