#pragma once

#include <QString>

#include <stdexcept>
#include <vector>

class WhisperWavError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// The samples of a 16 kHz mono 16-bit PCM WAV file as floats in [-1, 1), the form whisper
// takes. Chunks are walked by their sizes, so extra chunks anywhere are skipped; a data
// chunk longer than the file (one still being written) gives what is there. Anything else
// throws WhisperWavError.
std::vector<float> readWhisperWav(const QString& path);

// Whether the file is such a WAV, judged by its chunks alone; the samples are not read.
bool isWhisperWav(const QString& path);
