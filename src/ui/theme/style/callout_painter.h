#pragma once

#include "ui/theme/style/callout_look.h"

#include <QString>

class QPainter;

// Draws the callout bubble of CalloutLook: tooltips use it, and so can any overlay that
// explains a control in the same voice.
class CalloutPainter {
public:
  // The bubble's size for text, wrapped to stay within maxWidth (padding included).
  static QSize bubbleSize(const CalloutLook& look, const QString& text, int maxWidth);
  // The room the shadow needs around the bubble.
  static QMargins shadowMargins(const CalloutLook& look);
  // Shadow, rounded background and text, with bubble the background's rectangle.
  static void paint(QPainter& painter, const QRectF& bubble, const CalloutLook& look, const QString& text);
};
