#pragma once

#include <QByteArray>
#include <QString>

class QIODevice;

// The layout of a whisper.cpp ggml model file, read without its data. whisper.cpp trusts the
// file it loads: a damaged one aborts the program or makes it take gigabytes, so no file
// reaches it without passing isWholeFile first.
namespace WhisperModelFile {

// Bytes of the header that tell a whisper.cpp ggml model: the magic and its hyperparameters.
constexpr int kHeaderBytes = 48;

// Whether header (the file's first bytes) starts like a whisper.cpp ggml model.
bool looksLikeModel(const QByteArray& header);

// Whether file holds everything its layout announces, to its last byte: the mel filters, the
// vocabulary and each tensor's header and data. A file cut short or padded is not whole.
// Blocking, on a worker: it waits for the media layer, and throws StateError without it.
bool isWhole(QIODevice& file);

// The same for the file at path, which must also start like a model: false when it does
// not, or cannot be read. The answer is kept for the file's path, size and modification
// time, so asking again about an unchanged file costs one look at it. Any worker thread.
bool isWholeFile(const QString& path);

}  // namespace WhisperModelFile
