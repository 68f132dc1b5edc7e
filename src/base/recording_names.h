#pragma once

#include <QString>

#include <optional>

// What a name typed for a recording becomes, the same on every screen that renames one.
namespace RecordingNames {

// The name a typed answer renames to: trimmed, without the characters a file name may not
// hold (\ / : * ? " < > |). None when that leaves nothing or the current name.
std::optional<QString> renameTo(const QString& typed, const QString& current);

}  // namespace RecordingNames
