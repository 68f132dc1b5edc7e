#include "audio_editor/sound_wav.h"

#include "audio_editor/wav_envelope.h"
#include "base/on_worker.h"

#include <QFile>

SoundWav SoundWav::readNow(const QString& path) {
  // Unbuffered: the envelope reads large slices itself, so QFile's buffer would only copy.
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
    throw SoundFileError((path + QStringLiteral(": ") + file.errorString()).toStdString());
  }
  return WavEnvelope::read(file);  // the QFile closes itself on every path
}

QCoro::Task<SoundWav> SoundWav::read(QString path) {
  const auto reading = [path] { return readNow(path); };
  co_return co_await onWorker(reading);
}
