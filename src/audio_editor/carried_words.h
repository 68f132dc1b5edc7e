#pragma once

#include "audio_editor/sound_range.h"
#include "audio_editor/sound_time_map.h"
#include "media/timed_words.h"

#include <QList>

// What of a recording's transcript an edited sound keeps.
struct CarriedWords {
  // The words the new sound still plays, at their times in it, in order.
  QList<TimedWords> words;
  // The stretches of the new sound whose words are not known, in whole milliseconds, in
  // order: what a step changed or put in, and the kept parts of words it cut through.
  QList<SoundRange> toWriteDown;
};

// Carries the timed words of the recording `map` starts from into the sound it leads to. A
// word goes along only when one stretch kept it whole; a word without a time is known only to
// lie between its neighbours, so its stretch is written down again. Leftovers shorter than
// kShortestToWriteMs (rounding at the pieces' bounds) are not worth a recogniser's run.
CarriedWords carryWords(const SoundTimeMap& map, const QList<TimedWords>& words);

inline constexpr qint64 kShortestToWriteMs = 100;
