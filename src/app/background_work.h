#pragma once

#include "transcriber/whisper_transcriber.h"

// Ends, as the program closes, the work it left running in the background, so none of it
// outlives the program: ffmpeg runs are killed, the recogniser stops, and the pieces and
// converted copies made for work in flight are removed. A recording being written down is
// then simply not finished; its journal keeps the pieces already done.
void closeBackgroundWork(WhisperTranscriber& whisper = WhisperTranscriber::instance());
