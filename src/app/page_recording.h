#pragma once

#include <qcoro/qcorotask.h>

class QWidget;
class RecordingsLibrary;

// The home screen's record action: opens the recording under way, or begins a new one and,
// once it is stopped, keeps the take in the library as "Recording <date and time>" while the
// saving notice shows, and says "Recorded: <name>" on the screen of context while it lasts.
// A take the folder refuses waits whole in the staging folder, which is said; it is kept with
// the next take that the folder takes, or at the next start.
QCoro::Task<> recordIntoLibrary(QWidget* context, RecordingsLibrary& library);
