#pragma once

// The drawing and measuring of KelvoStyle, one family of widgets per file.

#include "ui/theme/style/button_look.h"
#include "ui/theme/style/field_theme.h"
#include "ui/theme/style/scrollbar_metrics.h"

#include <QStyle>

class QPainter;
class QStyleOption;
class QStyleOptionComplex;
class QStyleOptionSlider;

namespace style_parts {

const ColorScheme& scheme();
// Fills a rounded shape with a colour, skipping fully transparent ones.
void fillRounded(QPainter* painter, const QRectF& rect, double radius, const QColor& colour);

// Push buttons and tool buttons.
ButtonState buttonState(const QStyleOption* option);
void drawPushButton(const QStyleOption* option, QPainter* painter, const QWidget* widget);
QSize pushButtonSize(const QStyleOption* option, const QWidget* widget);
void drawToolButton(const QStyleOptionComplex* option, QPainter* painter, const QWidget* widget, const QStyle* style);
QSize toolButtonSize(const QStyleOption* option, const QSize& contents);

// Text fields: QLineEdit with a frame, and framed QTextEdit / QPlainTextEdit.
bool isTextArea(const QWidget* widget);
// Scroll areas other than text areas are drawn without a frame.
bool isFramelessScrollArea(const QWidget* widget);
FieldState fieldState(const QStyleOption* option, const QWidget* widget);
void drawField(const QStyleOption* option, QPainter* painter, const QWidget* widget);
QRect lineEditContents(const QStyleOption* option, const QWidget* widget);
QSize lineEditSize(const QSize& contents);
QRect textAreaContents(const QStyleOption* option, const QWidget* widget);

// Checkboxes and radio buttons.
constexpr int kIndicatorSpacing = 12;
void drawCheckBox(const QStyleOption* option, QPainter* painter);
void drawRadioButton(const QStyleOption* option, QPainter* painter);

// Sliders.
constexpr int kSliderHandle = 20;
constexpr int kSliderHalo = 40;
QRect sliderRect(const QStyleOptionSlider* option, QStyle::SubControl sub, const QStyle* style);
void drawSlider(const QStyleOptionSlider* option, QPainter* painter, const QStyle* style);

// Menus: a rounded panel with its shadow inside a translucent popup.
constexpr int kMenuShadowMargin = 12;
constexpr int kMenuVerticalPadding = 8;
bool hasMenuShadow(const QWidget* widget);
void drawMenuPanel(const QStyleOption* option, QPainter* painter, const QWidget* widget);
void drawMenuItem(const QStyleOption* option, QPainter* painter, const QWidget* widget);
QSize menuItemSize(const QStyleOption* option, const QSize& offered, const QWidget* widget);

// Scroll bars.
ScrollbarMetrics scrollbarMetrics(const QWidget* widget, Qt::Orientation orientation);
QRect scrollBarRect(const QStyleOptionSlider* option, QStyle::SubControl sub, const QWidget* widget);
void drawScrollBar(const QStyleOptionSlider* option, QPainter* painter, const QWidget* widget);

}  // namespace style_parts
