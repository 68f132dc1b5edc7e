#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

class HostWindow;
class QApplication;
class QWidget;

// The name of the program's desktop entry and of its icon, without ".desktop".
inline const QString kDesktopEntryName = QStringLiteral("com.kelvo.SoundRecorder");

// The program's life: make the root, put it in the main window, show the window once its
// first frame is drawn, run until the window is closed. Returns the exit code: 0 after a
// normal close, 1 when the window cannot be made. `windowMade` sees the window before it is
// shown.
int runHostProgram(QApplication& application, const std::function<QWidget*()>& makeRoot,
                   const std::function<void(HostWindow&)>& windowMade = {});

// Command-line arguments as UTF-8, without the program's own path. On Windows they are read from
// the process's wide command line, so no character is lost to the local code page.
QList<QByteArray> utf8Arguments();
