#pragma once

#include "host/windows/win32.h"

#include <optional>

// Whether the user picked light apps in Windows settings; none on systems without the choice.
std::optional<bool> appsUseLightTheme();

// Draws the window's title bar dark when the user picked dark apps, light otherwise. Without
// the setting the title bar keeps the system's default.
void applyTitleBarTheme(HWND window);

// True for the messages after which the title bar must follow the setting again: the DWM's
// colour change and the settings broadcast for the app mode.
bool changesTitleBarTheme(const MSG& message);
