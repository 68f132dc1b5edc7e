#pragma once

#include "ui/theme/color_scheme.h"

#include <QPalette>

// The palette every window gets from the scheme, so that whatever Qt draws by itself
// (text, selections, placeholders, native tooltips) matches what the style draws.
QPalette kelvoPalette(const ColorScheme& scheme);
