#pragma once

#include "audio_editor/sound_piece.h"
#include "audio_editor/sound_wav.h"

#include <optional>

// The envelope of an edit step's new sound, worked out from the current one instead of read
// from the new file, where the step keeps the samples as they are: cuts, silence, and pastes
// of a sound in the same format. A stretch that moves by whole envelope buckets takes its
// peaks from the current envelope; only the samples of the buckets at its edges are read,
// and those of stretches that move by part of a bucket. What comes out is what a read of
// the file the step's FFmpeg run writes gives.
namespace StepEnvelope {

// The new sound of `pieces` made in `layout` ("mono" or "stereo") from `current`, which was
// read from `currentFile`, and `other` (the second input); none when the step changes
// samples (a filter, another layout or rate, a second input in another format). Blocks:
// run it on a worker. Fails with StateError or SoundFileError when a file cannot be read.
std::optional<SoundWav> derive(const SoundWav& current, const QString& currentFile, const SoundStep& pieces,
                               const QString& layout, const std::optional<QString>& other);

}  // namespace StepEnvelope
