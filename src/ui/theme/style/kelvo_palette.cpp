/*
 * Maps a colour scheme's roles onto the QPalette roles, first the same for the active, inactive
 * and disabled groups. It then overrides the disabled group's text, placeholder and highlight with
 * faded on-surface tones. The overrides must come after the loop, which would otherwise overwrite
 * them with the normal colours.
 */
#include "ui/theme/style/kelvo_palette.h"

#include "ui/theme/kelvo_tint.h"

QPalette kelvoPalette(const ColorScheme& s) {
  QPalette p;
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    p.setColor(group, QPalette::Window, s.surface);
    p.setColor(group, QPalette::WindowText, s.onSurface);
    p.setColor(group, QPalette::Base, s.surface);
    p.setColor(group, QPalette::AlternateBase, s.surfaceContainerLow);
    p.setColor(group, QPalette::Text, s.onSurface);
    // 0.7 matches FieldTheme::kHintOpacity, so Qt's placeholders and the style's hints share one
    // tone.
    p.setColor(group, QPalette::PlaceholderText, withOpacity(s.onSurfaceVariant, 0.7));
    p.setColor(group, QPalette::Button, s.surfaceContainerLow);
    p.setColor(group, QPalette::ButtonText, s.onSurfaceVariant);
    p.setColor(group, QPalette::BrightText, s.onPrimary);
    // The same pair as CalloutLook's background and text, so native tooltips look like the style's
    // callouts.
    p.setColor(group, QPalette::ToolTipBase, s.inverseSurface);
    p.setColor(group, QPalette::ToolTipText, s.onInverseSurface);
    p.setColor(group, QPalette::Light, s.surfaceBright);
    p.setColor(group, QPalette::Midlight, s.surfaceContainerHigh);
    p.setColor(group, QPalette::Mid, s.outlineVariant);
    p.setColor(group, QPalette::Dark, s.outline);
    p.setColor(group, QPalette::Shadow, s.shadow);
    p.setColor(group, QPalette::Highlight, s.primary);
    p.setColor(group, QPalette::HighlightedText, s.onPrimary);
    p.setColor(group, QPalette::Link, s.primary);
    p.setColor(group, QPalette::LinkVisited, s.tertiary);
  }
  // Material's disabled content: on-surface at 38 %, containers at 12 %.
  const QColor disabledInk = withOpacity(s.onSurface, 0.38);
  // Every text role Qt draws on a disabled widget gets the one faded ink, including text on a
  // selection.
  for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::HighlightedText})
    p.setColor(QPalette::Disabled, role, disabledInk);
  // A disabled selection becomes a faint on-surface tint rather than the primary colour.
  p.setColor(QPalette::Disabled, QPalette::Highlight, withOpacity(s.onSurface, 0.12));
  p.setColor(QPalette::Disabled, QPalette::PlaceholderText, disabledInk);
  return p;
}
