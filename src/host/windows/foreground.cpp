/*
 * Lets any process take the foreground, so the running copy may raise its window.
 */
#include "host/windows/foreground.h"

#include "host/windows/win32.h"

void allowForegroundHandOver() { AllowSetForegroundWindow(ASFW_ANY); }
