#pragma once

#include <functional>

class QWidget;

// What the bar's "Show hints" action does for a screen. The hints overlay installs itself
// here; until then the action does nothing.
class ShowHints {
public:
  using Handler = std::function<void(QWidget* screen)>;
  static void setHandler(Handler handler);
  static void run(QWidget* screen);
};
