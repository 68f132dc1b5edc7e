/*
 * Reads the user's light or dark app setting from the registry, asks the DWM to draw a window's
 * title bar to match, and recognises the messages after which it must be applied again.
 */
#include "host/windows/title_bar_theme.h"

#include <dwmapi.h>

#include <string_view>

namespace {
constexpr wchar_t kPersonalizeKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
constexpr wchar_t kLightAppsValue[] = L"AppsUseLightTheme";
// DWMWA_USE_IMMERSIVE_DARK_MODE; older SDK headers do not name it.
constexpr DWORD kImmersiveDarkModeAttribute = 20;
constexpr UINT kColorizationColorChanged = 0x0320;  // WM_DWMCOLORIZATIONCOLORCHANGED
}  // namespace

std::optional<bool> appsUseLightTheme() {
  DWORD value = 0;
  DWORD size = sizeof value;
  const LSTATUS status =
      RegGetValueW(HKEY_CURRENT_USER, kPersonalizeKey, kLightAppsValue, RRF_RT_REG_DWORD, nullptr, &value, &size);
  if (status != ERROR_SUCCESS) return std::nullopt;
  return value != 0;
}

void applyTitleBarTheme(HWND window) {
  const std::optional<bool> light = appsUseLightTheme();
  if (!light) return;
  // The attribute asks for dark, so it is the inverse of the setting: light true gives FALSE.
  const BOOL dark = *light ? FALSE : TRUE;
  DwmSetWindowAttribute(window, kImmersiveDarkModeAttribute, &dark, sizeof dark);
}

bool changesTitleBarTheme(const MSG& message) {
  if (message.message == kColorizationColorChanged) return true;
  // For WM_SETTINGCHANGE lParam points to the name of the changed setting, or is zero when none is
  // named; only the app mode's name counts.
  if (message.message != WM_SETTINGCHANGE || message.lParam == 0) return false;
  return std::wstring_view(reinterpret_cast<const wchar_t*>(message.lParam)) == L"ImmersiveColorSet";
}
