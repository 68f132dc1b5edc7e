/*
 * Exposes the now-playing service on the session bus as an MPRIS player. Two adaptors hang off one
 * plain QObject, which is registered at one object path and then under a service name. RootAdaptor
 * says who the player is and forwards Raise to the given callback. PlayerAdaptor reads every
 * property straight from NowPlaying and turns each method call into a detached NowPlaying task. On
 * each NowPlaying change it sends PropertiesChanged for only the properties that differ from what
 * it last sent, then checks whether the position jumped and emits Seeked. A failure at any step is
 * logged and leaves nothing on the bus.
 */
#include "media/media_player_bus.h"

#include "base/debug_log.h"
#include "base/detached.h"
#include "media/now_playing.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QUrl>

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QElapsedTimer>
#include <QVariantMap>

#include <algorithm>
#include <cmath>

namespace {
using Ms = std::chrono::milliseconds;

// The one path both adaptors are exported at; PropertiesChanged is sent from it as well.
const QString kObjectPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString kPlayerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");
// The playback speeds the program offers.
constexpr double kMinimumRate = 0.75;
// setRate clamps into this range, and the same bounds are reported as MinimumRate and MaximumRate.
constexpr double kMaximumRate = 2.0;
// A position further than this from where playing on would have taken it was a seek.
constexpr Ms kJumpTolerance{1000};

// MPRIS counts time in microseconds and NowPlaying in milliseconds; converting back truncates
// toward zero, so 1,999 µs becomes 1 ms and -1,500 µs becomes -1 ms.
qlonglong microseconds(Ms time) { return qlonglong(time.count()) * 1000; }
Ms milliseconds(qlonglong microseconds) { return Ms(microseconds / 1000); }

// Each recording's track is named after its path, so a client can tell recordings apart.
QDBusObjectPath trackOf(const QString& path) {
  // Sixteen hex digits give a path element of letters and digits only, as object paths require,
  // and the same id for the same path each time, which SetPosition relies on to match its track
  // argument.
  const QByteArray digest = QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
  return QDBusObjectPath(QStringLiteral("/com/kelvo/SoundRecorder/track/") + QString::fromLatin1(digest));
}

// Bus calls return without waiting; the NowPlaying task is started detached and runs on by itself.
void run(QCoro::Task<> task) { startDetached(std::move(task), QStringLiteral("media keys")); }

// org.mpris.MediaPlayer2: who the player is.
class RootAdaptor : public QDBusAbstractAdaptor {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
  Q_PROPERTY(bool CanQuit READ canQuit)
  Q_PROPERTY(bool CanRaise READ canRaise)
  Q_PROPERTY(bool HasTrackList READ hasTrackList)
  Q_PROPERTY(QString Identity READ identity)
  Q_PROPERTY(QString DesktopEntry READ desktopEntry)
  Q_PROPERTY(QStringList SupportedUriSchemes READ supported)
  Q_PROPERTY(QStringList SupportedMimeTypes READ supported)

public:
  // Parented to the exported object, which owns it; `raise` may be empty, and then CanRaise is
  // false and Raise does nothing.
  RootAdaptor(QObject* parent, std::function<void()> raise) : QDBusAbstractAdaptor(parent), _raise(std::move(raise)) {}

  bool canQuit() const { return false; }
  bool canRaise() const { return bool(_raise); }
  bool hasTrackList() const { return false; }
  QString identity() const { return MediaPlayerBus::kIdentity; }
  QString desktopEntry() const { return MediaPlayerBus::kDesktopEntry; }
  QStringList supported() const { return {}; }

public slots:
  void Raise() {
    if (_raise) _raise();
  }
  // CanQuit is false, so a Quit call is accepted and ignored.
  void Quit() {}

private:
  std::function<void()> _raise;
};

// org.mpris.MediaPlayer2.Player: what plays and how to steer it.
class PlayerAdaptor : public QDBusAbstractAdaptor {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
  Q_PROPERTY(QString PlaybackStatus READ playbackStatus)
  Q_PROPERTY(double Rate READ rate WRITE setRate)
  Q_PROPERTY(QVariantMap Metadata READ metadata)
  Q_PROPERTY(double Volume READ volume)
  Q_PROPERTY(qlonglong Position READ position)
  Q_PROPERTY(double MinimumRate READ minimumRate)
  Q_PROPERTY(double MaximumRate READ maximumRate)
  Q_PROPERTY(bool CanGoNext READ canGoNext)
  Q_PROPERTY(bool CanGoPrevious READ canGoNext)
  Q_PROPERTY(bool CanPlay READ loaded)
  Q_PROPERTY(bool CanPause READ loaded)
  Q_PROPERTY(bool CanSeek READ loaded)
  Q_PROPERTY(bool CanControl READ canControl)

public:
  // The snapshot and position baseline are taken before connecting, so the first change is
  // compared with the state at export time rather than with an empty map.
  PlayerAdaptor(QObject* parent, NowPlaying& nowPlaying, QDBusConnection connection)
      : QDBusAbstractAdaptor(parent), _nowPlaying(nowPlaying), _connection(std::move(connection)) {
    _told = properties();
    _lastPosition = _nowPlaying.position();
    _sinceLastPosition.start();
    QObject::connect(&_nowPlaying, &ChangeNotifier::changed, this, &PlayerAdaptor::_follow);
  }

