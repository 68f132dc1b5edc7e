#include "ui/menu/kelvo_menu_panel.h"

#include "ui/kit/kelvo_icon_menu_item.h"
#include "ui/navigator/route.h"
#include "ui/theme/app_theme.h"

#include <QGraphicsDropShadowEffect>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {
constexpr int kRadius = 16;
}

KelvoMenuPanel::KelvoMenuPanel(const QList<KelvoMenuEntry>& entries, QWidget* parent) : QWidget(parent) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(8, 8, 8, 8);
  column->setSpacing(0);
  for (const KelvoMenuEntry& entry : entries) {
    KelvoIconMenuItem* row = kelvoIconMenuItem(entry.icon, entry.colour, entry.label, entry.value,
                                               {.destructive = entry.destructive, .enabled = entry.enabled}, this);
    connect(row, &KelvoIconMenuItem::chosen, this, &KelvoMenuPanel::choose);
    column->addWidget(row);
  }
  auto* shadow = new QGraphicsDropShadowEffect(this);
  shadow->setBlurRadius(18);
  shadow->setOffset(0, 3);
  shadow->setColor(QColor(0, 0, 0, 70));
  setGraphicsEffect(shadow);
  connect(&AppTheme::instance(), &ChangeNotifier::changed, this, qOverload<>(&QWidget::update));
}

void KelvoMenuPanel::choose(const QVariant& value) {
  if (Route* route = Route::of(this)) route->close(value);
}

void KelvoMenuPanel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath path;
  path.addRoundedRect(QRectF(rect()), kRadius, kRadius);
  painter.fillPath(path, AppTheme::instance().scheme().surfaceContainerLow);
}
