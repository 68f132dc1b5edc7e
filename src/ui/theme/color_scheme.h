#pragma once

#include <QColor>

enum class Brightness { light, dark };

// Every colour role the screens draw with, after Material 3's scheme.
struct ColorScheme {
  Brightness brightness = Brightness::light;

  QColor primary, onPrimary, primaryContainer, onPrimaryContainer;
  QColor secondary, onSecondary, secondaryContainer, onSecondaryContainer;
  QColor tertiary, onTertiary, tertiaryContainer, onTertiaryContainer;
  QColor error, onError, errorContainer, onErrorContainer;
  QColor surface, onSurface, onSurfaceVariant;
  QColor surfaceDim, surfaceBright;
  QColor surfaceContainerLowest, surfaceContainerLow, surfaceContainer;
  QColor surfaceContainerHigh, surfaceContainerHighest;
  QColor outline, outlineVariant;
  QColor shadow, scrim;
  QColor inverseSurface, onInverseSurface, inversePrimary;
  QColor surfaceTint;

  bool isDark() const { return brightness == Brightness::dark; }

  // The standard Material 3 scheme (tonal spot) for a seed colour: tonal palettes in the
  // HCT colour space, each role a fixed tone of one palette.
  static ColorScheme fromSeed(QColor seed, Brightness brightness);
};

// A pointer to one role, so a widget can remember which colour it wants across theme changes.
using ColorRole = QColor ColorScheme::*;
