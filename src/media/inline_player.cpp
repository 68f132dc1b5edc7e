/*
 * Mirrors one recording's share of the shared NowPlaying service. mine() asks the service whether
 * this id is the one loaded; playing and position read from the service only then. Changes from
 * the service are passed on only while this recording is loaded or just stopped being loaded, and
 * the last length seen is kept. toggle fetches the file once through AudioPath, keeps it in
 * _source, then asks the service to play it at this card's speed.
 */
#include "media/inline_player.h"

#include "media/now_playing.h"
#include "media/playback_words.h"

#include <QPointer>

#include <exception>

namespace {
QString reasonOf(const std::exception& error) { return QString::fromUtf8(error.what()); }
}  // namespace

InlinePlayer::InlinePlayer(QString id, QString title, AudioPath audioPath, NowPlaying& nowPlaying, QObject* parent)
    : ChangeNotifier(parent),
      _id(std::move(id)),
      _title(std::move(title)),
      _audioPath(std::move(audioPath)),
      _nowPlaying(nowPlaying) {
  // If the recording is already loaded when the card is made, the card takes the service's speed
  // and length.
  if (mine()) {
    _wasMine = true;
    _speed = _nowPlaying.speed();
    _knownLength = _nowPlaying.duration();
  }
  _changes = connect(&_nowPlaying, &ChangeNotifier::changed, this, &InlinePlayer::_serviceChanged);
  _failures = connect(&_nowPlaying, &NowPlaying::failed, this, &InlinePlayer::_serviceFailed);
}

InlinePlayer::~InlinePlayer() {
  disconnect(_changes);
  disconnect(_failures);
}

bool InlinePlayer::mine() const { return _nowPlaying.isFor(_id); }

bool InlinePlayer::playing() const { return mine() && _nowPlaying.playing(); }

InlinePlayer::Ms InlinePlayer::position() const { return mine() ? _nowPlaying.position() : Ms(0); }

void InlinePlayer::_serviceChanged() {
  const bool isMine = mine();
  // Once more after another recording took over, so that this one shows itself
  // stopped.
  if (isMine || _wasMine) {
    // A zero duration is not stored, so the last known length stays until the service reports a
    // new one.
    if (isMine && _nowPlaying.duration() > Ms(0)) _knownLength = _nowPlaying.duration();
    _wasMine = isMine;
    notifyListeners();
    return;
  }
  // Other recordings' changes send no notice, so this card is not redrawn for them.
  _wasMine = isMine;
}

void InlinePlayer::_serviceFailed(const QString& id, const QString& reason) {
  if (id == _id) _fail(reason);
}

void InlinePlayer::_fail(const QString& reason) {
  _error = QStringLiteral("Could not play it: ") + reason;
  notifyListeners();
}

QCoro::Task<> InlinePlayer::toggle() {
  // A second press while the file is being fetched does nothing, so the file is not fetched twice.
  if (_loading) co_return;
  QPointer<InlinePlayer> self(this);
  if (mine()) {
    if (_nowPlaying.playing()) {
      co_await _nowPlaying.pause();
    } else {
      co_await _nowPlaying.resume();
    }
    co_return;
  }
  if (!_source) {
    _loading = true;
    _error.reset();
    notifyListeners();
    std::optional<QString> path;
    std::optional<QString> failure;
    try {
      // An empty result without a throw means there is nothing to play and shows no error; a throw
      // shows its message.
      path = co_await _audioPath();
    } catch (const std::exception& error) {
      failure = reasonOf(error);
    }
    // The card may be gone by the time the fetch ends.
    if (!self) co_return;
    _loading = false;
    if (failure) _error = QStringLiteral("Could not play it: ") + *failure;
    notifyListeners();
    if (!path) co_return;
    _source = path;
  }
  NowPlaying& nowPlaying = _nowPlaying;
  try {
    co_await nowPlaying.play(
        _id, _title, [] {}, *_source, _speed);
  } catch (const std::exception& error) {
    if (self) _fail(reasonOf(error));
    co_return;
  }
  // A message from an earlier failure goes once the recording plays.
  if (self && _error) {
    _error.reset();
    notifyListeners();
  }
}

QCoro::Task<> InlinePlayer::nextSpeed() {
  // Changed even when the recording is not loaded; the next play starts at this speed.
  _speed = nextPlaybackSpeed(_speed);
  notifyListeners();
  if (mine()) co_await _nowPlaying.setSpeed(_speed);
}

QCoro::Task<> InlinePlayer::seek(Ms position) {
  if (mine()) co_await _nowPlaying.seek(position);
}

QCoro::Task<> InlinePlayer::playFrom(Ms position) {
  if (_loading) co_return;
  QPointer<InlinePlayer> self(this);
  // If the recording is not loaded, toggle loads and plays it first; if that failed or another
  // recording took over, nothing is sought.
  if (!mine()) co_await toggle();
  if (!self || !mine()) co_return;
  NowPlaying& nowPlaying = _nowPlaying;
  co_await nowPlaying.seek(position);
  // After the seek, a loaded but paused recording is resumed.
  if (self && mine() && !nowPlaying.playing()) co_await nowPlaying.resume();
}
