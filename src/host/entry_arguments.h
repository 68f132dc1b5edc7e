#pragma once

// Plain C++ without Qt, so the cross build of the Windows pieces (tests/host/windows_probe) takes
// it as it is.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The most UTF-16 code units of one argument that reach the application; the rest is cut off.
inline constexpr std::size_t kMaxArgumentUnits = 32767;

// One argument in UTF-8. At most kMaxArgumentUnits code units of it are read; an unpaired
// surrogate among them makes the whole argument empty rather than half decoded.
std::string argumentToUtf8(std::u16string_view argument);

// The application's arguments from the split command line: the first entry, the program's own
// path, is dropped and the rest are converted one by one.
std::vector<std::string> entryArguments(std::span<const std::u16string> commandLine);
