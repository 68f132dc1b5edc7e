/*
 * Builds a button's look in three passes. The kind sets the base colours and size, the place
 * overrides the size and, in dialog actions, a text button's fill, and the tone recolours enabled
 * buttons. The state layer is derived last from the final content colour, so it matches the text.
 * iconButton is a separate, simpler path.
 */
#include "ui/theme/style/button_look.h"

#include "ui/theme/kelvo_tint.h"

namespace {
QColor layerFor(const QColor& colour, const ButtonState& state) {
  // A disabled button never gets a layer, even while pressed. Press and focus are tested before
  // hover, so a hovered, pressed button gets 0.10.
  if (!state.enabled) return Qt::transparent;
  if (state.pressed || state.focused) return withOpacity(colour, ButtonLook::kPressOpacity);
  if (state.hovered) return withOpacity(colour, ButtonLook::kHoverOpacity);
  return Qt::transparent;
}
}  // namespace

ButtonLook ButtonLook::of(const ColorScheme& scheme, ButtonKind kind, const ButtonState& state, ButtonTone tone,
                          ButtonPlace place) {
  ButtonLook look;
  // Disabled buttons use these colours whatever their tone, since both tone branches require the
  // button to be enabled.
  const QColor disabledContent = withOpacity(scheme.onSurface, kDisabledContentOpacity);
  const QColor disabledContainer = withOpacity(scheme.onSurface, kDisabledContainerOpacity);
  switch (kind) {
    case ButtonKind::filled:
      look.container = state.enabled ? scheme.primary : disabledContainer;
      look.content = state.enabled ? scheme.onPrimary : disabledContent;
      // Only filled buttons use titleMedium at weight 600; the others keep labelLarge at its own
      // weight.
      look.minHeight = kTallHeight;
      look.textRole = TextRole::titleMedium;
      look.textWeight = 600;
      break;
    case ButtonKind::outlined:
      look.container = Qt::transparent;
      look.content = state.enabled ? scheme.primary : disabledContent;
      look.border = state.enabled ? scheme.outlineVariant : disabledContainer;
      look.borderWidth = 1;
      look.minHeight = kTallHeight;
      break;
    case ButtonKind::text:
      look.container = Qt::transparent;
      look.content = state.enabled ? scheme.primary : disabledContent;
      // Text buttons use 12 of padding; elevated buttons keep the defaults of 24 padding and 40
      // height.
      look.horizontalPadding = 12;
      break;
    case ButtonKind::elevated:
      // Drawn flat: the program's elevated buttons cast no shadow.
      look.container = state.enabled ? scheme.surfaceContainerLow : disabledContainer;
      look.content = state.enabled ? scheme.primary : disabledContent;
      break;
  }
  if (place == ButtonPlace::dialogActions) {
    // Every kind in dialog actions is 48 high with 16 of padding, so a filled button shrinks from
    // 52 to 48.
    look.minHeight = kDialogActionHeight;
    look.horizontalPadding = kDialogActionPadding;
    if (kind == ButtonKind::text) {
      // Beside a filled button a bare label would look like no button at all.
      const QColor fill = scheme.surfaceContainerHighest.isValid() ? scheme.surfaceContainerHighest : scheme.surface;
      look.container = state.enabled ? fill : disabledContainer;
      look.content = state.enabled ? scheme.onSurface : disabledContent;
      look.textWeight = 600;
    } else if (kind == ButtonKind::filled) {
      look.textWeight = 700;
    }
  } else if (place == ButtonPlace::appBar) {
    // App-bar buttons are 40 high with labelLarge text, though a filled one keeps weight 600.
    look.minHeight = kIconButtonSize;
    look.horizontalPadding = kDialogActionPadding;
    look.textRole = TextRole::labelLarge;
  }
  // Danger recolours only the content of non-filled buttons, so an outlined danger button keeps
  // its outlineVariant border.
  if (tone == ButtonTone::danger && state.enabled) {
    if (kind == ButtonKind::filled) {
      look.container = scheme.error;
      look.content = scheme.onError;
    } else {
      look.content = scheme.error;
    }
  } else if (tone == ButtonTone::inverse && state.enabled) {
    // Each inverse colour falls back to its plain counterpart when the scheme leaves it invalid.
    const QColor ink = scheme.onInverseSurface.isValid() ? scheme.onInverseSurface : scheme.surface;
    if (kind == ButtonKind::filled) {
      look.container = ink;
      look.content = scheme.inverseSurface.isValid() ? scheme.inverseSurface : scheme.onSurface;
    } else {
      look.content = ink;
    }
  }
  // A hovered danger text button, for example, gets the error colour at 8 %.
  look.stateLayer = layerFor(look.content, state);
  return look;
}

ButtonLook ButtonLook::iconButton(const ColorScheme& scheme, const ButtonState& state, bool checked) {
  ButtonLook look;
  look.container = Qt::transparent;
  // Checked buttons use primary. The layer takes this colour even when disabled, but layerFor then
  // returns transparent anyway.
  const QColor ink = checked ? scheme.primary : scheme.onSurfaceVariant;
  look.content = state.enabled ? ink : withOpacity(scheme.onSurface, kDisabledContentOpacity);
  look.stateLayer = layerFor(ink, state);
  look.minHeight = kIconButtonSize;
  look.horizontalPadding = 8;
  return look;
}
