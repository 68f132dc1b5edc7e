#pragma once

#include <QString>

#include <functional>
#include <memory>

class NowPlaying;

// Publishes what the now-playing service plays on the desktop's media-player interface
// (MPRIS: org.mpris.MediaPlayer2 and its .Player on the session bus), so media keys, the
// desktop's sound menus and tools such as playerctl show and steer it: title, length,
// position, play, pause, stop, seek and rate. There is no list to move in, so it can go to
// neither the next nor the previous recording. Without a session bus (or on systems without
// D-Bus) it publishes nothing and the program goes on as before.
class MediaPlayerBus {
public:
  static inline const QString kServiceName = QStringLiteral("org.mpris.MediaPlayer2.kelvo_suite_sound_recorder");
  static inline const QString kIdentity = QStringLiteral("Kelvo Suite Sound Recorder");
  static inline const QString kDesktopEntry = QStringLiteral("com.kelvo.SoundRecorder");

  // `raise` brings the program's window to the front when the desktop asks.
  MediaPlayerBus(NowPlaying& nowPlaying, std::function<void()> raise);
  ~MediaPlayerBus();
  MediaPlayerBus(const MediaPlayerBus&) = delete;
  MediaPlayerBus& operator=(const MediaPlayerBus&) = delete;

  // Whether the interface is on the bus, and under which name: kServiceName, or that name with
  // ".instance<pid>" when another program holds it.
  bool published() const;
  QString serviceName() const;

private:
  struct Impl;
  std::unique_ptr<Impl> _impl;
};
