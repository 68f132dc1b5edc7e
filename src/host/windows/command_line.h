#pragma once

#include <string>
#include <vector>

// The process's command line split by the shell's rules, the program's path first; empty when
// it cannot be split.
std::vector<std::u16string> processCommandLine();
