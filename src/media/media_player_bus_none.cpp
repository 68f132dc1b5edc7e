#include "media/media_player_bus.h"

// Systems without D-Bus have no such interface: nothing is published.

struct MediaPlayerBus::Impl {};

MediaPlayerBus::MediaPlayerBus(NowPlaying&, std::function<void()>) : _impl(std::make_unique<Impl>()) {}
MediaPlayerBus::~MediaPlayerBus() = default;
bool MediaPlayerBus::published() const { return false; }
QString MediaPlayerBus::serviceName() const { return QString(); }
