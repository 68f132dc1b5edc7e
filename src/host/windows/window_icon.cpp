#include "host/windows/window_icon.h"

#include "host/windows/resource_ids.h"

namespace {
void setIcon(HWND window, WPARAM kind, int widthMetric, int heightMetric) {
  // Shared icons belong to the system, which frees them; they are never destroyed here.
  const HANDLE icon = LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(KELVO_ICON_RESOURCE), IMAGE_ICON,
                                 GetSystemMetrics(widthMetric), GetSystemMetrics(heightMetric), LR_SHARED);
  if (icon != nullptr) SendMessageW(window, WM_SETICON, kind, reinterpret_cast<LPARAM>(icon));
}
}  // namespace

void applyExecutableIcon(HWND window) {
  setIcon(window, ICON_BIG, SM_CXICON, SM_CYICON);
  setIcon(window, ICON_SMALL, SM_CXSMICON, SM_CYSMICON);
}
