/*
 * Tracks which stretches of an edited sound still play the opened recording, one step at a time.
 * then rebuilds the map after a step: it works out each piece's output length, lays the pieces end
 * to end, copies this map's stretches within each untouched or tempo-only part through _take, adds
 * the silences, clips everything to the output's length and merges continuous stretches with
 * _join. faster rescales a whole map, and toJson and fromJson store it.
 */
#include "audio_editor/sound_time_map.h"

#include "audio_editor/sound_graph.h"
#include "ffmpeg/tempo_filters.h"

#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>
#include <cmath>

namespace {
// Ends closer than this are the same point: piece bounds are whole milliseconds.
constexpr double kSamePointMs = 0.5;

// The tempo a stretch plays at: 1 without a filter, the atempo chain's factor, none for a
// filter that may change more than the pace.
std::optional<double> tempoOf(const PartOf& part) {
  // A part with no filter plays at its own pace.
  if (!part.filter || part.filter->isEmpty()) return 1.0;
  // A filter that factorOf does not read as a tempo gives none, and the stretch is left out of the
  // map.
  return TempoFilters::factorOf(*part.filter);
}

// How long a piece lasts in the output, when its step says.
std::optional<double> outputLengthOf(const SoundPiece& piece, qint64 inputMs) {
  if (const auto* part = std::get_if<PartOf>(&piece)) {
    const std::optional<double> tempo = tempoOf(*part);
    if (!tempo) return std::nullopt;
    // The end is clipped to the input's length, and a missing end means the input's end; at tempo
    // 2, a part from 1,000 to 5,000 lasts 2,000 ms.
    const qint64 to = std::min(part->toMs.value_or(inputMs), inputMs);
    return double(std::max<qint64>(to - part->fromMs, 0)) / *tempo;
  }
  if (const auto* silence = std::get_if<Silence>(&piece)) return double(silence->ms);
  return std::nullopt;  // the other sound
}
}  // namespace

SoundTimeMap SoundTimeMap::whole(qint64 lengthMs) {
  SoundTimeMap map = unknown(lengthMs);
  // A length of 0 has no stretches.
  if (lengthMs > 0) map._stretches.append(Stretch{0, double(lengthMs), 0.0, 1});
  return map;
}

SoundTimeMap SoundTimeMap::unknown(qint64 lengthMs) {
  SoundTimeMap map;
  // A negative length is stored as 0.
  map._lengthMs = std::max<qint64>(lengthMs, 0);
  return map;
}

SoundTimeMap SoundTimeMap::then(const SoundStep& step, qint64 inputMs, qint64 outputMs) const {
  // The same pieces the graph ran, so the positions below match the output.
  const SoundStep pieces = soundingPieces(step, inputMs);
  QList<std::optional<double>> lengths;
  double known = 0;
  for (const SoundPiece& piece : pieces) {
    lengths.append(outputLengthOf(piece, inputMs));
    known += lengths.last().value_or(0.0);
  }
  // A single unknown piece takes what the output's length leaves, but that rest cannot be shared
  // out between two, so the whole map becomes unknown.
  if (std::count(lengths.begin(), lengths.end(), std::nullopt) > 1) return unknown(outputMs);
  // Example: a paste with 1,000 ms before and 3,000 ms after, and an output of 7,500 ms, leaves
  // 3,500 ms for the pasted sound. Clamped at 0 where rounding makes the known lengths pass the
  // output's length.
  const double rest = std::max(double(outputMs) - known, 0.0);

  SoundTimeMap next = unknown(outputMs);
  double at = 0;
  for (qsizetype i = 0; i < pieces.size(); ++i) {
    // at moves on even for pieces whose content is not kept, so the later pieces land where they
    // really play.
    const double length = lengths.at(i).value_or(rest);
    if (const auto* part = std::get_if<PartOf>(&pieces.at(i))) {
      // The part's end is clipped to the input as in outputLengthOf, so the stretches taken match
      // the length counted for it.
      if (const std::optional<double> tempo = tempoOf(*part))
        next._take(*this, double(part->fromMs), double(std::min(part->toMs.value_or(inputMs), inputMs)), at, *tempo);
    } else if (std::holds_alternative<Silence>(pieces.at(i)) && length > 0) {
      next._stretches.append(Stretch{at, length, std::nullopt, 1});
    }
    at += length;
  }
  // The output's samples are rounded: nothing lies past its end.
  next._stretches.removeIf([outputMs](const Stretch& stretch) { return stretch.atMs >= double(outputMs); });
  for (Stretch& stretch : next._stretches) stretch.lengthMs = std::min(stretch.lengthMs, double(outputMs) - stretch.atMs);
  // Pieces laid end to end can continue one another in the recording; joining them keeps the list
  // short.
  next._join();
  return next;
}

