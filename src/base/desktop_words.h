#pragma once

#include <QString>

// The words that tell a user what to do with the computer in front of them: the mouse, the
// keyboard, a copy saved in a folder of the user's choice. They are
// kept together so that none of them slips back into speaking of a phone or of tapping;
// the stored keys and file names these flows use stay as they were.
namespace DesktopWords {

// Saving a recording elsewhere: the card's menu rows, the save dialog's title, the setting.
inline const QString kSaveCopy = QStringLiteral("Save a copy…");
inline const QString kSaveSmallerCopy = QStringLiteral("Save a smaller copy…");
inline const QString kSaveCopyTitle = QStringLiteral("Save a copy");
inline const QString kSaveQualityTitle = QStringLiteral("Saved copies' quality");
inline const QString kSaveQualityAbout = QStringLiteral(
    "How \"Save a copy…\" saves a sound. A lower quality makes a smaller file. The one in the app stays as "
    "recorded.");
// Sharing a recording that was never saved.
inline const QString kSaveBeforeShareTitle = QStringLiteral("Save a copy first?");
inline const QString kSaveBeforeShareWords = QStringLiteral(
    "Before we share, would you like to save a copy in a folder you choose, to make it easier to share from "
    "other apps?");
// Under the smaller copy's choices; the size is the recording's own.
inline QString smallerCopyNote(const QString& size) {
  return QStringLiteral("It is ") + size +
         QStringLiteral(" now. Only the saved copy is made smaller; the one in the app stays as it is.");
}

// The home list with nothing in it.
inline const QString kNothingRecorded =
    QStringLiteral("Nothing recorded yet. Click the microphone, or press Ctrl+R, to record.");
// The hints overlay's way out.
inline const QString kCloseHints = QStringLiteral("Click anywhere to close hints");
// The strip shown above every screen while a recording runs elsewhere.
inline const QString kReturnToRecording = QStringLiteral("Click to return");
// The recording screen's keep-recording choice.
inline const QString kKeepRecordingWhenAway =
    QStringLiteral("Keep recording when you leave this screen or lock the screen.");

// The sound editor.
inline const QString kOutputWhilePlaying =
    QStringLiteral("Heard while it plays; put on the whole sound when you click Done.");
inline const QString kSplitWhere = QStringLiteral("Put the play line where it should split: click there.");

}  // namespace DesktopWords
