#pragma once

#include "base/debug_log.h"
#include "platform/preferences.h"

#include <QString>

#include <exception>

// A choice among a few named values kept in the preferences by its name (the text size, the
// theme). `Choice` gives `Value`, `kAll`, `name(Value)`, `kPreferenceKey` and `current()`.
// Failures only reach the debug log: the choice then stays as it is.
namespace StoredChoice {

// Sets `current()` to the stored value, or to `fallback` when none (or an unknown one) is stored.
template <typename Choice>
void read(Preferences& preferences, typename Choice::Value fallback, const QString& logContext) {
  try {
    const std::optional<QString> stored = preferences.stringValue(Choice::kPreferenceKey);
    typename Choice::Value chosen = fallback;
    for (typename Choice::Value value : Choice::kAll) {
      if (stored && *stored == Choice::name(value)) chosen = value;
    }
    Choice::current().set(chosen);
  } catch (const std::exception& error) {
    debugLog(logContext, error);
  }
}

// Sets `current()` to `value` and stores it.
template <typename Choice>
void write(Preferences& preferences, typename Choice::Value value, const QString& logContext) {
  Choice::current().set(value);
  try {
    preferences.setString(Choice::kPreferenceKey, Choice::name(value));
  } catch (const std::exception& error) {
    debugLog(logContext, error);
  }
}

}  // namespace StoredChoice
