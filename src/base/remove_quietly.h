#pragma once

#include <QString>

// Removes a file when it is there. A failure is written to the debug log under `context`
// and goes no further: for clean-ups that must never stop the work they follow.
void removeQuietly(const QString& path, const QString& context);
