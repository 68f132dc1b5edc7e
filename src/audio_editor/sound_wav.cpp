#include "audio_editor/sound_wav.h"

#include "audio_editor/wav_envelope.h"

#include <QFile>
#include <QtConcurrent>

#include <qcoro/qcorofuture.h>

#include <exception>
#include <optional>

namespace {
// Exceptions do not cross QtConcurrent as themselves; they travel as an exception_ptr and
// are rethrown on the awaiting thread.
struct ReadOutcome {
  std::optional<SoundWav> wav;
  std::exception_ptr failure;
};
}  // namespace

SoundWav SoundWav::readNow(const QString& path) {
  // Unbuffered: the envelope reads large slices itself, so QFile's buffer would only copy.
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
    throw SoundFileError((path + QStringLiteral(": ") + file.errorString()).toStdString());
  }
  return WavEnvelope::read(file);  // the QFile closes itself on every path
}

QCoro::Task<SoundWav> SoundWav::read(QString path) {
  QFuture<ReadOutcome> reading = QtConcurrent::run([path] {
    ReadOutcome outcome;
    try {
      outcome.wav = readNow(path);
    } catch (...) {
      outcome.failure = std::current_exception();
    }
    return outcome;
  });
  ReadOutcome outcome = co_await reading;
  if (outcome.failure) std::rethrow_exception(outcome.failure);
  co_return std::move(*outcome.wav);
}
