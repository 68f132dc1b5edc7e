#pragma once

#include <QString>

#include <functional>

// Half-written files beside their target: "<target>.<8 hex digits>.part", a name nobody else
// uses, made anew for every write. A write that is killed leaves one behind; these helpers
// find those and no other file.
namespace PartFiles {

// A fresh name for a half-written `target`, beside it.
QString freshNameFor(const QString& target);
// Whether `fileName` is a fresh part name made for a target called `targetName`.
bool isPartOf(const QString& fileName, const QString& targetName);
// Whether `fileName` is a fresh part name made for any target.
bool isPart(const QString& fileName);

// Whether the file at `path` was left behind by an earlier run: a plain file (never a link)
// of this user's, last written before this program started, so no write of ours still runs.
bool isLeftBehind(const QString& path);

// Removes the files directly in `folder` (or also in its sub-folders, never through a link)
// whose names `matches` and that were left behind. Failures go to the debug log under
// "leftovers". Blocking. Returns how many were removed.
int removeLeftBehind(const QString& folder, const std::function<bool(const QString& fileName)>& matches,
                     bool withSubfolders = false);

}  // namespace PartFiles
