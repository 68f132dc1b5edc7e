#pragma once

#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <optional>

class QFileDialog;

// Opens dialog without blocking the window (the desktop's own dialog where there is one) and
// completes with the one file chosen, or none when it was cancelled or went away. The dialog
// is deleted once answered.
QCoro::Task<std::optional<QString>> chosenFile(QFileDialog* dialog);
// The same for a dialog that lets several files be chosen: all of them, or none.
QCoro::Task<QStringList> chosenFiles(QFileDialog* dialog);
