#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

// One running copy per user. Two copies would share the recordings, the transcription queue and
// the staging folder, so a later start hands over to the copy already running, which brings its
// window to the front, and ends. The copies meet at a local socket in a folder of the user's own.
class RunningCopy : public QObject {
  Q_OBJECT
public:
  enum class Start {
    first,       // no copy was running: this one holds the name now
    handedOver,  // the running copy brought its window to the front
    unanswered,  // a copy holds the name but did not answer in time
  };

  static constexpr std::chrono::milliseconds kAnswerTime{30000};

  // The folder is the user's runtime folder by default.
  explicit RunningCopy(QString folder = defaultFolder(), std::chrono::milliseconds answerTime = kAnswerTime,
                       QObject* parent = nullptr);

  // Hands over to a running copy, or claims the name when there is none (a name left behind by a
  // copy that crashed is taken over). Two starts at once are let through one after the other.
  // Files to open (absolute paths) go to the running copy with the hand-over.
  Start start(const QStringList& files = {});

  // The local socket's name: a path on Unix, a pipe name on Windows.
  QString serverName() const { return _serverName; }

  static QString defaultFolder();

signals:
  // A later start asked for the window; it is answered once every receiver has returned.
  void frontRequested();
  // A later start handed over files to open; told before frontRequested.
  void filesHandedOver(const QStringList& files);

private:
  std::optional<Start> _handOver(const QStringList& files);
  bool _claim();
  void _answer(class QLocalSocket* socket);

  QString _folder;
  QString _serverName;
  std::chrono::milliseconds _answerTime;
  QLocalServer _server;
};
