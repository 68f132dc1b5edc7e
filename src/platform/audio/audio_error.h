#pragma once

#include "base/state_error.h"

// A failure of the audio layer (no device, a file that cannot be written or decoded). Its
// message is a finished sentence a screen may show after its own words.
class AudioError : public StateError {
public:
  using StateError::StateError;
};

// The file could not grow because the disk has no room left.
class DiskFullError : public AudioError {
public:
  using AudioError::AudioError;
};
