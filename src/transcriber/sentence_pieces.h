#pragma once

#include "media/timed_words.h"
#include "platform/whisper/whisper_engine.h"

#include <QList>

// A whisper segment cut by its tokens' times into stretches a reader and a subtitle can use:
// a cut after every sentence end, and within a sentence between words wherever a stretch
// would outlast a subtitle cue (7 s or 84 characters). Without tokens the segment stays whole.
namespace SentencePieces {
QList<TimedWords> of(const WhisperSegment& segment);
}
