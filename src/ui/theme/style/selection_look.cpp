/*
 * Picks the colours of switches, checkboxes and radio buttons from a colour scheme and a
 * SelectionState. Each function is pure and returns a fresh look. Disabled ink is onSurface at
 * 0.38 and disabled containers use 0.12. Only the switch gets a halo.
 */
#include "ui/theme/style/selection_look.h"

#include "ui/theme/kelvo_tint.h"

namespace {
constexpr double kDisabledInk = 0.38;
constexpr double kDisabledContainer = 0.12;

// A pressed halo (0.10) wins over a hovered one (0.08); a disabled control never has one.
QColor halo(const QColor& colour, const SelectionState& state) {
  if (!state.enabled) return Qt::transparent;
  if (state.pressed) return withOpacity(colour, 0.10);
  if (state.hovered) return withOpacity(colour, 0.08);
  return Qt::transparent;
}
}  // namespace

SwitchLook SwitchLook::of(const ColorScheme& s, const SelectionState& state) {
  SwitchLook look;
  if (state.checked) {
    look.track = state.enabled ? s.primary : withOpacity(s.onSurface, kDisabledContainer);
    look.trackBorder = Qt::transparent;
    look.thumb = state.enabled ? s.onPrimary : s.surface;
    look.icon = state.enabled ? s.onPrimaryContainer : withOpacity(s.onSurface, kDisabledInk);
    // The thumb is 24 when on and 16 when off.
    look.thumbDiameter = 24;
    look.stateLayer = halo(s.primary, state);
  } else {
    look.track = state.enabled ? s.surfaceContainerHighest : withOpacity(s.surfaceContainerHighest, kDisabledContainer);
    look.trackBorder = state.enabled ? s.outline : withOpacity(s.onSurface, kDisabledContainer);
    look.thumb = state.enabled ? (state.hovered || state.pressed ? s.onSurfaceVariant : s.outline)
                               : withOpacity(s.onSurface, kDisabledInk);
    look.icon = Qt::transparent;
    look.thumbDiameter = 16;
    look.stateLayer = halo(s.onSurface, state);
  }
  // Applied after both branches, so pressing enlarges the thumb to 28 in either state, but never
  // when disabled.
  if (state.pressed && state.enabled) look.thumbDiameter = 28;
  return look;
}

CheckLook CheckLook::checkBox(const ColorScheme& s, const SelectionState& state) {
  CheckLook look;
  if (!state.enabled) {
    const QColor ink = withOpacity(s.onSurface, kDisabledInk);
    // A disabled checkbox keeps showing its check state: filled with ink and marked in the surface
    // colour when checked, hollow when not.
    look.fill = state.checked ? ink : QColor(Qt::transparent);
    look.border = ink;
    look.mark = s.surface;
    return look;
  }
  if (state.checked) {
    look.fill = s.primary;
    look.border = s.primary;
    look.mark = s.onPrimary;
  } else {
    look.fill = Qt::transparent;
    // Hover or press darkens an empty box's outline from onSurfaceVariant to onSurface.
    look.border = state.hovered || state.pressed ? s.onSurface : s.onSurfaceVariant;
    look.mark = Qt::transparent;
  }
  return look;
}

CheckLook CheckLook::radio(const ColorScheme& s, const SelectionState& state) {
  CheckLook look;
  const QColor idle = state.hovered || state.pressed ? s.onSurface : s.onSurfaceVariant;
  // Disabled wins, then checked (primary), then the idle ink that follows hover.
  const QColor ink = !state.enabled ? withOpacity(s.onSurface, kDisabledInk) : state.checked ? s.primary : idle;
  look.border = ink;
  // The dot takes the ring's colour; an unchecked radio has no dot.
  look.fill = state.checked ? ink : QColor(Qt::transparent);
  look.mark = Qt::transparent;
  return look;
}
