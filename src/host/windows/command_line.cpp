/*
 * Splits the process's command line by the shell's rules and copies each argument into an owned
 * UTF-16 string before the shell's array is freed.
 */
#include "host/windows/command_line.h"

#include "host/windows/win32.h"

#include <shellapi.h>

static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows wide strings are UTF-16");

std::vector<std::u16string> processCommandLine() {
  int count = 0;
  LPWSTR* split = CommandLineToArgvW(GetCommandLineW(), &count);
  if (split == nullptr) return {};
  std::vector<std::u16string> arguments;
  arguments.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    // Read only up to the terminating zero: Windows strings end there.
    const std::wstring_view argument(split[i]);
    // The cast rests on the static_assert above: both character types are two bytes wide, so the
    // code units are copied as they are.
    arguments.emplace_back(reinterpret_cast<const char16_t*>(argument.data()), argument.size());
  }
  LocalFree(split);
  return arguments;
}
