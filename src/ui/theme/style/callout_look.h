#pragma once

#include "ui/theme/color_scheme.h"

#include <QFont>
#include <QMargins>
#include <QRect>

// The dark speech-bubble look shared by tooltips and the hints overlay's callouts.
struct CalloutLook {
  QColor background;
  QColor text;
  QFont font;
  QColor shadow;
  double shadowBlur = 8;
  double radius = 16;
  QMargins padding{16, 8, 16, 8};

  // Placement against the control it explains.
  int gap = 56;         // between the control and the bubble
  int sideMargin = 16;  // kept free at the left and right of the window
  int waitMs = 300;     // from resting on a control until the bubble shows

  static CalloutLook of(const ColorScheme& scheme);
  static CalloutLook current();
};

// Where a bubble of size goes for a control, both in the coordinates of bounds (the
// control's window). Above the control, gap away, centred on it and kept sideMargin inside
// the bounds' sides. Only when it does not fit above but does below does it go below.
QRect placeCallout(const QRect& control, const QSize& size, const QRect& bounds, int gap, int sideMargin);
