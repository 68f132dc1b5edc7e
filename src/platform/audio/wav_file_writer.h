#pragma once

#include "platform/audio/audio_file_writer.h"

#include <QFile>

// A canonical 44-byte-header WAV file. The header's sizes are rewritten once a second, so a
// file cut short by a crash still says how much sound it holds (up to the last second).
class WavFileWriter final : public AudioFileWriter {
public:
  WavFileWriter(const QString& path, int sampleRate, int channels);
  ~WavFileWriter() override;

  void write(const qint16* samples, int frames) override;
  void finish() override;
  qint64 framesWritten() const override { return _frames; }

private:
  void writeHeader();
  void fail(const QString& what);

  QFile _file;
  int _sampleRate;
  int _channels;
  qint64 _frames = 0;
  qint64 _framesAtHeader = 0;
  bool _finished = false;
};
