#pragma once

// Why a capture ended by itself, before anyone stopped it. The file keeps what was captured.
enum class CaptureEnd {
  microphoneLost,  // the device went away or stopped delivering sound
  diskFull,        // the file could not grow: no room left (or the user's quota reached)
  failed,          // the file could not be written for another reason
};
