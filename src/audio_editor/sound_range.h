#pragma once

#include <QtGlobal>

// A stretch of the current sound in whole milliseconds, start not after end: the editor's
// visible window, its selection and the overview's outline.
struct SoundRange {
  qint64 start = 0;
  qint64 end = 0;

  qint64 span() const { return end - start; }
  bool operator==(const SoundRange&) const = default;
};
