/*
 * Paints popup menus and their items, and sizes each item row. When a QMenu has a translucent
 * background, the panel is a rounded, shadowed card inset by kMenuShadowMargin. Each item is then
 * clipped to that same card, so highlights follow its corners; otherwise panel and items fill the
 * widget square. Items run from the leading edge as a check or icon column, the label, a
 * right-aligned shortcut and a submenu arrow, and menuItemSize reserves the same widths.
 */
#include "ui/theme/icons.h"
#include "ui/theme/kelvo_tint.h"
#include "ui/theme/style/kelvo_shadow.h"
#include "ui/theme/style/style_parts.h"

#include <QComboBox>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOption>

namespace style_parts {
namespace {
constexpr double kMenuRadius = 16;
constexpr int kItemHeight = 48;
constexpr int kItemPadding = 12;
constexpr int kLeadingIcon = 24;
constexpr int kGap = 12;
constexpr int kShortcutGap = 24;
constexpr int kSeparatorHeight = 17;
constexpr int kMinimumWidth = 112;

// The inset leaves a 12-pixel border on every side for the shadow to spread into; without a shadow
// the panel fills the whole rect.
QRectF panelRect(const QRect& rect, const QWidget* widget) {
  const int margin = hasMenuShadow(widget) ? kMenuShadowMargin : 0;
  return QRectF(rect.adjusted(margin, margin, -margin, -margin));
}

// The column is kept when the menu has any checkable item or any icon, not just this item, so the
// labels of all items in a menu line up.
bool hasLeadingColumn(const QStyleOptionMenuItem* item) {
  return item->menuHasCheckableItems || item->maxIconWidth > 0 || item->checkType != QStyleOptionMenuItem::NotCheckable;
}
}  // namespace

bool hasMenuShadow(const QWidget* widget) {
  // Only a translucent QMenu has transparent space around the panel in which a shadow can show.
  return qobject_cast<const QMenu*>(widget) && widget->testAttribute(Qt::WA_TranslucentBackground);
}

void drawMenuPanel(const QStyleOption* option, QPainter* painter, const QWidget* widget) {
  const ColorScheme& s = scheme();
  const QRectF panel = panelRect(option->rect, widget);
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  if (hasMenuShadow(widget)) {
    // Each layer of the elevation shadow is painted around the panel's rounded shape before the
    // fill covers its middle.
    for (const ShadowSpec& shadow : KelvoShadow::elevation6(s.shadow)) KelvoShadow::paint(*painter, panel, kMenuRadius, shadow);
  }
  painter->restore();
  // Without a shadow the corners stay square, since an opaque widget has no transparent corners to
  // show through.
  fillRounded(painter, panel, hasMenuShadow(widget) ? kMenuRadius : 0, s.surfaceContainerLow);
}

void drawMenuItem(const QStyleOption* option, QPainter* painter, const QWidget* widget) {
  const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
  if (!item) return;
  const ColorScheme& s = scheme();
  const bool enabled = option->state & QStyle::State_Enabled;
  const QRect rect = option->rect;
  painter->save();
  if (hasMenuShadow(widget)) {
    // Items reach the panel's edges; its round corners cut them.
    QPainterPath panel;
    // The clip is built from the widget's full rect, not the item's, so it matches the panel that
    // drawMenuPanel drew.
    panel.addRoundedRect(panelRect(widget->rect(), widget), kMenuRadius, kMenuRadius);
    painter->setClipPath(panel, Qt::IntersectClip);
  }

  if (item->menuItemType == QStyleOptionMenuItem::Separator) {
    // A separator is a one-pixel line across its row's vertical centre; restore is called before
    // the early return so the clip does not leak to later painting.
    const int y = rect.center().y();
    painter->fillRect(QRect(rect.left(), y, rect.width(), 1), s.outlineVariant);
    painter->restore();
    return;
  }
  // A disabled item gets no highlight even when selected; a press deepens the highlight from 8 to
  // 10 percent.
  if (enabled && (option->state & QStyle::State_Selected)) {
    painter->fillRect(rect, withOpacity(s.onSurface, option->state & QStyle::State_Sunken ? 0.10 : 0.08));
  }

  const QColor ink = enabled ? s.onSurface : withOpacity(s.onSurface, 0.38);
  const QColor quiet = enabled ? s.onSurfaceVariant : withOpacity(s.onSurface, 0.38);
  QRect content = rect.adjusted(kItemPadding, 0, -kItemPadding, 0);
  // Rects are built as for left-to-right, and visual() mirrors them within the item's rect.
  auto visual = [&](const QRect& r) { return QStyle::visualRect(option->direction, rect, r); };

  if (hasLeadingColumn(item)) {
    const QRect lead = visual(QRect(content.left(), content.top(), kLeadingIcon, content.height()));
    // A checked item shows the check or radio glyph in place of its own icon; an unchecked item
    // shows its icon if it has one.
    const bool checked = item->checkType != QStyleOptionMenuItem::NotCheckable && item->checked;
    if (checked) {
      Icons::paint(*painter, lead, item->checkType == QStyleOptionMenuItem::Exclusive ? QStringLiteral("radio_button_checked")
                                                                                      : QStringLiteral("check"),
                   quiet, kLeadingIcon);
    } else if (!item->icon.isNull()) {
      item->icon.paint(painter, lead, Qt::AlignCenter, enabled ? QIcon::Normal : QIcon::Disabled);
    }
    // With the column, the label starts 36 pixels further in, the same 24 + 12 that menuItemSize
    // adds.
    content.setLeft(content.left() + kLeadingIcon + kGap);
  }
  if (item->menuItemType == QStyleOptionMenuItem::SubMenu) {
    const QRect arrow = visual(QRect(content.right() - kLeadingIcon + 1, content.top(), kLeadingIcon, content.height()));
    Icons::paint(*painter, arrow,
                 option->direction == Qt::RightToLeft ? QStringLiteral("arrow_left") : QStringLiteral("arrow_right"), quiet,
                 kLeadingIcon);
    content.setRight(content.right() - kLeadingIcon);
  }

  // Text after the first tab is the shortcut, drawn right-aligned in the quieter colour; the label
  // before the tab is drawn left-aligned in the same content rect.
  const qsizetype tab = item->text.indexOf(QLatin1Char('\t'));
  const QString label = tab < 0 ? item->text : item->text.left(tab);
  painter->setFont(item->font);
  const int flags = Qt::AlignVCenter | Qt::TextShowMnemonic | Qt::TextSingleLine;
  if (tab >= 0) {
    painter->setPen(quiet);
    painter->drawText(visual(content), flags | Qt::AlignRight, item->text.mid(tab + 1));
  }
  painter->setPen(ink);
  painter->drawText(visual(content), flags | Qt::AlignLeft, label);
  painter->restore();
}

QSize menuItemSize(const QStyleOption* option, const QSize& offered, const QWidget* widget) {
  const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
  if (!item) return offered;
  // A drop-down's list offers its whole row rectangle (as tall as the list may be), not the
  // label's size: measure the label.
  const QSize contents = qobject_cast<const QComboBox*>(widget)
                             ? QSize(item->fontMetrics.horizontalAdvance(item->text), item->fontMetrics.height())
                             : offered;
  // A separator keeps the offered width but always has the fixed 17-pixel height.
  if (item->menuItemType == QStyleOptionMenuItem::Separator) return {contents.width(), kSeparatorHeight};
  // Example: a 60 by 20 label with a leading column and no submenu gives 24 + 60 + 36 + 24 = 144
  // wide and 48 tall. Rows are never shorter than 48 or narrower than 112.
  int width = 2 * kItemPadding + contents.width();
  if (hasLeadingColumn(item)) width += kLeadingIcon + kGap;
  if (item->menuItemType == QStyleOptionMenuItem::SubMenu) width += kLeadingIcon;
  // Room between the label and the column of shortcuts QMenu adds after it.
  width += kShortcutGap;
  return {std::max(width, kMinimumWidth), std::max(kItemHeight, contents.height())};
}

}  // namespace style_parts
