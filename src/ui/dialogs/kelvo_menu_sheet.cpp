/*
 * Builds a scrolling menu sheet: a title, an optional subtitle and one tile per entry, all inside
 * a FittingScrollArea, with the sheet's padding kept outside the scroller. Tapping a tile closes
 * the enclosing popup with that entry's value. The sheet filters the key presses of every tile so
 * Up and Down move focus, and it focuses the first tile when shown. Its height is the scroll
 * area's height for the padded inner width, and layout requests from inside become updateGeometry,
 * so whoever places the sheet measures it again.
 */
#include "ui/dialogs/kelvo_menu_sheet.h"

#include "ui/dialogs/fitting_scroll_area.h"
#include "ui/kit/kelvo_clamped_text.h"
#include "ui/kit/kelvo_elided_label.h"
#include "ui/kit/kelvo_icon_circle.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/kelvo_tint.h"
#include "ui/theme/kelvo_tokens.h"
#include "ui/theme/themed.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>

namespace {
constexpr double kIconDiameter = 40;
// The alpha applied to the tile's fill colour, which keeps the tiles faint against the sheet.
constexpr double kTileOpacity = 0.45;
constexpr int kTileGap = 4;
constexpr int kIconGap = 16;
// In QMargins order (left, top, right, bottom): 12 on the left, top and bottom, and 16 on the
// right.
constexpr QMargins kTilePadding{12, 12, 16, 12};
// 16 at the sides and bottom, 24 at the top; applied around the scroll area in resizeEvent.
constexpr QMargins kSheetPadding{16, 24, 16, 16};
constexpr int kSubtitleGap = 4;
constexpr int kTilesGap = 16;
}  // namespace

KelvoMenuSheetTile::KelvoMenuSheetTile(QString icon, QColor colour, QString title, QString subtitle, QVariant value,
                                       QWidget* parent)
    : KelvoTapTarget(parent),
      _value(std::move(value)),
      _circle(new KelvoIconCircle(std::move(icon), colour, kIconDiameter)) {
  // The same radius as the rounded fill drawn in paintEvent.
  setInkRadius(kelvo_tokens::kTileRadius);
  setAccessibleName(title);
  setAccessibleDescription(subtitle);

  auto* titleText = new KelvoClampedText(0);
  titleText->setText(title);
  Themed::text(titleText, TextRole::titleMedium, &ColorScheme::onSurface, 700);
  auto* words = new QVBoxLayout();
  words->setContentsMargins(0, 0, 0, 0);
  words->setSpacing(2);
  words->addWidget(titleText);
  // An empty subtitle adds no second text and no 2 of spacing.
  if (!subtitle.isEmpty()) {
    auto* subtitleText = new KelvoClampedText(0);
    subtitleText->setText(subtitle);
    Themed::text(subtitleText, TextRole::bodySmall, &ColorScheme::onSurfaceVariant);
    words->addWidget(subtitleText);
  }
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(kTilePadding);
  row->setSpacing(kIconGap);
  row->addWidget(_circle, 0, Qt::AlignVCenter);
  // A stretch of 1 gives the words all the width left after the circle and the 16 gap.
  row->addLayout(words, 1);
}

void KelvoMenuSheetTile::paintEvent(QPaintEvent*) {
  const ColorScheme& scheme = AppTheme::instance().scheme();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath shape;
  shape.addRoundedRect(QRectF(rect()), kelvo_tokens::kTileRadius, kelvo_tokens::kTileRadius);
  painter.fillPath(shape, withOpacity(scheme.surfaceContainerHighest, kTileOpacity));
  // Drawn after the fill so the ink lies on top of it.
  paintInk(painter);
}

