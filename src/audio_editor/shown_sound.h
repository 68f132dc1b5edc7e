#pragma once

#include "audio_editor/peak_pyramid.h"
#include "audio_editor/sound_piece.h"
#include "audio_editor/sound_wav.h"

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

// A working file's envelope with its pyramid for drawing.
struct ShownSound {
  SoundWav wav;
  std::shared_ptr<const PeakPyramid> peaks;

  static ShownSound of(SoundWav wav);
  // Read on a worker. A known one is only checked against the file's header, and the file is
  // read when a step's run wrote otherwise than foreseen.
  static QCoro::Task<ShownSound> read(QString file, std::optional<ShownSound> known = std::nullopt);
};

// What a step's new sound is made of.
struct StepSound {
  std::shared_ptr<const SoundWav> current;
  QString currentFile;
  SoundStep pieces;
  QString layout;                // "mono" or "stereo"
  std::optional<QString> other;  // the second input
  QString out;                   // the file the run writes
};

// A step's FFmpeg run with the new sound's envelope made beside it on a thread of its own:
// worked out from the current one where the step keeps the samples as they are (see
// StepEnvelope), else read while FFmpeg writes it (see WavFollower). The run's failure wins;
// none when only the envelope failed: the file is then read once written.
QCoro::Task<std::optional<ShownSound>> runWithEnvelope(QCoro::Task<> run, StepSound step);
