#pragma once

#include "ui/theme/color_scheme.h"

#include <QLinearGradient>

// Accent colours adjusted to the scheme they are drawn on.
class KelvoTint {
public:
  // Icons and text in an accent: on light schemes mixed 15 % toward on-surface.
  static QColor inkOn(const ColorScheme& scheme, const QColor& accent);
  // An opaque soft fill: the accent at 16 % (28 % on dark) over the surface colour.
  static QColor fillOn(const ColorScheme& scheme, const QColor& accent);
  // Both against the program's current scheme.
  static QColor inkOn(const QColor& accent);
  static QColor fillOn(const QColor& accent);
};

// The program's pastel gradient, top left to bottom right of whatever it fills.
class KelvoColors {
public:
  static inline const QColor kLilac = QColor(0x95, 0x85, 0xF2);
  static inline const QColor kOrchid = QColor(0xD6, 0x7F, 0xE6);
  static inline const QColor kApricot = QColor(0xED, 0xBB, 0x86);
  // Accents of actions, drawn through KelvoTint: editing and sharing, transcribing, saving,
  // and quiet buttons.
  static inline const QColor kBlue = QColor(0x21, 0x96, 0xF3);
  static inline const QColor kTeal = QColor(0x00, 0x96, 0x88);
  static inline const QColor kGreen = QColor(0x4C, 0xAF, 0x50);
  static inline const QColor kGrey = QColor(0x9E, 0x9E, 0x9E);
  // The smaller-copy sheet: choosing an exact size, and the quality steps.
  static inline const QColor kDeepBlue = QColor(0x15, 0x65, 0xC0);
  static inline const QColor kDeepTeal = QColor(0x00, 0x89, 0x7B);

  static QLinearGradient soft(double opacity);
};

// a over b, both taken as opaque results: b + (a − b) · alpha.
QColor blendOver(const QColor& top, double alpha, const QColor& bottom);
QColor withOpacity(QColor colour, double opacity);
