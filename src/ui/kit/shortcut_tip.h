#pragma once

#include <QKeySequence>
#include <QString>

// A tooltip that names the key doing the same as the control, as desktop programs show it:
// "Record (Ctrl+R)". The control's accessible name stays the bare label; assistive tools
// announce shortcuts their own way.
inline QString withShortcut(const QString& tip, const QKeySequence& keys) {
  if (keys.isEmpty()) return tip;
  return tip + QStringLiteral(" (") + keys.toString(QKeySequence::NativeText) + QLatin1Char(')');
}
