#pragma once

#include <QString>

// Moving files without ever replacing one. Blocking: callers run these on a worker.
namespace FileMoves {

enum class Moved { done, nameTaken };

// Moves `source` to `target`, failing with nameTaken when anything is at `target`, however
// late it appeared. Across file systems the file is copied under a ".part" name beside the
// target (never listed as a recording), flushed to the disk, put in place and only then
// removed at its source, so it is in exactly one place whatever fails. Throws FileError;
// the source is then where it was and nothing is left at the target.
Moved moveWithoutReplacing(const QString& source, const QString& target);

}  // namespace FileMoves
