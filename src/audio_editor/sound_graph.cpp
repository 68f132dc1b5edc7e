/*
 * Turns a list of pieces into one FFmpeg filter graph text. soundingPieces first drops stretches
 * too short to be heard. soundGraph then splits input 0 once per kept part, writes one statement
 * per piece that ends in a shared format and a label [p0], [p1] and so on, and joins all the
 * labels with concat into [out]. Both this graph and the time map call soundingPieces, so they see
 * the same pieces.
 */
#include "audio_editor/sound_graph.h"

#include "audio_editor/sound_effects.h"

#include <QStringList>

#include <algorithm>

namespace {

// Stretches of 5 ms or less, and those that start within 5 ms of the end, are rounding
// left-overs of the selection; they would only add clicks.
bool producesSound(const SoundPiece& piece, qint64 lengthMs) {
  if (const auto* part = std::get_if<PartOf>(&piece)) {
    // With a length of 10,000, a part from 9,996 is dropped; a part from 1,000 to 1,005 is
    // dropped, and one to 1,006 is kept.
    if (part->fromMs >= lengthMs - 5) return false;
    return !(part->toMs && *part->toMs <= part->fromMs + 5);
  }
  // Silence needs at least 1 ms; the other sound is always kept.
  if (const auto* silence = std::get_if<Silence>(&piece)) return silence->ms >= 1;
  return std::holds_alternative<OtherSound>(piece);
}

QString partStatement(const PartOf& part, const QString& input, const QString& format, const QString& label) {
  QString trim = input + QStringLiteral("atrim=start=") + SoundEffects::seconds(part.fromMs);
  if (part.toMs) trim += QStringLiteral(":end=") + SoundEffects::seconds(*part.toMs);
  // Trimming keeps the source timestamps; resetting them makes the part's own filters count from
  // 0.
  QStringList filters{trim, QStringLiteral("asetpts=PTS-STARTPTS")};  // fades count from 0
  if (part.filter && !part.filter->isEmpty()) filters << *part.filter;
  filters << format + label;
  return filters.join(QLatin1Char(','));
}

// A silent source at 44,100 Hz in the step's layout, cut to the piece's length.
QString silenceStatement(const Silence& silence, const QString& layout, const QString& format, const QString& label) {
  return QStringLiteral("anullsrc=r=44100:cl=") + layout + QStringLiteral(",atrim=duration=") +
         SoundEffects::seconds(silence.ms) + QLatin1Char(',') + format + label;
}

}  // namespace

SoundStep soundingPieces(const SoundStep& pieces, qint64 lengthMs) {
  SoundStep kept;
  std::copy_if(pieces.begin(), pieces.end(), std::back_inserter(kept),
               [lengthMs](const SoundPiece& piece) { return producesSound(piece, lengthMs); });
  // Keeps concat from getting zero inputs.
  if (kept.isEmpty()) kept.append(Silence{100});
  return kept;
}

QString soundGraph(const SoundStep& pieces, const QString& layout, qint64 lengthMs) {
  const SoundStep kept = soundingPieces(pieces, lengthMs);
  // Every piece ends in the same format, so stretches of any rate or layout can be joined.
  const QString format = QStringLiteral("aformat=sample_fmts=s16:sample_rates=44100:channel_layouts=") + layout;
  const auto parts = std::count_if(kept.begin(), kept.end(),
                                   [](const SoundPiece& piece) { return std::holds_alternative<PartOf>(piece); });
  QStringList statements;
  // An FFmpeg pad can feed only one filter, so input 0 is split into one copy per part; a single
  // part reads [0:a] directly.
  if (parts > 1) {
    QString split = QStringLiteral("[0:a]asplit=") + QString::number(parts);
    for (qsizetype k = 0; k < parts; ++k) split += QStringLiteral("[s%1]").arg(k);
    statements << split;
  }
  QString labels;
  qsizetype partIndex = 0;
  for (qsizetype i = 0; i < kept.size(); ++i) {
    // Labels are numbered over all pieces, but split outputs only over parts, so the two counters
    // differ once silence or the other sound comes in between.
    const QString label = QStringLiteral("[p%1]").arg(i);
    labels += label;
    const SoundPiece& piece = kept[i];
    if (const auto* part = std::get_if<PartOf>(&piece)) {
      const QString input = parts == 1 ? QStringLiteral("[0:a]") : QStringLiteral("[s%1]").arg(partIndex++);
      statements << partStatement(*part, input, format, label);
    } else if (const auto* silence = std::get_if<Silence>(&piece)) {
      statements << silenceStatement(*silence, layout, format, label);
    } else {
      // The second input is taken whole.
      statements << QStringLiteral("[1:a]") + format + label;
    }
  }
  // Example: remove(1000, 2000) gives [0:a]asplit=2[s0][s1]; [s0] trimmed to 0.000–1.000 into
  // [p0]; [s1] from 2.000 into [p1]; then [p0][p1]concat=n=2:v=0:a=1[out].
  statements << labels + QStringLiteral("concat=n=") + QString::number(kept.size()) + QStringLiteral(":v=0:a=1[out]");
  return statements.join(QLatin1Char(';'));
}
