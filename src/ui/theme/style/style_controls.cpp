/*
 * Paints check boxes, radio buttons and sliders, and works out where a slider's groove and handle
 * sit. Each painter turns the option's state flags into colours through CheckLook or the colour
 * scheme. It draws with antialiasing inside a save/restore pair, so the caller's painter settings
 * come back unchanged. drawSlider asks sliderRect for both groove and handle, so the drawn handle
 * lands where hit-testing expects it.
 */
#include "ui/theme/kelvo_tint.h"
#include "ui/theme/style/selection_look.h"
#include "ui/theme/style/style_parts.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyleOption>

namespace style_parts {
namespace {
// The partial state (NoChange) counts as checked, so a tri-state box in its middle state takes a
// checked box's colours; only the mark drawn differs.
SelectionState selectionState(const QStyleOption* option) {
  SelectionState state;
  state.checked = option->state & (QStyle::State_On | QStyle::State_NoChange);
  state.enabled = option->state & QStyle::State_Enabled;
  state.hovered = option->state & QStyle::State_MouseOver;
  state.pressed = option->state & QStyle::State_Sunken;
  return state;
}

// Centres a square of the given side on the rect's centre in floating point; when the rect is
// smaller than the side, the square spills past its edges.
QRectF centredSquare(const QRect& rect, double side) {
  const QPointF centre = QRectF(rect).center();
  return {centre.x() - side / 2, centre.y() - side / 2, side, side};
}
}  // namespace

void drawCheckBox(const QStyleOption* option, QPainter* painter) {
  const CheckLook look = CheckLook::checkBox(scheme(), selectionState(option));
  const QRectF box = centredSquare(option->rect, CheckLook::kBoxSize);
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  // The outline is inset by half its width so the whole stroke stays inside the box. The corner
  // radius shrinks by the same half so the stroke's outer curve keeps the full kBoxRadius.
  const double half = CheckLook::kOutlineWidth / 2;
  painter->setPen(QPen(look.border, CheckLook::kOutlineWidth));
  // A fill with zero alpha means an empty box, so no brush is set at all.
  painter->setBrush(look.fill.alpha() ? QBrush(look.fill) : Qt::NoBrush);
  painter->drawRoundedRect(box.adjusted(half, half, -half, -half), CheckLook::kBoxRadius - half,
                           CheckLook::kBoxRadius - half);
  if (look.mark.alpha()) {
    // The mark is laid out on an 18-by-18 grid scaled to the box: a box of 18 would give one pixel
    // per grid step and a pen two pixels wide.
    const double unit = CheckLook::kBoxSize / 18.0;
    const QPointF o = box.topLeft();
    painter->setPen(QPen(look.mark, 2 * unit, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter->setBrush(Qt::NoBrush);
    // NoChange is tested first because the partial state is drawn as a horizontal dash; only a
    // plain On state gets the tick path.
    if (option->state & QStyle::State_NoChange) {
      painter->drawLine(o + QPointF(5, 9) * unit, o + QPointF(13, 9) * unit);
    } else if (option->state & QStyle::State_On) {
      QPainterPath mark;
      mark.moveTo(o + QPointF(4.5, 9.5) * unit);
      mark.lineTo(o + QPointF(7.5, 12.5) * unit);
      mark.lineTo(o + QPointF(13.5, 6) * unit);
      painter->drawPath(mark);
    }
  }
  painter->restore();
}

void drawRadioButton(const QStyleOption* option, QPainter* painter) {
  const CheckLook look = CheckLook::radio(scheme(), selectionState(option));
  const QRectF ring = centredSquare(option->rect, CheckLook::kRadioSize);
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  const double half = CheckLook::kOutlineWidth / 2;
  painter->setPen(QPen(look.border, CheckLook::kOutlineWidth));
  painter->setBrush(Qt::NoBrush);
  // The ring is stroked inset by half the pen width, like the check box. The selected dot is a
  // separate filled circle of radius 5, drawn only when the look gives it a visible colour.
  painter->drawEllipse(ring.adjusted(half, half, -half, -half));
  if (look.fill.alpha()) {
    painter->setPen(Qt::NoPen);
    painter->setBrush(look.fill);
    painter->drawEllipse(ring.center(), 5, 5);
  }
  painter->restore();
}

QRect sliderRect(const QStyleOptionSlider* option, QStyle::SubControl sub, const QStyle*) {
  const bool horizontal = option->orientation == Qt::Horizontal;
  const QRect rect = option->rect;
  // The handle may travel so far that its halo just touches the ends.
  const int inset = (kSliderHalo - kSliderHandle) / 2;
  // With the 40-pixel halo and the 20-pixel handle the inset is 10, so a slider 200 pixels wide
  // gets a groove 180 wide that starts 10 pixels in.
  const QRect groove = horizontal ? rect.adjusted(inset, 0, -inset, 0) : rect.adjusted(0, inset, 0, -inset);
  switch (sub) {
    case QStyle::SC_SliderGroove:
      return groove;
    case QStyle::SC_SliderHandle: {
      // The handle's leading edge moves over the length minus the handle size. In a 180 groove,
      // with minimum 0, maximum 100 and position 50, the travel is 80 of a possible 160;
      // upsideDown flips it.
      const int length = horizontal ? groove.width() : groove.height();
      const int travel = QStyle::sliderPositionFromValue(option->minimum, option->maximum, option->sliderPosition,
                                                         length - kSliderHandle, option->upsideDown);
      QRect handle = horizontal ? QRect(groove.left() + travel, rect.center().y() - kSliderHandle / 2 + 1, kSliderHandle,
                                        kSliderHandle)
                                : QRect(rect.center().x() - kSliderHandle / 2 + 1, groove.top() + travel, kSliderHandle,
                                        kSliderHandle);
      // visualRect mirrors the handle within the whole rect for right-to-left layouts; the groove
      // is symmetric, so it needs no mirroring.
      return QStyle::visualRect(option->direction, rect, handle);
    }
    default:
      // Any other subcontrol gets an empty rect.
      return {};
  }
}

void drawSlider(const QStyleOptionSlider* option, QPainter* painter, const QStyle* style) {
  const ColorScheme& s = scheme();
  const bool enabled = option->state & QStyle::State_Enabled;
  const bool horizontal = option->orientation == Qt::Horizontal;
  const QRectF handle = QRectF(sliderRect(option, QStyle::SC_SliderHandle, style));
  const QRectF groove = QRectF(sliderRect(option, QStyle::SC_SliderGroove, style));
  constexpr double kTrack = 4;
  const double half = kSliderHandle / 2.0;
  // The track runs between the handle's extreme centres; the part toward the minimum is active.
  const QRectF track = horizontal ? QRectF(groove.left() + half, groove.center().y() - kTrack / 2 + 0.5,
                                           groove.width() - 2 * half, kTrack)
                                  : QRectF(groove.center().x() - kTrack / 2 + 0.5, groove.top() + half, kTrack,
                                           groove.height() - 2 * half);
  // Continuing the example, the track starts 10 pixels into the groove and runs 160. The handle
  // centre at travel 80 then splits it into 80 active and 80 inactive.
  const QPointF centre = handle.center();
  // QSlider folds right-to-left into upsideDown.
  const bool minimumAtStart = !option->upsideDown;
  // Both parts start as the whole track, and each loses the side beyond the handle centre; which
  // side is active follows from where the minimum lies.
  QRectF active = track;
  QRectF inactive = track;
  if (horizontal && minimumAtStart) {
    active.setRight(centre.x());
    inactive.setLeft(centre.x());
  } else if (horizontal) {
    active.setLeft(centre.x());
    inactive.setRight(centre.x());
  } else if (minimumAtStart) {  // minimum at the top
    active.setBottom(centre.y());
    inactive.setTop(centre.y());
  } else {
    active.setTop(centre.y());
    inactive.setBottom(centre.y());
  }
  const QColor activeColour = enabled ? s.primary : withOpacity(s.onSurface, 0.38);
  const QColor inactiveColour = enabled ? s.surfaceContainerHighest : withOpacity(s.onSurface, 0.12);
  // The inactive part is painted first, so the active part lies over it where their rounded ends
  // meet.
  fillRounded(painter, inactive, kTrack / 2, inactiveColour);
  fillRounded(painter, active, kTrack / 2, activeColour);

  const bool pressed = option->state & QStyle::State_Sunken;
  // Hover counts only when the mouse is over the handle itself, not elsewhere on the slider.
  const bool hovered = (option->state & QStyle::State_MouseOver) && option->activeSubControls == QStyle::SC_SliderHandle;
  // The halo shows on a press, on handle hover, or on focus gained from the keyboard; focus from a
  // click alone shows none. A press gives 10 percent of the primary colour, the other cases 8.
  if (enabled && (pressed || hovered || (option->state & QStyle::State_HasFocus &&
                                         option->state & QStyle::State_KeyboardFocusChange))) {
    const QRectF halo(centre.x() - kSliderHalo / 2.0, centre.y() - kSliderHalo / 2.0, kSliderHalo, kSliderHalo);
    fillRounded(painter, halo, kSliderHalo / 2.0, withOpacity(s.primary, pressed ? 0.10 : 0.08));
  }
  // The handle is drawn last, over track and halo, and is a circle because its radius is half its
  // side.
  fillRounded(painter, handle, half, enabled ? s.primary : withOpacity(s.onSurface, 0.38));
}

}  // namespace style_parts
