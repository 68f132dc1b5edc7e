#pragma once

#include <QFont>

// The Material 3 type scale.
enum class TextRole {
  displayLarge, displayMedium, displaySmall,
  headlineLarge, headlineMedium, headlineSmall,
  titleLarge, titleMedium, titleSmall,
  bodyLarge, bodyMedium, bodySmall,
  labelLarge, labelMedium, labelSmall,
};

struct TextStyle {
  double size = 14;        // logical pixels
  double lineHeight = 20;  // logical pixels
  int weight = 400;        // 100..900
  double letterSpacing = 0;
};

class Typography {
public:
  static TextStyle style(TextRole role);
  // The role's font at the given scale; weight 0 keeps the role's own weight.
  static QFont font(TextRole role, double scale, int weight = 0);
  // The same at the program's current text scale (system scale times the chosen factor).
  static QFont font(TextRole role, int weight = 0);
};
