#pragma once

#include <QByteArray>
#include <QList>

class QWidget;

// The application's entry: sets the program up, starts the loads the first screens need
// without waiting for them, and returns the root ready to be shown. Arguments arrive as
// UTF-8 and are not used.
QWidget* startApplication(const QList<QByteArray>& arguments);
