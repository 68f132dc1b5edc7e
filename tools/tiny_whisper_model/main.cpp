/*
 * Writes the tiny whisper model to the one path given on the command line.
 */
#include "tiny_whisper_model.h"

#include <cstdio>

// make_tiny_whisper_model <output path>
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <output path>\n", argv[0]);
    // Status 2 means misuse; 1 means the write failed.
    return 2;
  }
  const QString path = QString::fromLocal8Bit(argv[1]);
  if (!writeTinyWhisperModel(path)) {
    std::fprintf(stderr, "could not write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
