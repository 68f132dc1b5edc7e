#pragma once

#include <qcoro/qcorotask.h>

class EditorFiles;
class Navigator;
class RecordingsLibrary;

// Puts takes that a crash, a kill or a power cut cut short into the library, and whole takes
// that waited for their folder, and says so in the notification bar over the navigator's
// screens. Takes another running copy of the program is writing are left alone. It waits for
// the media layer, and says when that could not be loaded, leaving the cut-short takes for a
// later start.
QCoro::Task<> recoverCutShortTakes(Navigator* navigator, RecordingsLibrary& library);

// Removes the editor's drafts and work folders of recordings that are no longer in the
// library's folder (deleted or renamed outside the program, trashed in an earlier run).
// Nothing is removed when the folder cannot be read.
QCoro::Task<> removeEditorOrphans(RecordingsLibrary& library, EditorFiles& files);
