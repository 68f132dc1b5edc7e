/*
 * Derives a text field's fill, hint and floating-label colours from a colour scheme. It keeps the
 * scheme so that border() can pick the outline's colour and width from the field's state.
 */
#include "ui/theme/style/field_theme.h"

#include "ui/theme/app_theme.h"
#include "ui/theme/kelvo_tint.h"

FieldTheme FieldTheme::of(const ColorScheme& scheme) {
  FieldTheme theme;
  theme.fill = scheme.surfaceContainerLow;
  theme.hint = withOpacity(scheme.onSurfaceVariant, kHintOpacity);
  theme.label = scheme.primary;
  theme.scheme = scheme;
  return theme;
}

FieldTheme FieldTheme::current() { return of(AppTheme::instance().scheme()); }

FieldBorder FieldTheme::border(const FieldState& state) const {
  if (!state.enabled) return {withOpacity(scheme.outlineVariant, kDisabledBorderOpacity), kNormalWidth};
  // An error keeps its colour under focus and only thickens, so focus never hides the error.
  if (state.error) return {scheme.error, state.focused ? kFocusedWidth : kNormalWidth};
  if (state.focused) return {scheme.primary, kFocusedWidth};
  return {scheme.outlineVariant, kNormalWidth};
}
