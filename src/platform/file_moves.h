#pragma once

#include <QString>

#include <atomic>

// Moving files without ever replacing one. Blocking: callers run these on a worker.
namespace FileMoves {

enum class Moved { done, nameTaken };

// Moves `source` to `target`, failing with nameTaken when anything is at `target`, however
// late it appeared. Across file systems the file is copied under a ".part" name beside the
// target (never listed as a recording), flushed to the disk, put in place and only then
// removed at its source, so it is in exactly one place whatever fails. Throws FileError;
// the source is then where it was and nothing is left at the target.
Moved moveWithoutReplacing(const QString& source, const QString& target);

// Copies `source` to a new file at `target` (nothing may be there), adding each piece's bytes
// to `copied` as it goes, so another thread can show progress. The copy is not flushed to the
// disk: its source stays. Throws FileError; nothing is left at the target then.
void copyToNew(const QString& source, const QString& target, std::atomic<qint64>& copied);

}  // namespace FileMoves
