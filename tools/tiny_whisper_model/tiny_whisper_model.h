#pragma once

#include <QString>

// Writes a whisper.cpp model of the smallest useful shape (one encoder and one decoder
// layer, 64 wide, the multilingual vocabulary size) with random weights from a fixed seed,
// so the same file comes out every time. whisper.cpp loads and runs it like a real model;
// what it writes down is made-up words, so it serves tests of structure, never of words.
// Returns false when the file cannot be written.
bool writeTinyWhisperModel(const QString& path);
