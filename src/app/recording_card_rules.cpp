/*
 * Derives a card's "More" menu and its copy message from plain data, with no widgets. menuRows
 * turns the transcript state and the flows on offer into an ordered list of rows, and
 * copiedMessage counts the words and groups the digits with commas.
 */
#include "app/recording_card_rules.h"

#include "ui/theme/kelvo_tint.h"

#include <QRegularExpression>

namespace RecordingCardRules {

QList<RecordingMenuRow> menuRows(const RecordingWords& words, const RecordingCardFlows& flows) {
  QList<RecordingMenuRow> rows;
  // The label says "again" once a text exists, even an empty one. The row is disabled while a
  // transcription is queued.
  const QString transcribe = words.text ? QStringLiteral("Transcribe again") : QStringLiteral("Transcribe");
  rows.append(
      {QStringLiteral("transcribe"), QStringLiteral("subtitles"), KelvoColors::kTeal, transcribe, !words.queued});
  // Copy and export need text that is not blank; a transcript of white space only gets neither.
  if (words.text && !words.text->trimmed().isEmpty())
    rows.append({QStringLiteral("copy"), QStringLiteral("copy_all"), QColor(), QStringLiteral("Copy all the text")});
  if (words.text && !words.text->trimmed().isEmpty() && flows.exportWords) {
    rows.append(
        {QStringLiteral("export-text"), QStringLiteral("text_snippet"), QColor(), QStringLiteral("Export as text")});
    // Without times, the subtitle rows give way to a second row valued "transcribe", which is also
    // disabled while queued.
    if (flows.timed) {
      rows.append({QStringLiteral("export-srt"), QStringLiteral("closed_caption"), QColor(),
                   QStringLiteral("Export as subtitles (SRT)")});
      rows.append({QStringLiteral("export-vtt"), QStringLiteral("closed_caption"), QColor(),
                   QStringLiteral("Export as subtitles (WebVTT)")});
    } else {
      // Written before times were kept: a new run brings them.
      rows.append({QStringLiteral("transcribe"), QStringLiteral("history"), KelvoColors::kTeal,
                   QStringLiteral("Transcribe again to get times"), !words.queued});
    }
  }
  if (flows.edit)
    rows.append({QStringLiteral("edit"), QStringLiteral("edit"), KelvoColors::kBlue, QStringLiteral("Edit")});
  rows.append(
      {QStringLiteral("rename"), QStringLiteral("drive_file_rename_outline"), QColor(), QStringLiteral("Rename")});
  if (flows.save) rows.append({QStringLiteral("save"), QStringLiteral("save"), KelvoColors::kGreen, kSaveLabel});
  if (flows.saveSmaller)
    rows.append({QStringLiteral("smaller"), QStringLiteral("compress"), KelvoColors::kGreen, kSmallerLabel});
  if (flows.share)
    rows.append({QStringLiteral("share"), QStringLiteral("share"), KelvoColors::kBlue, QStringLiteral("Share")});
  // Delete always comes last, enabled and marked destructive.
  rows.append({QStringLiteral("delete"), QStringLiteral("delete"), QColor(), QStringLiteral("Delete"), true, true});
  return rows;
}

qsizetype wordCount(const QString& text) {
  static const QRegularExpression space(QStringLiteral("\\s+"));
  const QString trimmed = text.trimmed();
  // Empty or blank text counts 0. Otherwise the ends are trimmed first, so "  a  b " counts 2.
  return trimmed.isEmpty() ? 0 : trimmed.split(space).size();
}

QString groupedNumber(qsizetype number) {
  QString digits = QString::number(number);
  // Commas go in from the right every three digits: 1234567 has 7 digits, so insertions land at 4
  // and then 1.
  for (qsizetype at = digits.size() - 3; at > 0; at -= 3) digits.insert(at, QLatin1Char(','));
  return digits;
}

QString copiedMessage(const QString& text) {
  const qsizetype count = wordCount(text);
  return QStringLiteral("Copied the whole transcription: ") + groupedNumber(count) +
         (count == 1 ? QStringLiteral(" word") : QStringLiteral(" words"));
}

}  // namespace RecordingCardRules
