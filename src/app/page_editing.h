#pragma once

#include "audio_editor/audio_edit_page.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QWidget;
class RecordingsLibrary;

// The editor as the recordings page opens it: editAudioRecording, or a stand-in in tests.
using OpenAudioEditor = std::function<QCoro::Task<std::optional<EditedSound>>(
    QWidget* context, QString path, AudioEditPage::OnNewSound onNewSound, QString name,
    AudioEditPage::OnRename onRename)>;

// The recordings page's "Edit": opens the editor on a recording and keeps what it hands over
// in the library. New sounds become "<name> (part 2)", "(part 3)" and so on for this visit; a
// rename in the editor renames the recording, which later names follow; a changed result is
// kept as "<name> (edited)" beside the original, and "Saved as <name>" is said on context; its
// transcript follows the original's through the edits.
QCoro::Task<> editRecordingInLibrary(QWidget* context, RecordingsLibrary& library, QString path,
                                     OpenAudioEditor openEditor = {});
