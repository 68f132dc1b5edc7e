/*
 * Keeps the user's chosen text size and the desktop's own text scale, and multiplies them into the
 * scale that text is drawn at. Each size maps by its enum order to a row holding a name, label,
 * description and factor, so the enum and the table must stay in the same order. The system scale
 * comes from the desktop's default font, and followSystem reads it again whenever a theme change
 * event reaches the application. load and set go through StoredChoice and the preferences store.
 */
#include "ui/theme/text_size.h"

#include "platform/preferences.h"
#include "ui/theme/stored_choice.h"

#include <QEvent>
#include <QFontDatabase>
#include <QGuiApplication>

#include <algorithm>

namespace {
struct Row {
  const char* name;
  const char* label;
  const char* description;
  double factor;
};
constexpr std::array<Row, 4> kRows{{
    {"standard", "Standard", "The size your device sets", 1.0},
    {"large", "Large", "A fifth bigger", 1.2},
    {"larger", "Larger", "Nearly half as big again", 1.45},
    {"largest", "Largest", "Over two thirds bigger", 1.7},
}};
// Indexes the table by the enum's value: standard is row 0 and largest is row 3.
const Row& row(TextSize::Value value) { return kRows[static_cast<size_t>(value)]; }
}  // namespace

QString TextSize::name(Value value) { return QString::fromLatin1(row(value).name); }
QString TextSize::label(Value value) { return QString::fromLatin1(row(value).label); }
QString TextSize::description(Value value) { return QString::fromLatin1(row(value).description); }
double TextSize::factor(Value value) { return row(value).factor; }

ValueHolder<TextSize::Value>& TextSize::current() {
  // Created on first use and never freed, so the holder stays valid through program exit.
  static auto* holder = new ValueHolder<Value>(standard);
  return *holder;
}

ValueHolder<double>& TextSize::systemScale() {
  static auto* holder = new ValueHolder<double>(1.0);
  return *holder;
}

// Example: a system scale of 1.2 with Large (1.2) gives 1.44.
double TextSize::scale() { return systemScale().value() * factor(current().value()); }

double TextSize::systemScaleOf(const QFont& platformFont) {
#ifdef Q_OS_MACOS
  constexpr double kStandardPoints = 13;
#else
  constexpr double kStandardPoints = 9;
#endif
  // A font given in pixels counts at the 96 dots per inch that logical pixels stand for.
  const double points = platformFont.pointSizeF() > 0 ? platformFont.pointSizeF() : platformFont.pixelSize() * 0.75;
  if (points <= 0) return 1.0;
  // Outside macOS, 12 points gives 12 / 9, about 1.33.
  return std::clamp(points / kStandardPoints, 0.5, 4.0);
}

void TextSize::readSystemScale(const QFont& platformFont) { systemScale().set(systemScaleOf(platformFont)); }

void TextSize::readSystemScale() { readSystemScale(QFontDatabase::systemFont(QFontDatabase::GeneralFont)); }

namespace {
// The desktop tells every window of a change of its settings (its text size among them).
class SystemFontWatch : public QObject {
public:
  using QObject::QObject;
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::ThemeChange) TextSize::readSystemScale();
    // Returning false lets every event go on to its receiver.
    return false;
  }
};
}  // namespace

void TextSize::followSystem() {
  static SystemFontWatch* watch = nullptr;
  // The watch is installed only once, and later calls just read the scale again; without an
  // application object no watch is made, but the scale is still read.
  if (!watch && qApp) {
    watch = new SystemFontWatch(qApp);
    qApp->installEventFilter(watch);
  }
  readSystemScale();
}

QCoro::Task<> TextSize::load(Preferences& preferences) {
  StoredChoice::read<TextSize>(preferences, standard, QStringLiteral("text size not read"));
  co_return;
}

QCoro::Task<> TextSize::load() { return load(Preferences::instance()); }

void TextSize::set(Value value, Preferences& preferences) {
  StoredChoice::write<TextSize>(preferences, value, QStringLiteral("text size not saved"));
}

void TextSize::set(Value value) { set(value, Preferences::instance()); }
