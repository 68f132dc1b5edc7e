#pragma once

#include "support/media_fixtures.h"
#include "tiny_whisper_model.h"

#include <QProcess>
#include <QString>

// Real speech and a real (tiny, random) whisper model for the recogniser's tests.
namespace WhisperFixtures {

// A few sentences spoken by espeak-ng, then silence up to `seconds`, encoded as the
// extension of `output` says (AAC in .m4a, as the recorder writes).
inline bool speech(const QString& output, double seconds) {
  const QString spoken = output + QStringLiteral(".spoken.wav");
  QProcess espeak;
  espeak.start(QStringLiteral("espeak-ng"),
               {QStringLiteral("-s"), QStringLiteral("120"), QStringLiteral("-w"), spoken,
                QStringLiteral("The quick brown fox jumps over the lazy dog. A recording of a meeting is written "
                               "down one piece after another, and every piece keeps its time. The river ran high "
                               "after the rain, so the boats stayed in the harbour until noon.")});
  if (!espeak.waitForFinished(60000) || espeak.exitCode() != 0) return false;
  const bool made = MediaFixtures::ffmpeg({QStringLiteral("-i"), spoken, QStringLiteral("-af"), QStringLiteral("apad"),
                                           QStringLiteral("-t"), QString::number(seconds)},
                                          output);
  QFile::remove(spoken);
  return made;
}

// 16 kHz mono 16-bit WAV, the one form the recogniser reads without ffmpeg.
inline bool whisperWav(const QString& input, const QString& output) {
  return MediaFixtures::ffmpeg(
      {QStringLiteral("-i"), input, QStringLiteral("-ar"), QStringLiteral("16000"), QStringLiteral("-ac"),
       QStringLiteral("1"), QStringLiteral("-c:a"), QStringLiteral("pcm_s16le")},
      output);
}

inline bool tinyModel(const QString& path) {
  QDir().mkpath(QFileInfo(path).path());
  return writeTinyWhisperModel(path);
}

}  // namespace WhisperFixtures
