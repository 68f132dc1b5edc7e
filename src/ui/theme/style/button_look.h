#pragma once

#include "ui/theme/color_scheme.h"
#include "ui/theme/typography.h"

// The four button styles of the program; every push button is one of them.
enum class ButtonKind { filled, outlined, text, elevated };

struct ButtonState {
  bool enabled = true;
  bool hovered = false;
  bool pressed = false;
  bool focused = false;  // keyboard focus only
};

// Colours, shape and text of a button in one state. Transparent colours mean "nothing drawn".
struct ButtonLook {
  QColor container;
  QColor content;  // text and the icon's tint
  QColor border;
  double borderWidth = 0;
  QColor stateLayer;  // drawn over the container, its opacity already applied
  int minHeight = 40;
  int horizontalPadding = 24;
  TextRole textRole = TextRole::labelLarge;
  int textWeight = 0;  // 0 keeps the role's weight

  static constexpr int kTallHeight = 52;
  static constexpr double kHoverOpacity = 0.08;
  static constexpr double kPressOpacity = 0.10;
  static constexpr double kDisabledContentOpacity = 0.38;
  static constexpr double kDisabledContainerOpacity = 0.12;
  static constexpr int kIconButtonSize = 40;
  static constexpr int kIconSpacing = 8;

  static ButtonLook of(const ColorScheme& scheme, ButtonKind kind, const ButtonState& state);
  // The round icon button: no container, a circular state layer.
  static ButtonLook iconButton(const ColorScheme& scheme, const ButtonState& state, bool checked);
  // Fully rounded ends, whatever the height.
  static double cornerRadius(double height) { return height / 2; }
  // Filled and outlined buttons take all the width they are offered.
  static bool expands(ButtonKind kind) { return kind == ButtonKind::filled || kind == ButtonKind::outlined; }
};
