#pragma once

#include "ui/theme/color_scheme.h"

// Colours of the selection controls (switch, checkbox, radio button) in one state.
struct SelectionState {
  bool checked = false;
  bool enabled = true;
  bool hovered = false;
  bool pressed = false;
};

struct SwitchLook {
  QColor track;
  QColor trackBorder;  // transparent when the track has none
  QColor thumb;
  QColor icon;         // the check mark; transparent when none is drawn
  QColor stateLayer;   // the halo round the thumb, opacity applied
  double thumbDiameter = 16;

  static constexpr double kTrackWidth = 52;
  static constexpr double kTrackHeight = 32;
  static constexpr double kTrackBorder = 2;
  static constexpr double kIconSize = 16;
  static constexpr double kHaloDiameter = 40;

  // On: a large thumb with a check mark. Off: a small thumb and no mark. Pressed: largest.
  static SwitchLook of(const ColorScheme& scheme, const SelectionState& state);
};

// Checkboxes and radio buttons.
struct CheckLook {
  QColor fill;    // inside the box or the radio's dot; transparent when empty
  QColor border;  // the box's or ring's outline
  QColor mark;    // the check mark or dash

  static constexpr double kBoxSize = 18;
  static constexpr double kBoxRadius = 6;
  static constexpr double kRadioSize = 20;
  static constexpr double kOutlineWidth = 2;

  static CheckLook checkBox(const ColorScheme& scheme, const SelectionState& state);
  static CheckLook radio(const ColorScheme& scheme, const SelectionState& state);
};
