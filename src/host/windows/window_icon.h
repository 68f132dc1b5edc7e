#pragma once

#include "host/windows/win32.h"

// Puts the executable's own icon (resource 101) on the window's title bar and task bar button.
void applyExecutableIcon(HWND window);
