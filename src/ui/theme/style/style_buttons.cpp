/*
 * Paints push buttons and tool buttons for the style and computes their sizes, in the style_parts
 * namespace. A push button's colours, padding and font come from ButtonLook. lookOf picks the look
 * from the kind, tone and place stored on the widget through KelvoStyle, or from the option's Flat
 * feature when the widget is not a QAbstractButton. drawPushButton layers container, border and
 * state layer as rounded shapes, then lays out icon, text and menu arrow. pushButtonSize measures
 * the same parts in the resting state. Tool buttons get a round state layer over the base style's
 * label.
 */
#include "ui/theme/app_theme.h"
#include "ui/theme/icons.h"
#include "ui/theme/style/kelvo_style.h"
#include "ui/theme/style/style_parts.h"
#include "ui/theme/typography.h"

#include <QAbstractButton>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOption>

namespace style_parts {
namespace {
// Side of the menu arrow in pixels; both drawing and sizing leave a further 4 px gap beside it.
constexpr int kMenuArrow = 24;
// Added above and below the content when sizing a push button.
constexpr int kVerticalPadding = 10;

ButtonLook lookOf(const QStyleOptionButton* option, const QWidget* widget, const ButtonState& state) {
  if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
    return ButtonLook::of(scheme(), KelvoStyle::buttonKind(button), state, KelvoStyle::buttonTone(button),
                          KelvoStyle::buttonPlace(button));
  }
  // Without a button widget only the option can be read: flat means a text button, anything else
  // filled.
  const bool flat = option && (option->features & QStyleOptionButton::Flat);
  return ButtonLook::of(scheme(), flat ? ButtonKind::text : ButtonKind::filled, state);
}

QFont fontOf(const ButtonLook& look) { return Typography::font(look.textRole, look.textWeight); }

QIcon::Mode iconMode(const QStyleOption* option) {
  // Disabled wins over hover.
  if (!(option->state & QStyle::State_Enabled)) return QIcon::Disabled;
  return option->state & QStyle::State_MouseOver ? QIcon::Active : QIcon::Normal;
}
}  // namespace

// Read again at each call, so the next paint after a theme change uses the new scheme.
const ColorScheme& scheme() { return AppTheme::instance().scheme(); }

void fillRounded(QPainter* painter, const QRectF& rect, double radius, const QColor& colour) {
  // Invisible colours and empty rectangles draw nothing.
  if (colour.alpha() == 0 || rect.isEmpty()) return;
  // save and restore leave the caller's pen, brush and render hints as they were.
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  painter->setPen(Qt::NoPen);
  painter->setBrush(colour);
  painter->drawRoundedRect(rect, radius, radius);
  painter->restore();
}

ButtonState buttonState(const QStyleOption* option) {
  ButtonState state;
  const QStyle::State s = option->state;
  state.enabled = s & QStyle::State_Enabled;
  state.hovered = s & QStyle::State_MouseOver;
  // A checked button (State_On) looks held down, like a pressed one.
  state.pressed = (s & QStyle::State_Sunken) || (s & QStyle::State_On);
  // Focus counts only when it came from the keyboard, so mouse clicks leave no focus look.
  state.focused = (s & QStyle::State_HasFocus) && (s & QStyle::State_KeyboardFocusChange);
  return state;
}

void drawPushButton(const QStyleOption* option, QPainter* painter, const QWidget* widget) {
  const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
  if (!button) return;
  const ButtonLook look = lookOf(button, widget, buttonState(option));
  const QRectF shape = QRectF(option->rect);
  const double radius = ButtonLook::cornerRadius(shape.height());

  // The order matters: container, then border, then the state layer tinting over both.
  fillRounded(painter, shape, radius, look.container);
  if (look.borderWidth > 0 && look.border.alpha() > 0) {
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(look.border, look.borderWidth));
    painter->setBrush(Qt::NoBrush);
    const double half = look.borderWidth / 2;
    // Inset by half the pen width so the stroke stays inside the shape, with the radius shrunk to
    // match.
    painter->drawRoundedRect(shape.adjusted(half, half, -half, -half), radius - half, radius - half);
    painter->restore();
  }
  fillRounded(painter, shape, radius, look.stateLayer);

  // The label: icon and text centred together, the menu arrow at the trailing end.
  QRect content = option->rect.adjusted(look.horizontalPadding, 0, -look.horizontalPadding, 0);
  if (button->features & QStyleOptionButton::HasMenu) {
    // visualRect mirrors the arrow to the left end in right-to-left layouts.
    const QRect arrow = QStyle::visualRect(option->direction, content,
                                           QRect(content.right() - kMenuArrow + 1, content.top(), kMenuArrow, content.height()));
    Icons::paint(*painter, arrow, QStringLiteral("arrow_drop_down"), look.content, kMenuArrow);
    // The label area gives up the arrow and its 4 px gap on the arrow's side.
    content = QStyle::visualRect(option->direction, content, content.adjusted(0, 0, -kMenuArrow - 4, 0));
  }
  const QFont font = fontOf(look);
  const QFontMetrics metrics(font);
  const int textWidth = button->text.isEmpty() ? 0 : metrics.size(Qt::TextShowMnemonic, button->text).width();
  const bool hasIcon = !button->icon.isNull();
  const int iconWidth = hasIcon ? button->iconSize.width() : 0;
  const int spacing = hasIcon && textWidth > 0 ? ButtonLook::kIconSpacing : 0;
  // Icon, spacing and text are centred as one group, capped at the content width: content 100 px
  // wide and a group 60 px wide start at left + 20.
  const int total = std::min(content.width(), iconWidth + spacing + textWidth);
  int x = content.left() + (content.width() - total) / 2;
  if (hasIcon) {
    // Positions are worked out left-to-right and mirrored here, so right-to-left layouts swap icon
    // and text.
    const QRect iconRect = QStyle::visualRect(
        option->direction, content,
        QRect(x, content.top() + (content.height() - button->iconSize.height()) / 2, iconWidth, button->iconSize.height()));
    button->icon.paint(painter, iconRect, Qt::AlignCenter, iconMode(option),
                       option->state & QStyle::State_On ? QIcon::On : QIcon::Off);
    x += iconWidth + spacing;
  }
  if (textWidth > 0) {
    // The text gets everything from x to the content's end and is elided if it runs past.
    const QRect textRect = QStyle::visualRect(option->direction, content,
                                              QRect(x, content.top(), content.right() + 1 - x, content.height()));
    painter->save();
    painter->setFont(font);
    painter->setPen(look.content);
    // Mnemonic underlines follow the style hint; otherwise the ampersand is hidden but still
    // counted in the width.
    const bool underline = widget && widget->style()->styleHint(QStyle::SH_UnderlineShortcut, option, widget);
    const QString text = metrics.elidedText(button->text, Qt::ElideRight, textRect.width(), Qt::TextShowMnemonic);
    painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | (underline ? Qt::TextShowMnemonic : Qt::TextHideMnemonic),
                      text);
    painter->restore();
  }
}

