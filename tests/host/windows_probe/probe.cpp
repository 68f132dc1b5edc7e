// Starts the way the program does (console, COM, arguments), then opens one window with the
// program's icon and a title bar that follows the light or dark app mode until it is closed.
#include "host/entry_arguments.h"
#include "host/windows/com_apartment.h"
#include "host/windows/command_line.h"
#include "host/windows/console.h"
#include "host/windows/title_bar_theme.h"
#include "host/windows/window_icon.h"

#include <cstdio>

namespace {
LRESULT CALLBACK probeProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (changesTitleBarTheme(MSG{window, message, wparam, lparam, 0, {}})) applyTitleBarTheme(window);
  if (message == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}
}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
  attachConsole();
  const ComApartment com;
  for (const std::string& argument : entryArguments(processCommandLine()))
    std::printf("argument: %s\n", argument.c_str());

  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = probeProcedure;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
  windowClass.lpszClassName = L"KELVO_WINDOWS_PROBE";
  if (RegisterClassW(&windowClass) == 0) return 1;
  HWND window = CreateWindowExW(0, windowClass.lpszClassName, L"Kelvo Suite Sound Recorder", WS_OVERLAPPEDWINDOW,
                                CW_USEDEFAULT, CW_USEDEFAULT, 640, 360, nullptr, nullptr, instance, nullptr);
  if (window == nullptr) return 1;
  applyTitleBarTheme(window);
  applyExecutableIcon(window);
  ShowWindow(window, show);

  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return com.joined() ? 0 : 1;
}
