#pragma once

#include "base/value_holder.h"
#include "ui/theme/color_scheme.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <array>

class Preferences;

// Whether the program looks light or dark: like the desktop (the default), or always one of
// the two, for desktops that cannot say which they are. Kept under "kelvo_ui.theme".
class ThemeChoice {
public:
  enum Value { system, light, dark };
  static constexpr std::array<Value, 3> kAll{system, light, dark};
  static inline const QString kPreferenceKey = QStringLiteral("kelvo_ui.theme");

  // The stored name: "system", "light", "dark".
  static QString name(Value value);
  // What the Settings card calls it.
  static QString label(Value value);

  // The choice in effect; system until load() has read the stored one.
  static ValueHolder<Value>& current();
  // The brightness to show for a choice while the desktop is `desktop`.
  static Brightness brightnessFor(Value value, Brightness desktop);

  // Reads the stored choice; a missing or unknown name gives system, a failing store leaves
  // the choice as it was.
  static QCoro::Task<> load(Preferences& preferences);
  static QCoro::Task<> load();
  // Takes effect at once, then stores the name; a failure to store is only logged.
  static void set(Value value, Preferences& preferences);
  static void set(Value value);
};