void SoundTimeMap::_take(const SoundTimeMap& source, double fromMs, double toMs, double atMs, double tempo) {
  for (const Stretch& stretch : source._stretches) {
    // Only the overlap of each source stretch with from … to is taken.
    const double start = std::max(stretch.atMs, fromMs), end = std::min(stretch.endMs(), toMs);
    if (end - start <= 0) continue;
    // Example: a source stretch from 1,000 to 3,000 taken from 2,000 at tempo 2 with atMs 500
    // lands at 500, lasts 500 ms and halves its scale.
    Stretch taken{atMs + (start - fromMs) / tempo, (end - start) / tempo, std::nullopt, stretch.scale / tempo};
    // Silence keeps no recording time; any other stretch starts where the recording is at the
    // clipped start.
    if (stretch.fromMs) taken.fromMs = stretch.recordingAt(start);
    _stretches.append(taken);
  }
}

void SoundTimeMap::_join() {
  QList<Stretch> joined;
  for (const Stretch& stretch : std::as_const(_stretches)) {
    if (!joined.isEmpty()) {
      Stretch& last = joined.last();
      // Ends closer than half a millisecond count as touching, absorbing rounding.
      const bool touching = std::abs(last.endMs() - stretch.atMs) < kSamePointMs;
      const bool bothSilent = !last.fromMs && !stretch.fromMs;
      // Playing on needs the same scale and the recording to continue where the last stretch
      // stopped.
      const bool playsOn = last.fromMs && stretch.fromMs && std::abs(last.scale - stretch.scale) < 1e-9 &&
                           std::abs(last.recordingAt(last.endMs()) - *stretch.fromMs) < kSamePointMs;
      if (touching && (bothSilent || playsOn)) {
        // The last stretch grows to cover this one, and any sub-millisecond gap goes with it.
        last.lengthMs = stretch.endMs() - last.atMs;
        continue;
      }
    }
    joined.append(stretch);
  }
  _stretches = joined;
}

SoundTimeMap SoundTimeMap::faster(double factor) const {
  // Positions and scales shrink by the factor, while recording times stay. The length is rounded
  // half away from zero: 10,001 ms at 2 gives 5,001.
  SoundTimeMap map = unknown(std::llround(double(_lengthMs) / factor));
  for (Stretch stretch : _stretches) {
    stretch.atMs /= factor;
    stretch.lengthMs /= factor;
    stretch.scale /= factor;
    map._stretches.append(stretch);
  }
  return map;
}

QJsonValue SoundTimeMap::toJson() const {
  QJsonArray stretches;
  for (const Stretch& stretch : _stretches) {
    QJsonObject each{{QStringLiteral("at"), stretch.atMs},
                     {QStringLiteral("length"), stretch.lengthMs},
                     {QStringLiteral("scale"), stretch.scale}};
    // from is written only for stretches of the recording, so its absence marks silence.
    if (stretch.fromMs) each.insert(QStringLiteral("from"), *stretch.fromMs);
    stretches.append(each);
  }
  return QJsonObject{{QStringLiteral("length"), double(_lengthMs)}, {QStringLiteral("stretches"), stretches}};
}

std::optional<SoundTimeMap> SoundTimeMap::fromJson(const QJsonValue& value) {
  const QJsonObject object = value.toObject();
  const QJsonValue length = object.value(QStringLiteral("length"));
  const QJsonValue stretches = object.value(QStringLiteral("stretches"));
  // The length must be a number of 0 or more, and stretches must be an array.
  if (!length.isDouble() || length.toDouble() < 0 || !stretches.isArray()) return std::nullopt;
  SoundTimeMap map = unknown(std::llround(length.toDouble()));
  for (const QJsonValue& item : stretches.toArray()) {
    const QJsonObject each = item.toObject();
    const QJsonValue at = each.value(QStringLiteral("at")), span = each.value(QStringLiteral("length")),
                     scale = each.value(QStringLiteral("scale")), from = each.value(QStringLiteral("from"));
    // The scale must be positive because recordingAt divides by it.
    if (!at.isDouble() || !span.isDouble() || !scale.isDouble() || scale.toDouble() <= 0) return std::nullopt;
    // A missing from means silence, but a from of any other type rejects the whole map.
    if (!from.isUndefined() && !from.isDouble()) return std::nullopt;
    Stretch stretch{at.toDouble(), span.toDouble(), std::nullopt, scale.toDouble()};
    if (from.isDouble()) stretch.fromMs = from.toDouble();
    map._stretches.append(stretch);
  }
  return map;
}