  QString playbackStatus() const {
    if (!_nowPlaying.current()) return QStringLiteral("Stopped");
    return _nowPlaying.playing() ? QStringLiteral("Playing") : QStringLiteral("Paused");
  }
  double rate() const { return _nowPlaying.speed(); }
  // A non-finite rate is ignored and zero or below pauses; any other rate is clamped, so 3.0
  // becomes 2.0 and 0.5 becomes 0.75.
  void setRate(double rate) {
    if (!std::isfinite(rate)) return;
    if (rate <= 0) return Pause();
    run(_nowPlaying.setSpeed(std::clamp(rate, kMinimumRate, kMaximumRate)));
  }
  // Empty while nothing is loaded; mpris:length is left out while the duration is still zero
  // (unknown), and the URL is the local path percent-encoded.
  QVariantMap metadata() const {
    QVariantMap data;
    const std::optional<QString>& current = _nowPlaying.current();
    if (!current) return data;
    data.insert(QStringLiteral("mpris:trackid"), QVariant::fromValue(trackOf(*current)));
    if (_nowPlaying.duration() > Ms(0)) data.insert(QStringLiteral("mpris:length"), microseconds(_nowPlaying.duration()));
    data.insert(QStringLiteral("xesam:title"), _nowPlaying.title());
    data.insert(QStringLiteral("xesam:url"), QUrl::fromLocalFile(*current).toString(QUrl::FullyEncoded));
    return data;
  }
  // Read-only and fixed at full volume.
  double volume() const { return 1.0; }
  qlonglong position() const { return microseconds(_nowPlaying.position()); }
  double minimumRate() const { return kMinimumRate; }
  double maximumRate() const { return kMaximumRate; }
  // Serves both CanGoNext and CanGoPrevious.
  bool canGoNext() const { return false; }
  // Serves CanPlay, CanPause and CanSeek, which are all true exactly while a recording is loaded.
  bool loaded() const { return _nowPlaying.current().has_value(); }
  bool canControl() const { return true; }

public slots:
  void Next() {}
  void Previous() {}
  void Pause() { run(_nowPlaying.pause()); }
  void Play() { run(_nowPlaying.resume()); }
  void PlayPause() {
    if (_nowPlaying.playing()) return Pause();
    Play();
  }
  void Stop() { run(_nowPlaying.stop()); }
  // The offset is relative and may be negative, and the target is clamped at zero: from 3 s, an
  // offset of -5,000,000 µs seeks to 0. At 55 s of 60 s, +10 s gives 65 s, which stops playback
  // instead. While the duration is unknown, no upper bound is checked.
  void Seek(qlonglong offset) {
    if (!loaded()) return;
    Ms target = _nowPlaying.position() + milliseconds(offset);
    if (target < Ms(0)) target = Ms(0);
    // Past the end counts as going to the next track, and there is none: it ends.
    if (_nowPlaying.duration() > Ms(0) && target > _nowPlaying.duration()) return Stop();
    run(_nowPlaying.seek(target));
  }
  // Ignored unless the track names the recording loaded now, so a late request for an earlier
  // recording moves nothing. Negative positions and positions past a known duration are dropped,
  // not clamped.
  void SetPosition(const QDBusObjectPath& track, qlonglong position) {
    const std::optional<QString>& current = _nowPlaying.current();
    if (!current || track != trackOf(*current) || position < 0) return;
    if (_nowPlaying.duration() > Ms(0) && milliseconds(position) > _nowPlaying.duration()) return;
    run(_nowPlaying.seek(milliseconds(position)));
  }
  void OpenUri(const QString&) {}

signals:
  // Emitted only from _tellJumps; as a signal of an exported adaptor it goes out on the bus,
  // carrying the new position in microseconds.
  void Seeked(qlonglong position);

private:
  // The properties that clients are told of when they change; Position is not among them.
  QVariantMap properties() const {
    // Every value is read live from NowPlaying, so two calls differ exactly where its state
    // changed in between.
    return {{QStringLiteral("PlaybackStatus"), playbackStatus()}, {QStringLiteral("Rate"), rate()},
            {QStringLiteral("Metadata"), metadata()},         {QStringLiteral("CanPlay"), loaded()},
            {QStringLiteral("CanPause"), loaded()},           {QStringLiteral("CanSeek"), loaded()}};
  }

