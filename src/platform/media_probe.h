#pragma once

#include <QList>
#include <QString>

#include <stdexcept>

// One stream of a media file as the probe saw it.
struct StreamInfo {
  QString type;        // "audio", "video", "subtitle", "data", "attachment" or "unknown"
  QString sampleRate;  // whole hertz as text; empty when the stream has none
  QString codec;       // FFmpeg's short name of the codec ("aac", "h264"); empty when unknown
  bool picture = false;  // a still picture that goes with the sound (cover art), not a video
};

// What a media file holds, in the textual form that callers parse themselves.
struct MediaInfo {
  QString duration;  // the container's length in seconds ("12.345000"); empty when unknown
  QList<StreamInfo> streams;
};

// The file could not be opened or understood as media.
class MediaProbeError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// Reads a file's media information in-process with libavformat. Blocking: it reads the
// start of the file, so callers keep it off the interface thread (FfmpegRunner::probe).
class MediaProbe {
public:
  static MediaInfo probe(const QString& path);
};
