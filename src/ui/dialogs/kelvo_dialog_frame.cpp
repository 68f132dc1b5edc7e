/*
 * Lays out a dialog by hand: an optional icon circle, a title, content in a FittingScrollArea and
 * an actions block, top to bottom within fixed margins. heightsAt() measures each part at a width
 * and is shared by heightForWidth, the minimum size and place(), so what the frame asks for and
 * what it places agree. Only the content gives way when the frame is shorter than it wishes.
 * KelvoDialogActions puts its buttons in a row or a column, as popup_placement decides from their
 * count, the widest wish and the width.
 */
#include "ui/dialogs/kelvo_dialog_frame.h"

#include "ui/dialogs/fitting_scroll_area.h"
#include "ui/dialogs/popup_placement.h"
#include "ui/kit/kelvo_clamped_text.h"
#include "ui/kit/kelvo_icon_circle.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/style/kelvo_style.h"
#include "ui/theme/themed.h"

#include <QEvent>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

namespace {
constexpr int kMargin = 24;
constexpr int kBottomMargin = 16;
constexpr double kIconDiameter = 56;
constexpr int kIconGap = 12;
constexpr int kContentGap = 12;
constexpr int kActionsGap = 24;
constexpr double kWordsLineHeight = 1.4;

using popup_placement::ActionsArrangement;
}  // namespace

