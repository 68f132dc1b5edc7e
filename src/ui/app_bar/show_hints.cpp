/*
 * Keeps one process-wide handler in a function-local static; run() calls it for a screen only when
 * one is set.
 */
#include "ui/app_bar/show_hints.h"

namespace {
ShowHints::Handler& handler() {
  static ShowHints::Handler instance;
  return instance;
}
}  // namespace

void ShowHints::setHandler(Handler newHandler) { handler() = std::move(newHandler); }

void ShowHints::run(QWidget* screen) {
  if (handler()) handler()(screen);
}
