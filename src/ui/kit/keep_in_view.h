#pragma once

class QWidget;

// Scrolls the nearest scrolling area around `widget` the least that brings the widget into
// view (its top, when it is taller than the view). Nothing when no area holds it.
void keepInView(QWidget* widget);