QSize pushButtonSize(const QStyleOption* option, const QWidget* widget) {
  const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
  if (!button) return {};
  // Sized in the resting state, so hover or press never changes a button's size.
  const ButtonLook look = lookOf(button, widget, ButtonState{});
  const QFontMetrics metrics(fontOf(look));
  // Empty text still counts one line of height, so icon-only buttons match the height of labelled
  // ones.
  const QSize text = button->text.isEmpty() ? QSize(0, metrics.height()) : metrics.size(Qt::TextShowMnemonic, button->text);
  int width = text.width();
  int height = text.height();
  if (!button->icon.isNull()) {
    width += button->iconSize.width() + (text.width() > 0 ? ButtonLook::kIconSpacing : 0);
    height = std::max(height, button->iconSize.height());
  }
  if (button->features & QStyleOptionButton::HasMenu) width += kMenuArrow + 4;
  width += 2 * look.horizontalPadding;
  // Content plus padding above and below, raised to the look's minimum height.
  height = std::max(look.minHeight, height + 2 * kVerticalPadding);
  // Width is never less than height, so an icon-only push button is at least square.
  return {std::max(width, height), height};
}

void drawToolButton(const QStyleOptionComplex* option, QPainter* painter, const QWidget* widget, const QStyle* style) {
  const auto* tool = qstyleoption_cast<const QStyleOptionToolButton*>(option);
  if (!tool) return;
  const bool checked = option->state & QStyle::State_On;
  ButtonState state = buttonState(option);
  // Only Sunken counts as pressed here; the checked state goes to iconButton separately.
  state.pressed = option->state & QStyle::State_Sunken;
  const ButtonLook look = ButtonLook::iconButton(scheme(), state, checked);

  const QRect button = style->subControlRect(QStyle::CC_ToolButton, tool, QStyle::SC_ToolButton, widget);
  const bool iconOnly = tool->toolButtonStyle == Qt::ToolButtonIconOnly || tool->text.isEmpty();
  QRectF halo = QRectF(button);
  if (iconOnly) {
    // A circle round the icon, however wide the button was stretched.
    const double side = std::min(halo.width(), halo.height());
    // A square of the shorter side, centred, so the state layer stays a circle.
    halo = QRectF(halo.center().x() - side / 2, halo.center().y() - side / 2, side, side);
  }
  // Half the shorter side as radius: a circle for icon-only buttons, a pill for buttons with text.
  fillRounded(painter, halo, std::min(halo.width(), halo.height()) / 2, look.stateLayer);

  // A copy of the option with its text colours replaced, so the base style's label uses
  // look.content.
  QStyleOptionToolButton label = *tool;
  label.rect = button;
  label.palette.setColor(QPalette::ButtonText, look.content);
  label.palette.setColor(QPalette::WindowText, look.content);
  style->drawControl(QStyle::CE_ToolButtonLabel, &label, painter, widget);

  // A split button's arrow fills its own subcontrol; a plain menu button gets a small 12 px arrow
  // in the bottom-right corner.
  if (tool->features & QStyleOptionToolButton::MenuButtonPopup) {
    const QRect arrow = style->subControlRect(QStyle::CC_ToolButton, tool, QStyle::SC_ToolButtonMenu, widget);
    Icons::paint(*painter, arrow, QStringLiteral("arrow_drop_down"), look.content, std::min(arrow.width(), 24));
  } else if (tool->features & QStyleOptionToolButton::HasMenu) {
    const QRect corner(button.right() - 11, button.bottom() - 11, 12, 12);
    Icons::paint(*painter, corner, QStringLiteral("arrow_drop_down"), look.content, 12);
  }
}

QSize toolButtonSize(const QStyleOption* option, const QSize& contents) {
  const auto* tool = qstyleoption_cast<const QStyleOptionToolButton*>(option);
  const bool iconOnly = !tool || tool->toolButtonStyle == Qt::ToolButtonIconOnly || tool->text.isEmpty();
  // Icon-only buttons get 8 px each side and labelled ones 12, with 8 px above and below.
  const int horizontal = iconOnly ? 16 : 24;
  QSize size(contents.width() + horizontal, contents.height() + 16);
  // Room for the separate arrow of a split button.
  if (tool && (tool->features & QStyleOptionToolButton::MenuButtonPopup)) size.rwidth() += 16;
  // Never smaller than the icon button's square.
  return size.expandedTo(QSize(ButtonLook::kIconButtonSize, ButtonLook::kIconButtonSize));
}

}  // namespace style_parts
