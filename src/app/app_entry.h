#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class QWidget;

// The application's entry: sets the program up, starts the loads the first screens need
// without waiting for them, and returns the root ready to be shown. Arguments arrive as
// UTF-8; the files among them (as the file manager opens them) are added to the recordings.
QWidget* startApplication(const QList<QByteArray>& arguments);

// The files named by the arguments, as absolute paths: plain paths (relative ones taken from
// `workingFolder`) and "file:" addresses; options (starting with "-") and empty arguments are
// left out.
QStringList filesToOpen(const QList<QByteArray>& arguments, const QString& workingFolder);
