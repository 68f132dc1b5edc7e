#pragma once

#include "ui/theme/color_scheme.h"
#include "ui/theme/typography.h"

#include <functional>

class QWidget;

// Keeps widgets in step with the theme and the text size: whatever is set up here is
// applied at once and again on every change of either, for as long as the widget lives.
class Themed {
public:
  // Runs update at once and after every theme or text-size change.
  static void follow(QWidget* widget, std::function<void()> update);
  // A text widget in a role of the type scale, drawn in a colour role of the scheme.
  // weight 0 keeps the role's weight; opacity applies to the colour.
  static void text(QWidget* widget, TextRole role, ColorRole colour = &ColorScheme::onSurface,
                   int weight = 0, double opacity = 1.0);
};
