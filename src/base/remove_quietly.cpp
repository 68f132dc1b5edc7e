/*
 * Deletes a file if it is present, and logs a failed removal under the given context instead of
 * reporting it to the caller.
 */
#include "base/remove_quietly.h"

#include "base/debug_log.h"

#include <QFile>

void removeQuietly(const QString& path, const QString& context) {
  QFile file(path);
  if (file.exists() && !file.remove()) debugLog(context, file.errorString());
}
