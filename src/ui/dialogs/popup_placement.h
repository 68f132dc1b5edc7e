#pragma once

#include <QRect>

#include <functional>

// Where dialogs and sheets lie in the navigator's area, as pure rules of sizes.
namespace popup_placement {

// The height a popup wants at a given width.
using HeightForWidth = std::function<int(int width)>;

// A dialog: as wide as it may be (at most 460, and 24 from the left and right edges), as tall
// as it wants at that width but 24 from the top and bottom edges, centred.
QRect dialog(const QRect& area, const HeightForWidth& heightForWidth);

// A bottom sheet: at most 640 wide and centred, resting on the bottom inset of the screen's
// safe area, as tall as it wants but leaving some of the screen in view above it.
QRect sheet(const QRect& area, int bottomInset, const HeightForWidth& heightForWidth);

// Up to two actions share a row at equal widths, 12 apart; more stand one under the other,
// 8 apart. Two whose labels do not fit their halves stand one under the other as well, so
// that no label is cut (large text sizes in narrow windows).
enum class ActionsArrangement { row, column };
inline constexpr int kActionsRowGap = 12;
inline constexpr int kActionsColumnGap = 8;
ActionsArrangement arrangeActions(int count, int widestWish, int width);

}  // namespace popup_placement