KelvoDialogActions::KelvoDialogActions(QList<QWidget*> actions, QWidget* parent)
    : QWidget(parent), _actions(std::move(actions)) {
  for (QWidget* action : _actions) {
    action->setParent(this);
    if (auto* button = qobject_cast<QPushButton*>(action)) {
      KelvoStyle::setButtonPlace(button, ButtonPlace::dialogActions);
      button->setAutoDefault(true);
      // The accessible name is the text without mnemonic ampersands, so "&Save" becomes "Save"; a
      // name already set is kept.
      if (button->accessibleName().isEmpty()) button->setAccessibleName(button->text().remove(QLatin1Char('&')));
    }
  }
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

// Searches from the end: the last filled button confirms; with none, the last action of any kind;
// with no actions, null.
QWidget* KelvoDialogActions::confirming() const {
  for (auto it = _actions.crbegin(); it != _actions.crend(); ++it) {
    auto* button = qobject_cast<QPushButton*>(*it);
    if (button && KelvoStyle::buttonKind(button) == ButtonKind::filled) return button;
  }
  return _actions.isEmpty() ? nullptr : _actions.last();
}

int KelvoDialogActions::widestWish() const {
  int widest = 0;
  for (const QWidget* action : _actions) widest = std::max(widest, action->sizeHint().width());
  return widest;
}

int KelvoDialogActions::heightForWidth(int width) const {
  const auto arrangement = popup_placement::arrangeActions(int(_actions.size()), widestWish(), width);
  int height = 0;
  for (const QWidget* action : _actions) {
    const int h = action->sizeHint().height();
    // In a row the height is the tallest's; in a column the heights add up, plus one column gap
    // between each pair, so two 40-high buttons give 80 plus one gap.
    height = arrangement == ActionsArrangement::row ? std::max(height, h) : height + h;
  }
  if (arrangement == ActionsArrangement::column && _actions.size() > 1) {
    height += popup_placement::kActionsColumnGap * int(_actions.size() - 1);
  }
  return height;
}

QSize KelvoDialogActions::sizeHint() const {
  const int width = std::max(this->width(), widestWish());
  // Wishes the widest single action's width, with the height measured at the current width or that
  // wish, whichever is larger.
  return {widestWish(), heightForWidth(width)};
}

// The height is taken at the current width, but at least 1, so an unsized widget still measures.
QSize KelvoDialogActions::minimumSizeHint() const { return {0, heightForWidth(std::max(width(), 1))}; }

void KelvoDialogActions::resizeEvent(QResizeEvent*) { place(); }

bool KelvoDialogActions::event(QEvent* event) {
  // A label or the text size changed: the buttons' wishes, and perhaps the arrangement, too.
  if (event->type() == QEvent::LayoutRequest) {
    updateGeometry();
    place();
  }
  return QWidget::event(event);
}

void KelvoDialogActions::place() {
  const int count = int(_actions.size());
  if (count == 0) return;
  const int w = width();
  if (popup_placement::arrangeActions(count, widestWish(), w) == ActionsArrangement::row) {
    // One action takes the whole width; otherwise each takes half of what the row gap leaves, so
    // width 300 gives (300 − kActionsRowGap) / 2 each.
    const int share = count == 1 ? w : (w - popup_placement::kActionsRowGap) / 2;
    // Side by side they share one height, the tallest's.
    const int rowHeight = heightForWidth(w);
    int x = 0;
    for (QWidget* action : _actions) {
      action->setGeometry(x, 0, share, rowHeight);
      x += share + popup_placement::kActionsRowGap;
    }
    return;
  }
  int y = 0;
  for (QWidget* action : _actions) {
    const int h = action->sizeHint().height();
    // In a column each action spans the whole width at its own wished height.
    action->setGeometry(0, y, w, h);
    y += h + popup_placement::kActionsColumnGap;
  }
}

KelvoDialogFrame::KelvoDialogFrame(Parts parts, QWidget* parent) : QWidget(parent) {
  const bool hasIcon = !parts.icon.symbol.isEmpty();
  const Qt::Alignment alignment = hasIcon ? Qt::AlignHCenter : Qt::AlignLeft;
  if (hasIcon) {
    // It starts with an invalid QColor; the follower below sets the colour from the role.
    _icon = new KelvoIconCircle(parts.icon.symbol, QColor(), kIconDiameter, {}, this);
    Themed::follow(_icon,
                   [icon = _icon, role = parts.icon.colour] { icon->setColour(AppTheme::instance().scheme().*role); });
  }
  if (!parts.title.isEmpty()) {
    _title = new KelvoClampedText(0, this);
    _title->setText(parts.title);
    _title->setAlignment(alignment);
    Themed::text(_title, TextRole::titleLarge, &ColorScheme::onSurface, 700);
  }
  if (parts.content) {
    _content = parts.content;
    // Text content takes the frame's alignment, centred under an icon and left otherwise; a QLabel
    // also keeps to the top.
    if (auto* words = qobject_cast<KelvoClampedText*>(_content)) words->setAlignment(alignment);
    if (auto* label = qobject_cast<QLabel*>(_content)) label->setAlignment(alignment | Qt::AlignTop);
    // The body's style for whatever the content holds, unless it chose its own.
    Themed::follow(_content, [content = _content] {
      const ColorScheme& scheme = AppTheme::instance().scheme();
      content->setFont(Typography::font(TextRole::bodyMedium));
      QPalette palette = content->palette();
      // Falls back to onSurface when the scheme leaves onSurfaceVariant invalid.
      const QColor ink = scheme.onSurfaceVariant.isValid() ? scheme.onSurfaceVariant : scheme.onSurface;
      palette.setColor(QPalette::WindowText, ink);
      content->setPalette(palette);
    });
    // The scroll area takes the content, so taller content scrolls instead of pushing the actions
    // out of the dialog.
    _contentArea = new FittingScrollArea(_content, this);
  }
  if (!parts.actions.isEmpty()) _actions = new KelvoDialogActions(std::move(parts.actions), this);

  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

QWidget* KelvoDialogFrame::words(const QString& text) {
  auto* words = new KelvoClampedText(0);
  words->setText(text);
  words->setLineHeight(kWordsLineHeight);
  return words;
}

QWidget* KelvoDialogFrame::preferredFocus() const { return _actions ? _actions->confirming() : nullptr; }

KelvoDialogFrame::Heights KelvoDialogFrame::heightsAt(int width) const {
  const int inner = std::max(0, width - 2 * kMargin);
  Heights h;
  // Each present part adds its height; absent parts stay 0.
  if (_icon) h.icon = _icon->height() + kIconGap;
  if (_title) h.title = _title->heightForWidth(inner);
  if (_contentArea) {
    // The gap above the content exists only when an icon or title stands above it.
    h.contentGap = (_icon || _title) ? kContentGap : 0;
    h.content = _contentArea->heightForWidth(inner);
  }
  if (_actions) {
    h.actionsGap = kActionsGap;
    h.actions = _actions->heightForWidth(inner);
  }
  return h;
}

int KelvoDialogFrame::heightForWidth(int width) const {
  const Heights h = heightsAt(width);
  // At width 400 with no icon, a 28-high title, 60 of content and 40 of actions: 24 + 28 + 12 + 60
  // + 24 + 40 + 16 = 204.
  return kMargin + h.icon + h.title + h.contentGap + h.content + h.actionsGap + h.actions + kBottomMargin;
}

QSize KelvoDialogFrame::sizeHint() const {
  // Before it has a width the frame wishes 400.
  const int width = this->width() > 0 ? this->width() : 400;
  return {width, heightForWidth(width)};
}

// All but the content must fit; the content may shrink to nothing and scroll.
QSize KelvoDialogFrame::minimumSizeHint() const {
  const int width = std::max(this->width(), 2 * kMargin);
  // The minimum width is the two margins, and the height drops the content's share: 204 − 60 = 144
  // for the frame above.
  return {2 * kMargin, heightForWidth(width) - heightsAt(width).content};
}

void KelvoDialogFrame::resizeEvent(QResizeEvent*) { place(); }

bool KelvoDialogFrame::event(QEvent* event) {
  // A part's wish changed (new text size, new words): the dialog's height follows.
  if (event->type() == QEvent::LayoutRequest) {
    updateGeometry();
    place();
  }
  return QWidget::event(event);
}

void KelvoDialogFrame::place() {
  const int inner = std::max(0, width() - 2 * kMargin);
  const Heights h = heightsAt(width());
  // Everything but the content, so the content's room is whatever the frame's height leaves.
  const int fixed = kMargin + h.icon + h.title + h.contentGap + h.actionsGap + h.actions + kBottomMargin;
  int y = kMargin;
  if (_icon) {
    // The icon is centred horizontally whatever the text alignment.
    _icon->move((width() - _icon->width()) / 2, y);
    y += h.icon;
  }
  if (_title) {
    _title->setGeometry(kMargin, y, inner, h.title);
    y += h.title;
  }
  if (_contentArea) {
    y += h.contentGap;
    // The content gets what is left, never more than it wishes nor below 0: height 180 with 144
    // fixed gives 36 of a wished 60, and the rest scrolls.
    const int room = std::clamp(height() - fixed, 0, h.content);
    _contentArea->setGeometry(kMargin, y, inner, room);
    y += room;
  }
  if (_actions) {
    y += h.actionsGap;
    // The actions sit below the content's actual room, so they stay inside a frame shorter than it
    // wishes.
    _actions->setGeometry(kMargin, y, inner, h.actions);
  }
}
