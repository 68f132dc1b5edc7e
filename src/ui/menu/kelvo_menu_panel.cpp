/*
 * Draws a popup menu's card. The rows stack in a column set inside a transparent margin, and the
 * card's shadows are painted into that margin. A chosen row closes the enclosing route with its
 * value.
 */
#include "ui/menu/kelvo_menu_panel.h"

#include "ui/kit/kelvo_icon_menu_item.h"
#include "ui/navigator/route.h"
#include "ui/theme/app_theme.h"

#include "ui/theme/style/kelvo_shadow.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {
constexpr int kRadius = 16;

}  // namespace

// Room around the card for its shadow, the same raised look as the program's other menus.
int KelvoMenuPanel::shadowRoom() {
  int room = 0;
  for (const ShadowSpec& shadow : KelvoShadow::elevation6(Qt::black)) {
    // The room is the largest shadow reach plus its vertical offset, rounded up. For example,
    // reach 10 and offset 4.5 give 15.
    room = std::max(room, KelvoShadow::reach(shadow) + int(std::ceil(std::abs(shadow.offset.y()))));
  }
  return room;
}

KelvoMenuPanel::KelvoMenuPanel(const QList<KelvoMenuEntry>& entries, QWidget* parent) : QWidget(parent) {
  auto* column = new QVBoxLayout(this);
  const int room = shadowRoom();
  // The same room on every side as the card painted below, plus 8 px of padding above and below
  // the rows.
  column->setContentsMargins(room, room + 8, room, room + 8);
  column->setSpacing(0);
  for (const KelvoMenuEntry& entry : entries) {
    KelvoIconMenuItem* row = kelvoIconMenuItem(entry.icon, entry.colour, entry.label, entry.value,
                                               {.destructive = entry.destructive, .enabled = entry.enabled}, this);
    connect(row, &KelvoIconMenuItem::chosen, this, &KelvoMenuPanel::choose);
    column->addWidget(row);
  }
  // Repaints on theme changes, since paintEvent reads the scheme each time it runs.
  connect(&AppTheme::instance(), &ChangeNotifier::changed, this, qOverload<>(&QWidget::update));
}

void KelvoMenuPanel::choose(const QVariant& value) {
  // Outside a route, choosing does nothing.
  if (Route* route = Route::of(this)) route->close(value);
}

void KelvoMenuPanel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const ColorScheme& scheme = AppTheme::instance().scheme();
  const int room = shadowRoom();
  const QRectF card = QRectF(rect()).adjusted(room, room, -room, -room);
  for (const ShadowSpec& shadow : KelvoShadow::elevation6(scheme.shadow)) {
    KelvoShadow::paint(painter, card, kRadius, shadow);
  }
  QPainterPath path;
  path.addRoundedRect(card, kRadius, kRadius);
  painter.fillPath(path, scheme.surfaceContainerLow);
}
