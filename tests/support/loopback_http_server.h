#pragma once

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QSemaphore>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QUrl>

#include <atomic>
#include <memory>

#ifdef Q_OS_LINUX
#include <sys/resource.h>
#endif

// A small HTTP/1.1 server on 127.0.0.1 for tests and benchmarks of downloads, on a thread of
// its own so a busy window thread never slows it. It serves files by path with byte ranges
// ("Range: bytes=N-"), one request per connection, and can misbehave on purpose: cut the
// connection half-way, send wrong bytes, hold the transfer half-way until released, or ignore
// ranges. It counts what it was asked and what it sent.
class LoopbackHttpServer {
public:
  enum Flag {
    cutOnce = 1,      // the first answer for each file stops at its half and the connection breaks
    cutAlways = 2,    // every answer does
    wrongBytes = 4,   // every byte of the body is flipped
    holdAtHalf = 8,   // the body stops at its half until release()
    noRanges = 16,    // ranges are ignored: always the whole file
  };

  struct Request {
    QString path;
    qint64 from = 0;  // where the asked range starts, 0 without one
  };

  LoopbackHttpServer() {
    _server.moveToThread(&_thread);
    _thread.start();
    QSemaphore listening;
    QMetaObject::invokeMethod(&_server, [this, &listening] {
#ifdef Q_OS_LINUX
      // It stands for a server on another computer: the program's own threads go first.
      ::setpriority(PRIO_PROCESS, 0, 10);
#endif
      _server.listen(QHostAddress::LocalHost, 0);
      QObject::connect(&_server, &QTcpServer::newConnection, &_server, [this] {
        while (QTcpSocket* socket = _server.nextPendingConnection()) serve(socket);
      });
      listening.release();
    });
    listening.acquire();
  }
  ~LoopbackHttpServer() {
    release();
    QMetaObject::invokeMethod(&_server, [this] {
      _server.close();
      for (QTcpSocket* socket : _server.findChildren<QTcpSocket*>()) socket->abort();
    }, Qt::BlockingQueuedConnection);
    _thread.quit();
    _thread.wait();
  }

  // Serves the file at `file` under `path` ("/ggml-tiny.bin").
  void serve(const QString& path, const QString& file) {
    QMutexLocker lock(&_mutex);
    _files[path] = file;
  }
  void setFlags(int flags) { _flags = flags; }
  // Lets held transfers go on.
  void release() { _released = true; }

  QUrl address() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(_server.serverPort())); }
  QList<Request> requests() const {
    QMutexLocker lock(&_mutex);
    return _requests;
  }
  qint64 bytesSent() const { return _sent; }
  // Whether a body is being sent now (held or not).
  bool sending() const { return _sending > 0; }