KelvoMenuSheet::KelvoMenuSheet(QString title, QString subtitle, QList<Entry> entries, QWidget* parent)
    : QWidget(parent) {
  auto* inner = new QWidget();
  auto* column = new QVBoxLayout(inner);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* titleText = new KelvoElidedLabel(title);
  titleText->setAccessibleName(title);
  Themed::text(titleText, TextRole::titleLarge, &ColorScheme::onSurface, 700);
  column->addWidget(titleText);
  if (!subtitle.isEmpty()) {
    column->addSpacing(kSubtitleGap);
    auto* subtitleText = new KelvoClampedText(0);
    subtitleText->setText(subtitle);
    Themed::text(subtitleText, TextRole::bodyMedium, &ColorScheme::onSurfaceVariant);
    column->addWidget(subtitleText);
  }
  column->addSpacing(kTilesGap);
  for (const Entry& entry : entries) {
    // There is no gap before the first tile, because _tiles is still empty at that point.
    if (!_tiles.isEmpty()) column->addSpacing(kTileGap);
    auto* tile = new KelvoMenuSheetTile(entry.icon, entry.colour, entry.title, entry.subtitle, entry.value);
    // The value is captured by copy, so each tile closes the popup with its own entry's value.
    connect(tile, &KelvoTapTarget::tapped, this, [this, value = entry.value] { kelvoClosePopup(this, value); });
    // Routes each tile's key presses through eventFilter first, for Up and Down.
    tile->installEventFilter(this);
    column->addWidget(tile);
    _tiles.append(tile);
  }
  // The scroll area is parented to the sheet but not put in a layout; resizeEvent sets its
  // geometry.
  _scroll = new FittingScrollArea(inner, this);
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

// The padding lies outside the scrolling part, so its bar keeps clear of the rounded corners.
int KelvoMenuSheet::heightForWidth(int width) const {
  // For example, a width of 360 gives an inner width of 328 and a height of the scroll area's
  // height at 328 plus 40. Widths narrower than the padding give an inner width of 0.
  const int inner = std::max(0, width - kSheetPadding.left() - kSheetPadding.right());
  return _scroll->heightForWidth(inner) + kSheetPadding.top() + kSheetPadding.bottom();
}

QSize KelvoMenuSheet::sizeHint() const {
  // The sheet asks for its maximum width and the height that width needs.
  return {kelvo_tokens::kSheetMaxWidth, heightForWidth(kelvo_tokens::kSheetMaxWidth)};
}

void KelvoMenuSheet::resizeEvent(QResizeEvent*) { _scroll->setGeometry(rect().marginsRemoved(kSheetPadding)); }

bool KelvoMenuSheet::event(QEvent* event) {
  // A layout change inside is passed on as a changed size hint, so the sheet's placer lays it out
  // again.
  if (event->type() == QEvent::LayoutRequest) updateGeometry();
  return QWidget::event(event);
}

// The keyboard starts on the first choice.
void KelvoMenuSheet::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Only when focus is not already inside the sheet, so focus placed elsewhere in it first is
  // kept.
  if (!_tiles.isEmpty() && !isAncestorOf(focusWidget())) _tiles.first()->setFocus(Qt::PopupFocusReason);
}

bool KelvoMenuSheet::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
  const int key = static_cast<QKeyEvent*>(event)->key();
  if (key != Qt::Key_Up && key != Qt::Key_Down) return QWidget::eventFilter(watched, event);
  const qsizetype at = _tiles.indexOf(static_cast<KelvoMenuSheetTile*>(watched));
  // The watched object is not a tile, so the key press is let through unhandled.
  if (at < 0) return false;
  // Clamped, so Down on the last tile and Up on the first keep focus where it is. For example,
  // with 3 tiles, Down from index 2 gives 3, which is clamped back to 2.
  const qsizetype to = std::clamp<qsizetype>(key == Qt::Key_Down ? at + 1 : at - 1, 0, _tiles.size() - 1);
  _tiles.at(to)->setFocus(key == Qt::Key_Down ? Qt::TabFocusReason : Qt::BacktabFocusReason);
  // Scrolls so the newly focused tile is in view when the list is taller than the sheet.
  _scroll->ensureWidgetVisible(_tiles.at(to));
  // The key is consumed, so the tile never handles Up or Down itself.
  return true;
}
