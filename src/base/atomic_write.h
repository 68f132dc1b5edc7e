#pragma once

#include <QByteArray>
#include <QString>

// Writes `bytes` to `path` so that a reader only ever finds the old file or the whole new one,
// and the new one is on the disk when the call returns: the bytes go to a temporary file
// beside `path`, which is synced to the disk and then renamed over `path`. The temporary file
// is `temporaryPath` when a format names it, else a new file named after `path` with a random
// part and ".part" (PartFiles). Either is made anew, never opened where it stood: whatever is
// at a named temporary's place (a crash's leftover, a planted link) is taken away first, and
// the write is never made through a link. It never stays behind. Throws FileError.
// Blocks on the disk, so callers on the window's thread run it on a worker; it may run on any
// thread.
void writeFileAtomically(const QString& path, const QByteArray& bytes, const QString& temporaryPath = {});
