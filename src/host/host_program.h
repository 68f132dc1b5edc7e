#pragma once

#include <QByteArray>
#include <QList>

#include <functional>

class QApplication;
class QWidget;

// The program's life: make the root, put it in the main window, show the window once its
// first frame is drawn, run until the window is closed. Returns the exit code: 0 after a
// normal close, 1 when the window cannot be made.
int runHostProgram(QApplication& application, const std::function<QWidget*()>& makeRoot);

// Command-line arguments as UTF-8, without the program's own path.
QList<QByteArray> utf8Arguments();
