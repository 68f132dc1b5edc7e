/*
 * Writes a 16-bit PCM WAV file. The constructor creates or truncates the file and writes a 44-byte
 * header with zero sizes, removing the file again if that fails. write appends raw interleaved
 * samples and rewrites the header after each further second of frames. finish writes the final
 * header and closes the file, and the destructor calls finish if it was never called.
 */
#include "platform/audio/wav_file_writer.h"

#include "platform/audio/audio_error.h"

#include <QtEndian>

#include <array>

namespace {
void putU32(char* at, quint32 value) { qToLittleEndian(value, at); }
void putU16(char* at, quint16 value) { qToLittleEndian(value, at); }
}  // namespace

WavFileWriter::WavFileWriter(const QString& path, int sampleRate, int channels)
    : _file(path), _sampleRate(sampleRate), _channels(channels) {
  // Unbuffered: a write that fails says why at once, not at some later flush.
  if (!_file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
    fail(QStringLiteral("Could not create"));
  try {
    writeHeader();
  } catch (const AudioError&) {
    // A file without its header is no recording.
    _file.close();
    QFile::remove(path);
    throw;
  }
}

WavFileWriter::~WavFileWriter() {
  if (!_finished && _file.isOpen()) {
    try {
      finish();
    } catch (const AudioError&) {
      // Nothing more can be saved; the header written last still describes the file.
    }
  }
}

void WavFileWriter::write(const qint16* samples, int frames) {
  const qint64 bytes = qint64(frames) * _channels * 2;
  if (!writeWhole(_file, reinterpret_cast<const char*>(samples), bytes)) fail(QStringLiteral("Could not write"));
  _frames += frames;
  // One header rewrite per second of sound: at 16000 Hz it happens after every 16000 further
  // frames.
  if (_frames - _framesAtHeader >= _sampleRate) writeHeader();
}

void WavFileWriter::finish() {
  if (_finished) return;
  _finished = true;
  writeHeader();
  _file.close();
}

void WavFileWriter::writeHeader() {
  // Capped so the RIFF size, 36 + dataBytes, still fits in 32 bits.
  const quint32 dataBytes = quint32(qMin<qint64>(_frames * _channels * 2, 0xFFFFFFFFLL - 36));
  std::array<char, 44> header{};
  char* h = header.data();
  memcpy(h, "RIFF", 4);
  putU32(h + 4, 36 + dataBytes);
  memcpy(h + 8, "WAVEfmt ", 8);
  putU32(h + 16, 16);
  putU16(h + 20, 1);  // PCM
  putU16(h + 22, quint16(_channels));
  putU32(h + 24, quint32(_sampleRate));
  // The byte rate, for example 16000 Hz mono gives 32000.
  putU32(h + 28, quint32(_sampleRate * _channels * 2));
  putU16(h + 32, quint16(_channels * 2));
  putU16(h + 34, 16);
  memcpy(h + 36, "data", 4);
  putU32(h + 40, dataBytes);
  // The header is written at 0, then the file position returns to where writing stopped. At
  // construction that is 0, so max() lands it just past the 44-byte header.
  const qint64 end = _file.pos();
  if (!_file.seek(0) || !writeWhole(_file, h, 44) || !_file.seek(qMax<qint64>(end, 44)))
    fail(QStringLiteral("Could not write"));
  _framesAtHeader = _frames;
}

void WavFileWriter::fail(const QString& what) { throwFileError(what, _file); }
