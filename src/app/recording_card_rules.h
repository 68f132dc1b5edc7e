#pragma once

#include "app/recording_words.h"
#include "base/desktop_words.h"

#include <QColor>
#include <QList>
#include <QString>

// Which of a card's flows exist. A flow that is not there yet shows no button or menu row,
// never one that does nothing.
struct RecordingCardFlows {
  bool edit = false;  // the sound editor
  bool save = false;  // a copy saved elsewhere
  bool saveSmaller = false;  // a smaller copy saved elsewhere
  bool share = false;  // the recording to the share sheet
  bool shareWords = false;  // the transcript to the share sheet
  bool exportWords = false;  // the transcript saved as a file
  bool timed = false;  // the transcript has times to make subtitles of
};

// One row of a card's "More" menu.
struct RecordingMenuRow {
  QString value;  // "transcribe", "copy", "export-text", "export-srt", "export-vtt", "edit", "rename", "save",
                  // "smaller", "share", "delete"
  QString icon;
  QColor accent;  // invalid: the theme's primary colour
  QString label;
  bool enabled = true;
  bool destructive = false;

  bool operator==(const RecordingMenuRow&) const = default;
};

// The rules of a recording's card, apart from its widgets.
namespace RecordingCardRules {

inline const QString kSaveLabel = DesktopWords::kSaveCopy;
inline const QString kSmallerLabel = DesktopWords::kSaveSmallerCopy;

// The "More" menu's rows, in order, for the transcript state and the flows there are.
QList<RecordingMenuRow> menuRows(const RecordingWords& words, const RecordingCardFlows& flows);

// Words in the text: the pieces between runs of white space.
qsizetype wordCount(const QString& text);
// 1234567 → "1,234,567".
QString groupedNumber(qsizetype number);
// "Copied the whole transcription: 1,000 words" ("1 word" for one).
QString copiedMessage(const QString& text);

}  // namespace RecordingCardRules
