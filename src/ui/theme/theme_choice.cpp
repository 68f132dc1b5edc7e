/*
 * Maps each ThemeChoice value to its stored name and its card label through one table, keeps the
 * choice in effect in one shared holder, and turns a choice into a brightness. Loading and saving
 * go through StoredChoice against a given Preferences, and each has an overload that uses the
 * shared instance.
 */
#include "ui/theme/theme_choice.h"

#include "platform/preferences.h"
#include "ui/theme/stored_choice.h"

namespace {
struct Row {
  const char* name;
  const char* label;
};
// The enum's value indexes this table, so the rows must stay in the order system, light, dark.
constexpr std::array<Row, 3> kRows{{
    {"system", "Like the system"},
    {"light", "Light"},
    {"dark", "Dark"},
}};
}  // namespace

QString ThemeChoice::name(Value value) { return QString::fromLatin1(kRows[size_t(value)].name); }
QString ThemeChoice::label(Value value) { return QString::fromLatin1(kRows[size_t(value)].label); }

ValueHolder<ThemeChoice::Value>& ThemeChoice::current() {
  // A function-local static, so every caller shares one holder; it starts at system.
  static auto* holder = new ValueHolder<Value>(system);
  return *holder;
}

Brightness ThemeChoice::brightnessFor(Value value, Brightness desktop) {
  switch (value) {
    case light:
      return Brightness::light;
    case dark:
      return Brightness::dark;
    case system:
      // system falls through to the desktop's brightness, and so does any value outside the enum.
      break;
  }
  return desktop;
}

QCoro::Task<> ThemeChoice::load(Preferences& preferences) {
  // Nothing here is awaited: the read runs before the task first returns.
  StoredChoice::read<ThemeChoice>(preferences, system, QStringLiteral("theme not read"));
  co_return;
}

QCoro::Task<> ThemeChoice::load() { return load(Preferences::instance()); }

void ThemeChoice::set(Value value, Preferences& preferences) {
  StoredChoice::write<ThemeChoice>(preferences, value, QStringLiteral("theme not saved"));
}

void ThemeChoice::set(Value value) { set(value, Preferences::instance()); }
