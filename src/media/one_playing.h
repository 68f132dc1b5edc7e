#pragma once

#include <functional>

// The one party in the program allowed to make sound. Whoever starts sound
// takes it, and the party it takes it from is told to pause, so two sounds
// never play over each other.
class OnePlaying {
public:
  using Pause = std::function<void()>;

  // The program's registry, made at first use and never freed.
  static OnePlaying& instance();

  // The owner makes sound from now on. Taken by another owner, that owner's
  // pause runs first (its failure is ignored); taken again by the same owner,
  // only its pause changes.
  void take(const void* owner, Pause pause);
  // The owner stops making sound. Does nothing unless it is the owner.
  void release(const void* owner);
  const void* owner() const { return _owner; }

private:
  const void* _owner = nullptr;
  Pause _pause;
};
