#pragma once

#include "ui/theme/text_size.h"

#include <QCoreApplication>
#include <QPixmap>
#include <QString>
#include <QWidget>

// With KELVO_SCREENSHOT_DIR set, tests keep pictures of their windows for people to look at.
namespace screenshots {
inline void settle() {
  for (int round = 0; round < 3; ++round) QCoreApplication::processEvents();  // layouts take new heights
}
}  // namespace screenshots

// "<name>.png", as the window stands.
inline void snap(QWidget* window, const QString& name) {
  const QString folder = qEnvironmentVariable("KELVO_SCREENSHOT_DIR");
  if (folder.isEmpty()) return;
  screenshots::settle();
  window->grab().save(folder + "/" + name + ".png");
}

// "<name>.png" and "<name>-largest.png" at the largest text size, where texts get cut first.
// The text size applies only where the program's style is installed.
inline void snapAtTextSizes(QWidget* window, const QString& name) {
  if (qEnvironmentVariable("KELVO_SCREENSHOT_DIR").isEmpty()) return;
  snap(window, name);
  const TextSize::Value was = TextSize::current().value();
  if (was == TextSize::largest) return;
  TextSize::current().set(TextSize::largest);
  snap(window, name + "-largest");
  TextSize::current().set(was);
  screenshots::settle();
}
