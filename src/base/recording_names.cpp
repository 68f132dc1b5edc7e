/*
 * Cleans a typed recording name, giving none when nothing usable or new is left.
 */
#include "base/recording_names.h"

#include <QRegularExpression>

namespace RecordingNames {

std::optional<QString> renameTo(const QString& typed, const QString& current) {
  static const QRegularExpression forbidden(QStringLiteral("[\\\\/:*?\"<>|]"));
  QString name = typed.trimmed();
  // Trimming comes before removal, so " a /" becomes "a " with its trailing space kept.
  name.remove(forbidden);
  if (name.isEmpty() || name == current) return std::nullopt;
  return name;
}

}  // namespace RecordingNames
