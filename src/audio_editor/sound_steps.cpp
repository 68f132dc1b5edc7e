/*
 * Builds edit steps as piece lists around a stretch: the sound before it, a replacement, and the
 * sound after it, so one graph builder serves every tool.
 */
#include "audio_editor/sound_steps.h"

namespace SoundSteps {

SoundStep keep(qint64 from, qint64 to) { return {PartOf{from, to, {}}}; }

SoundStep remove(qint64 from, qint64 to) { return {PartOf{0, from, {}}, PartOf{to, {}, {}}}; }

// The silence lasts to − from, so the sound keeps its length.
SoundStep silence(qint64 from, qint64 to) { return {PartOf{0, from, {}}, Silence{to - from}, PartOf{to, {}, {}}}; }

SoundStep insertSilence(qint64 at, qint64 ms) { return {PartOf{0, at, {}}, Silence{ms}, PartOf{at, {}, {}}}; }

SoundStep paste(qint64 from, qint64 to) { return {PartOf{0, from, {}}, kOtherSound, PartOf{to, {}, {}}}; }

SoundStep effect(qint64 from, qint64 to, QString filter) {
  return {PartOf{0, from, {}}, PartOf{from, to, std::move(filter)}, PartOf{to, {}, {}}};
}

// A single part with no end covers the whole sound.
SoundStep makeMono() { return {PartOf{0, {}, kMonoFilter}}; }

}  // namespace SoundSteps
