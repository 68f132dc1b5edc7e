#include "host/windows/console.h"

#include "host/windows/win32.h"

#include <io.h>
#include <cstdio>
#include <iostream>

namespace {
// A stream already led into a file or a pipe by whoever started the program stays there.
bool isRedirected(DWORD stream) {
  const HANDLE handle = GetStdHandle(stream);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return false;
  const DWORD type = GetFileType(handle);
  return type == FILE_TYPE_DISK || type == FILE_TYPE_PIPE;
}

void reopenOnConsole(bool output, bool error) {
  FILE* reopened = nullptr;
  if (output && freopen_s(&reopened, "CONOUT$", "w", stdout) != 0) _dup2(_fileno(stdout), 1);
  if (error && freopen_s(&reopened, "CONOUT$", "w", stderr) != 0) _dup2(_fileno(stdout), 2);
  // The C++ streams buffer on their own; this puts them back in step with the reopened C ones.
  std::ios::sync_with_stdio();
}
}  // namespace

void attachConsole() {
  const bool outputRedirected = isRedirected(STD_OUTPUT_HANDLE);
  const bool errorRedirected = isRedirected(STD_ERROR_HANDLE);
  if (AttachConsole(ATTACH_PARENT_PROCESS)) {
    // A program built for the window subsystem gets no standard streams from the console it
    // attaches to; without this its output would go nowhere.
    reopenOnConsole(!outputRedirected, !errorRedirected);
    return;
  }
  if (!IsDebuggerPresent() || !AllocConsole()) return;
  reopenOnConsole(true, true);
}
