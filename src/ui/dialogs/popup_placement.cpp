/*
 * Works out, from the available area alone, where a centred dialog and a bottom sheet go, and
 * whether actions share a row. The width is chosen first, then the caller's heightForWidth
 * callback gives the height at that width, capped to what the area leaves.
 */
#include "ui/dialogs/popup_placement.h"

#include "ui/theme/kelvo_tokens.h"

#include <algorithm>

namespace popup_placement {

QRect dialog(const QRect& area, const HeightForWidth& heightForWidth) {
  using namespace kelvo_tokens;
  const int width = std::clamp(area.width() - 2 * kDialogEdgeGap, 0, kDialogMaxWidth);
  const int tallest = std::max(0, area.height() - 2 * kDialogEdgeGap);
  const int height = std::clamp(heightForWidth(width), 0, tallest);
  QRect place(0, 0, width, height);
  place.moveCenter(area.center());
  return place;
}

QRect sheet(const QRect& area, int bottomInset, const HeightForWidth& heightForWidth) {
  using namespace kelvo_tokens;
  const int width = std::min(area.width(), kSheetMaxWidth);
  const int bottom = area.bottom() + 1 - std::max(0, bottomInset);
  const int tallest = std::max(0, bottom - area.top() - kSheetTopGap);
  const int height = std::clamp(heightForWidth(width), 0, tallest);
  const int left = area.left() + (area.width() - width) / 2;
  return QRect(left, bottom - height, width, height);
}

ActionsArrangement arrangeActions(int count, int widestWish, int width) {
  if (count > 2) return ActionsArrangement::column;
  // Each of two actions gets half the width less the gap. At width 300 that is (300 - 12) / 2 =
  // 144, so a widest wish of 150 sends both into a column.
  if (count == 2 && widestWish > (width - kActionsRowGap) / 2) return ActionsArrangement::column;
  return ActionsArrangement::row;
}

}  // namespace popup_placement
