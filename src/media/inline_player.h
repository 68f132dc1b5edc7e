#pragma once

#include "base/change_notifier.h"

#include <QMetaObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <optional>

class NowPlaying;

// What one card's player shows and does: play or pause its own recording
// through the now-playing service, at the speed chosen on this card, and show
// that recording's place while it is the one loaded. Lives as long as its card
// is on screen; it is told of the service's changes only while its recording
// is, or just was, the one loaded.
class InlinePlayer : public ChangeNotifier {
  Q_OBJECT
public:
  using Ms = std::chrono::milliseconds;
  // The file to play; none when there is nothing to play. May throw; the
  // failure's message is shown.
  using AudioPath = std::function<QCoro::Task<std::optional<QString>>()>;

  InlinePlayer(QString id, QString title, AudioPath audioPath, NowPlaying& nowPlaying, QObject* parent = nullptr);
  ~InlinePlayer() override;

  const QString& id() const { return _id; }
  const QString& title() const { return _title; }
  // Its recording is the one loaded in the service.
  bool mine() const;
  bool playing() const;
  Ms position() const;
  // The length last seen while it was loaded; zero before.
  Ms length() const { return _knownLength; }
  bool canSeek() const { return mine(); }
  bool loading() const { return _loading; }
  // "Could not play it: …", until the next successful play.
  const std::optional<QString>& error() const { return _error; }
  double speed() const { return _speed; }
  const std::optional<QString>& source() const { return _source; }

  // Pauses or resumes its recording when loaded, else plays it (fetching the
  // file on the first play). Does nothing while the file is being fetched.
  QCoro::Task<> toggle();
  // The next speed of the cycle, for the next play and, when loaded, at once.
  QCoro::Task<> nextSpeed();
  QCoro::Task<> seek(Ms position);
  // Plays its recording from `position`, loading it first when another one is loaded.
  QCoro::Task<> playFrom(Ms position);

private:
  void _serviceChanged();
  void _serviceFailed(const QString& id, const QString& reason);
  void _fail(const QString& reason);

  QString _id;
  QString _title;
  AudioPath _audioPath;
  NowPlaying& _nowPlaying;
  std::optional<QString> _source;
  Ms _knownLength{0};
  bool _loading = false;
  std::optional<QString> _error;
  double _speed = 1.0;
  bool _wasMine = false;
  QMetaObject::Connection _changes;
  QMetaObject::Connection _failures;
};