private:
  // One connection: read the request, then send the answer in pieces as the socket drains.
  struct Answer {
    QFile file;
    qint64 next = 0;
    qint64 end = 0;  // one past the last byte to send
    bool flip = false;
    bool cut = false;
    qint64 holdAt = -1;
    bool counted = false;
  };

  void serve(QTcpSocket* socket) {
    socket->setParent(&_server);
    auto request = std::make_shared<QByteArray>();
    QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, request] {
      request->append(socket->readAll());
      if (!request->contains("\r\n\r\n") || socket->property("answered").toBool()) return;
      socket->setProperty("answered", true);
      answer(socket, *request);
    });
    QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
  }

  void answer(QTcpSocket* socket, const QByteArray& request) {
    const QList<QByteArray> lines = request.split('\n');
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    const QString path = QString::fromLatin1(first.value(1));
    qint64 from = 0;
    static const QRegularExpression range(QStringLiteral("^range:\\s*bytes=(\\d+)-\\s*$"),
                                          QRegularExpression::CaseInsensitiveOption);
    for (const QByteArray& line : lines) {
      const auto match = range.match(QString::fromLatin1(line.trimmed()));
      if (match.hasMatch()) from = match.captured(1).toLongLong();
    }
    QString file;
    bool firstForFile = false;
    {
      QMutexLocker lock(&_mutex);
      _requests.append(Request{path, from});
      file = _files.value(path);
      firstForFile = !_answered.contains(path);
      _answered.insert(path, true);
    }
    auto body = std::make_shared<Answer>();
    body->file.setFileName(file);
    if (file.isEmpty() || !body->file.open(QIODevice::ReadOnly)) {
      socket->write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
      socket->disconnectFromHost();
      return;
    }
    const qint64 size = body->file.size();
    const int flags = _flags;
    if (flags & noRanges) from = 0;
    if (from >= size && from > 0) {
      socket->write(QStringLiteral("HTTP/1.1 416 Range Not Satisfiable\r\nContent-Range: bytes */%1\r\n"
                                   "Content-Length: 0\r\nConnection: close\r\n\r\n")
                        .arg(size)
                        .toLatin1());
      socket->disconnectFromHost();
      return;
    }
    QByteArray head = from > 0 ? QStringLiteral("HTTP/1.1 206 Partial Content\r\nContent-Range: bytes %1-%2/%3\r\n")
                                     .arg(from)
                                     .arg(size - 1)
                                     .arg(size)
                                     .toLatin1()
                               : QByteArray("HTTP/1.1 200 OK\r\n");
    head += "Content-Type: application/octet-stream\r\nAccept-Ranges: bytes\r\nContent-Length: " +
            QByteArray::number(size - from) + "\r\nConnection: close\r\n\r\n";
    socket->write(head);
    body->next = from;
    body->flip = flags & wrongBytes;
    const bool cut = (flags & cutAlways) || ((flags & cutOnce) && firstForFile);
    body->end = cut ? std::max(from, size / 2) : size;
    body->cut = cut;
    if (flags & holdAtHalf) body->holdAt = std::max(from, size / 2);
    ++_sending;
    body->counted = true;
    auto push = [this, socket, body] { sendMore(socket, body); };
    QObject::connect(socket, &QTcpSocket::bytesWritten, socket, push);
    QObject::connect(socket, &QObject::destroyed, &_server, [this, body] {
      if (body->counted) --_sending;
      body->counted = false;
    });
    push();
  }

  void sendMore(QTcpSocket* socket, const std::shared_ptr<Answer>& body) {
    constexpr qint64 kPiece = 256 * 1024;
    while (socket->bytesToWrite() < 4 * kPiece && body->next < body->end) {
      if (body->holdAt >= 0 && body->next >= body->holdAt && !_released) {
        // Looks again shortly: nothing else wakes a held answer.
        QMetaObject::invokeMethod(socket, [this, socket, body] { sendMore(socket, body); }, Qt::QueuedConnection);
        QThread::msleep(2);
        return;
      }
      qint64 length = std::min(kPiece, body->end - body->next);
      if (body->holdAt > body->next && !_released) length = std::min(length, body->holdAt - body->next);
      body->file.seek(body->next);
      QByteArray piece = body->file.read(length);
      if (piece.isEmpty()) break;
      if (body->flip) {
        for (char& byte : piece) byte = char(~byte);
      }
      socket->write(piece);
      body->next += piece.size();
      _sent += piece.size();
    }
    if (body->next < body->end || socket->bytesToWrite() > 0) return;
    if (body->counted) --_sending;
    body->counted = false;
    if (body->cut) {
      socket->abort();
    } else {
      socket->disconnectFromHost();
    }
  }

  QThread _thread;
  QTcpServer _server;
  mutable QMutex _mutex;
  QHash<QString, QString> _files;
  QHash<QString, bool> _answered;
  QList<Request> _requests;
  std::atomic<int> _flags{0};
  std::atomic<bool> _released{false};
  std::atomic<qint64> _sent{0};
  std::atomic<int> _sending{0};
};
