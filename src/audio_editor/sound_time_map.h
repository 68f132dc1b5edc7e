#pragma once

#include "audio_editor/sound_piece.h"

#include <QJsonValue>
#include <QList>
#include <QtGlobal>

#include <optional>

// Where the times of an opened recording lie in a sound the editor made from it: the stretches
// of the new sound that still play the recording as it was (at its pace or only faster or
// slower), and the silences put in. Whatever else the new sound holds (a pasted sound, a
// stretch an effect changed) is in none of them: its words are not known.
class SoundTimeMap {
 public:
  // A stretch of the new sound, in milliseconds of it.
  struct Stretch {
    double atMs = 0;
    double lengthMs = 0;
    // Where the stretch starts in the recording; none for silence that was put in.
    std::optional<double> fromMs;
    // Milliseconds of the new sound per millisecond of the recording (0.8 after a speed of 1.25).
    double scale = 1;

    double endMs() const { return atMs + lengthMs; }
    // The recording's time at a time of the stretch; meaningless for silence.
    double recordingAt(double ms) const { return *fromMs + (ms - atMs) / scale; }
    bool operator==(const Stretch&) const = default;
  };

  // The recording itself, `lengthMs` long: all of it where it was.
  static SoundTimeMap whole(qint64 lengthMs);
  // A sound `lengthMs` long in which nothing of the recording is known to be.
  static SoundTimeMap unknown(qint64 lengthMs);

  // This map after one edit step ran over the sound it leads to (`inputMs` long) and gave a
  // sound `outputMs` long. A stretch the step took as it was, or only at another tempo, keeps
  // its place in the recording; one it ran through any other filter, and a pasted sound, do
  // not. Their lengths are what the output's length leaves; a step with two pieces of unknown
  // length (no tool makes one) keeps nothing.
  SoundTimeMap then(const SoundStep& step, qint64 inputMs, qint64 outputMs) const;
  // The whole sound played `factor` times as fast, its pitch unchanged.
  SoundTimeMap faster(double factor) const;

  const QList<Stretch>& stretches() const { return _stretches; }
  qint64 lengthMs() const { return _lengthMs; }

  // {"length": ms, "stretches": [{"at", "length", "from" (absent for silence), "scale"}]}.
  QJsonValue toJson() const;
  // None for anything toJson did not write.
  static std::optional<SoundTimeMap> fromJson(const QJsonValue& value);

  bool operator==(const SoundTimeMap&) const = default;

 private:
  // Appends the parts of `source`'s stretches within from … to (times of the sound `source`
  // leads to) as they land at `atMs`, played `tempo` times as fast.
  void _take(const SoundTimeMap& source, double fromMs, double toMs, double atMs, double tempo);
  // Joins neighbours that play on in the recording where the one before stops.
  void _join();

  QList<Stretch> _stretches;
  qint64 _lengthMs = 0;
};