  // Values are compared key by key as QVariants, so a new title resends the whole Metadata map but
  // leaves PlaybackStatus out. _told is replaced before sending, so each change is reported once.
  // The signal carries the interface name, the changed map and an empty list of invalidated
  // properties.
  void _follow() {
    const QVariantMap now = properties();
    QVariantMap changed;
    for (auto it = now.cbegin(); it != now.cend(); ++it) {
      if (_told.value(it.key()) != it.value()) changed.insert(it.key(), it.value());
    }
    _told = now;
    if (!changed.isEmpty()) {
      QDBusMessage signal = QDBusMessage::createSignal(kObjectPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                       QStringLiteral("PropertiesChanged"));
      signal << kPlayerInterface << changed << QStringList();
      _connection.send(signal);
    }
    _tellJumps();
  }

  // Clients work the position out from the rate between Seeked signals, so any jump is told,
  // whoever made it (a key, the slider, this interface).
  void _tellJumps() {
    const Ms position = _nowPlaying.position();
    const Ms passed(_sinceLastPosition.restart());
    // While playing, the position should have advanced by the elapsed wall time scaled by the
    // current speed: from 10,000 ms, 500 ms later at 1.5x gives 10,750 ms. While paused, it should
    // not have moved.
    const Ms expected = _wasPlaying ? _lastPosition + Ms(qint64(double(passed.count()) * _nowPlaying.speed()))
                                    : _lastPosition;
    const bool sameTrack = _nowPlaying.current() == _lastTrack;
    // A new track is not a seek, since Metadata already reports it; nothing loaded sends nothing,
    // and drift within 1 s from tick timing is ignored.
    if (sameTrack && _nowPlaying.current() && std::chrono::abs(position - expected) > kJumpTolerance) {
      emit Seeked(microseconds(position));
    }
    // The baseline moves on every call, even after a jump, so the next check measures from here.
    _lastPosition = position;
    _lastTrack = _nowPlaying.current();
    _wasPlaying = _nowPlaying.playing();
  }

  NowPlaying& _nowPlaying;
  QDBusConnection _connection;
  QVariantMap _told;
  Ms _lastPosition{0};
  std::optional<QString> _lastTrack;
  bool _wasPlaying = false;
  QElapsedTimer _sinceLastPosition;
};
}  // namespace

// `name` stays empty unless registration finished; published(), serviceName() and the destructor
// all go by it.
struct MediaPlayerBus::Impl {
  QDBusConnection connection = QDBusConnection::sessionBus();
  QObject object;
  QString name;
};

MediaPlayerBus::MediaPlayerBus(NowPlaying& nowPlaying, std::function<void()> raise) : _impl(std::make_unique<Impl>()) {
  QDBusConnection& bus = _impl->connection;
  if (!bus.isConnected()) {
    debugLog(QStringLiteral("media keys"), QStringLiteral("no session bus: ") + bus.lastError().message());
    return;
  }
  // The adaptors have to exist before registerObject, because ExportAdaptors exports the adaptors
  // attached to the object, not the object's own members.
  new RootAdaptor(&_impl->object, std::move(raise));
  // Gets the connection so it can send PropertiesChanged itself.
  new PlayerAdaptor(&_impl->object, nowPlaying, bus);
  if (!bus.registerObject(kObjectPath, &_impl->object, QDBusConnection::ExportAdaptors)) {
    debugLog(QStringLiteral("media keys"), bus.lastError().message());
    return;
  }
  QString name = kServiceName;
  if (!bus.registerService(name)) {
    // Another player already has the plain name: the interface's rule for a second instance.
    name = kServiceName + QStringLiteral(".instance") + QString::number(QCoreApplication::applicationPid());
    if (!bus.registerService(name)) {
      debugLog(QStringLiteral("media keys"), bus.lastError().message());
      // A service name is needed for clients to find the object, so without one the object is
      // taken off the bus too.
      bus.unregisterObject(kObjectPath);
      return;
    }
  }
  _impl->name = name;
}

MediaPlayerBus::~MediaPlayerBus() {
  // An empty name means each earlier failure already undid its own registration, so there is
  // nothing left to release.
  if (_impl->name.isEmpty()) return;
  _impl->connection.unregisterService(_impl->name);
  _impl->connection.unregisterObject(kObjectPath);
}

bool MediaPlayerBus::published() const { return !_impl->name.isEmpty(); }

QString MediaPlayerBus::serviceName() const { return _impl->name; }

#include "media_player_bus.moc"

