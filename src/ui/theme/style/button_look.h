#pragma once

#include "ui/theme/color_scheme.h"
#include "ui/theme/typography.h"

// The four button styles of the program; every push button is one of them.
enum class ButtonKind { filled, outlined, text, elevated };

// Accent buttons use the primary colours; danger buttons the error colours (a filled one on
// the error colour, the others with error-coloured text); inverse buttons stand on the inverse
// surface (the notification banner) in the on-inverse-surface colour.
enum class ButtonTone { accent, danger, inverse };

// Where a button stands changes its size and, in a dialog's actions, the look of text buttons.
enum class ButtonPlace {
  anywhere,
  dialogActions,  // at least 48 high, 16 of inner space; text buttons on a filled surface
  appBar,         // compact: at least 40 high, as wide as its label
};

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
  static constexpr int kDialogActionHeight = 48;
  static constexpr int kDialogActionPadding = 16;

  static ButtonLook of(const ColorScheme& scheme, ButtonKind kind, const ButtonState& state,
                       ButtonTone tone = ButtonTone::accent, ButtonPlace place = ButtonPlace::anywhere);
  // The round icon button: no container, a circular state layer.
  static ButtonLook iconButton(const ColorScheme& scheme, const ButtonState& state, bool checked);
  // Fully rounded ends, whatever the height.
  static double cornerRadius(double height) { return height / 2; }
  // Filled and outlined buttons take all the width they are offered, except where their row
  // shares out the width itself (dialog actions) or keeps them compact (app bars).
  static bool expands(ButtonKind kind, ButtonPlace place = ButtonPlace::anywhere) {
    return place == ButtonPlace::anywhere && (kind == ButtonKind::filled || kind == ButtonKind::outlined);
  }
};
