// Feeds arbitrary bytes to the WAV reader. Every input must end in a SoundWav that keeps the
// envelope's promises or in one of the reader's own errors; anything else (a crash, a
// sanitizer report, another exception) is a finding.

#include "audio_editor/wav_envelope.h"
#include "base/state_error.h"

#include <QBuffer>
#include <QByteArray>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  try {
    const SoundWav wav = WavEnvelope::read(buffer);
    if (wav.channels() < 1 || wav.durationMs() < 0) std::abort();
    // No more buckets than frames, and the data cannot hold more frames than the input has bytes.
    if (qsizetype(wav.peaks().size()) > qsizetype(size) / 2) std::abort();
    for (float peak : wav.peaks()) {
      if (!(peak >= 0.0f && peak <= 1.0f)) std::abort();
    }
  } catch (const StateError&) {
  } catch (const SoundFileError&) {
  }
  return 0;
}
