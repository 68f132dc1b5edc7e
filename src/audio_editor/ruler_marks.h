#pragma once

#include "audio_editor/sound_range.h"

#include <QString>

#include <vector>

// The editor's time ruler, apart from its widget: which times get a tick and which a label at
// the zoom in view. Labels keep at least a given distance, so they follow the zoom from
// hundredths of a second to hours; between them stand smaller ticks where there is room.
namespace RulerMarks {

struct Mark {
  qint64 ms = 0;
  double x = 0;
  QString label;  // empty for a small tick

  bool operator==(const Mark&) const = default;
};

// The steps between labels, and between small ticks (0: none), for a window of spanMs drawn
// across width pixels.
struct Steps {
  qint64 label = 0;
  qint64 tick = 0;

  bool operator==(const Steps&) const = default;
};

// The smallest of the round steps (10, 20, 50 ms … 1, 2, 5, 10, 15, 30 s, 1, 2, 5, 10, 15,
// 30 min, 1, 2, 5, 10 h, then doubling) whose labels stand at least labelGap pixels apart; the
// small ticks are the smallest round step that divides it into at most ten parts standing at
// least tickGap apart.
Steps stepsFor(qint64 spanMs, double width, double labelGap, double tickGap);

// A time as the ruler writes it at that label step: "0:05", "1:30", "1:00:00", and with tenths
// or hundredths when the step is below a second: "0:01.5", "0:00.25".
QString label(qint64 ms, qint64 labelStepMs);

// Every mark inside the window, left to right.
std::vector<Mark> marks(SoundRange window, double width, double labelGap, double tickGap);

}  // namespace RulerMarks
