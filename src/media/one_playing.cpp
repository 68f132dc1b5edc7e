#include "media/one_playing.h"

#include <utility>

OnePlaying& OnePlaying::instance() {
  static auto* registry = new OnePlaying();
  return *registry;
}

void OnePlaying::take(const void* owner, Pause pause) {
  if (owner == _owner) {
    _pause = std::move(pause);
    return;
  }
  const Pause previous = std::exchange(_pause, {});
  _owner = nullptr;
  if (previous) {
    try {
      previous();
    } catch (...) {
      // The one who pauses is on its way out; nothing it fails at stops the new
      // sound.
    }
  }
  _owner = owner;
  _pause = std::move(pause);
}

void OnePlaying::release(const void* owner) {
  if (owner != _owner) return;
  _owner = nullptr;
  _pause = {};
}
