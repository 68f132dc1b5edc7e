#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

class QWidget;
class RecordingsLibrary;

// What the second question says where the desktop has no trash for the recording.
inline const QString kGoneForGood = QStringLiteral("It is gone from this app for good.");

// The home screen's delete, after the user said yes: the recording and its transcript go to
// the desktop's trash, and "Moved to the trash: <name>" offers "Undo" for as long as it shows;
// once it goes, what the editor kept about the recording goes too. Where the trash will not
// take it, the user is asked again, as for a delete for good, and only then is it deleted.
QCoro::Task<> deleteFromLibrary(QWidget* context, RecordingsLibrary& library, QString path);
