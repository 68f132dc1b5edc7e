#pragma once

#include "base/one_shot.h"
#include "base/state_error.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <functional>

class DownloadWorker;

// How a download ended, as its thread tells it.
struct DownloadEnding {
  enum class Outcome { done, failed, cancelled } outcome = Outcome::cancelled;
  QString reason;
};

// What to fetch and what it must turn out to be.
struct DownloadTarget {
  QUrl url;
  QString path;      // the final name; the bytes gather in path + ".part" until they are checked
  qint64 bytes = 0;  // the file's size
  QByteArray sha1;   // its SHA-1, 40 lower-case hex digits
};

// The user stopped the download; nothing of it is left.
class DownloadCancelled : public StateError {
public:
  DownloadCancelled() : StateError(QStringLiteral("The download was cancelled.")) {}
};

// Fetches one file over HTTP(S) into "<path>.part" beside its final name, on a thread of its
// own so the window never waits for the network, the disk or the checksum. A ".part" left by
// a cut download is taken up where it stopped with a range request; the whole file takes its
// final name only when its size and SHA-1 match. Fails with a StateError whose message
// continues a sentence ("there is no connection to …", "the server answered 404 …", "the disk
// is full …", "what arrived does not match …"); a cut connection keeps the ".part" for the
// next try, anything else removes it. Plain http is taken for loopback addresses only.
class FileDownload : public QObject {
  Q_OBJECT
public:
  using Progress = std::function<void(qint64 received, qint64 total)>;

  explicit FileDownload(DownloadTarget target, QObject* parent = nullptr);
  ~FileDownload() override;

  // Runs the download once; progress comes on this object's thread, a few times a second.
  QCoro::Task<> run(Progress onProgress = nullptr);
  // Stops it: run() then fails with DownloadCancelled and the ".part" is removed.
  void cancel();

private:
  DownloadTarget _target;
  DownloadWorker* _worker = nullptr;  // lives on the download thread; deleted there after us
  OneShot<DownloadEnding> _ending;
};
