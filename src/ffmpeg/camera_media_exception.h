#pragma once

#include "base/state_error.h"

// A media conversion that failed; its text is the sentence the editor shows.
class CameraMediaException : public StateError {
public:
  using StateError::StateError;
};
