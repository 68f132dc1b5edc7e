#pragma once

#include "ui/theme/color_scheme.h"

#include <QMargins>

// What a text field's border depends on.
struct FieldState {
  bool enabled = true;
  bool error = false;
  bool focused = false;
};

struct FieldBorder {
  QColor colour;
  double width = 1;

  bool operator==(const FieldBorder&) const = default;
};

// The look of every text field: a filled box with a rounded outline whose colour and width
// follow the field's state.
struct FieldTheme {
  static constexpr double kRadius = 16;
  static constexpr double kNormalWidth = 1;
  static constexpr double kFocusedWidth = 1.6;
  static constexpr double kHintOpacity = 0.7;
  static constexpr double kDisabledBorderOpacity = 0.5;
  static constexpr QMargins kPadding{16, 12, 16, 12};

  QColor fill;
  QColor hint;
  QColor label;  // the floating label
  ColorScheme scheme;

  static FieldTheme of(const ColorScheme& scheme);
  static FieldTheme current();

  // First match wins: disabled, then error, then focused, then the plain outline.
  FieldBorder border(const FieldState& state) const;
};
