#pragma once

#include "base/value_holder.h"

#include <QFont>
#include <QString>

#include <qcoro/qcorotask.h>

#include <array>

class Preferences;

// The user's text size: a factor on top of the system's own text scale, kept under
// "kelvo_ui.text_size" and applied to the whole program at once.
class TextSize {
public:
  enum Value { standard, large, larger, largest };
  static constexpr std::array<Value, 4> kAll{standard, large, larger, largest};
  static inline const QString kPreferenceKey = QStringLiteral("kelvo_ui.text_size");

  static QString name(Value value);
  static QString label(Value value);
  static QString description(Value value);
  static double factor(Value value);

  // The chosen size; standard until load() has read the stored one.
  static ValueHolder<Value>& current();
  // The system's text scale (1.0 until read from the desktop); notifies on change.
  static ValueHolder<double>& systemScale();
  // The desktop's text scale that its default font tells: the font's size against the size
  // it has at the desktop's standard text size (9 pt, as Windows and Qt's own default have it;
  // 13 pt on macOS). Kept between 0.5 and 4.
  static double systemScaleOf(const QFont& platformFont);
  // Sets the system's text scale from the desktop's default font (by default the platform's
  // own, which the program's fonts never change).
  static void readSystemScale(const QFont& platformFont);
  static void readSystemScale();
  // Reads it now and again whenever the desktop's settings change.
  static void followSystem();
  // The scale every text is drawn at: system scale times the chosen factor.
  static double scale();

  // Reads the stored size; a missing or unknown name gives standard, a failing store
  // leaves the value as it was.
  static QCoro::Task<> load(Preferences& preferences);
  static QCoro::Task<> load();
  // Takes effect at once, then stores the name; a failure to store is ignored.
  static void set(Value value, Preferences& preferences);
  static void set(Value value);
};
