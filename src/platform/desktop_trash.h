#pragma once

#include "platform/file_moves.h"

#include <QString>

#include <optional>

// The desktop's trash (the freedesktop.org trash on Linux, the Recycle Bin on Windows), so a
// recording deleted by a slip can be had back. Blocking: callers run these on a worker.
namespace DesktopTrash {

// Moves the file into the trash and returns where it lies there; none when the desktop has
// no trash that takes it (nothing was moved then).
std::optional<QString> moveToTrash(const QString& path);

// Takes a file out of the trash to `target`, never replacing a file there, and drops the
// trash's own record of it so that the trash no longer lists it. Throws FileError.
FileMoves::Moved restore(const QString& inTrash, const QString& target);

}  // namespace DesktopTrash
