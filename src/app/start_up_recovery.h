#pragma once

#include <qcoro/qcorotask.h>

class Navigator;
class RecordingsLibrary;

// Puts takes that a crash, a kill or a power cut cut short into the library, and whole takes
// that waited for their folder, and says so in the notification bar over the navigator's
// screens. Takes another running copy of the program is writing are left alone.
QCoro::Task<> recoverCutShortTakes(Navigator* navigator, RecordingsLibrary& library);
