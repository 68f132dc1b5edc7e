/*
 * Builds a font for a role of the type scale from the system's general font, taking size, weight
 * and letter spacing from a fixed table. The size and spacing are multiplied by a scale, which is
 * either given or taken from TextSize.
 */
#include "ui/theme/typography.h"

#include "ui/theme/text_size.h"

#include <QFontDatabase>

#include <array>
#include <cmath>

namespace {
// Sizes, line heights, weights and letter spacing of Material 3's type scale.
constexpr std::array<TextStyle, 15> kScale{{
    {57, 64, 400, -0.25}, {45, 52, 400, 0}, {36, 44, 400, 0},
    {32, 40, 400, 0}, {28, 36, 400, 0}, {24, 32, 400, 0},
    {22, 28, 400, 0}, {16, 24, 500, 0.15}, {14, 20, 500, 0.1},
    {16, 24, 400, 0.5}, {14, 20, 400, 0.25}, {12, 16, 400, 0.4},
    {14, 20, 500, 0.1}, {12, 16, 500, 0.5}, {11, 16, 500, 0.5},
}};
}  // namespace

// TextRole's enumerators index the table in order, so both must keep the same 15 entries in step.
TextStyle Typography::style(TextRole role) { return kScale[static_cast<size_t>(role)]; }

QFont Typography::font(TextRole role, double scale, int weight) {
  const TextStyle s = style(role);
  QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  // Rounded and never below 1 px. For example, bodyMedium's 14 at scale 1.7 gives 23.8, so 24.
  font.setPixelSize(std::max(1, static_cast<int>(std::lround(s.size * scale))));
  font.setWeight(static_cast<QFont::Weight>(weight > 0 ? weight : s.weight));
  // Spacing grows with the size, so text keeps its proportions at every scale.
  font.setLetterSpacing(QFont::AbsoluteSpacing, s.letterSpacing * scale);
  return font;
}

QFont Typography::font(TextRole role, int weight) { return font(role, TextSize::scale(), weight); }
