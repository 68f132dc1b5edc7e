#include "ui/menu/kelvo_menu_panel.h"

#include "ui/navigator/route.h"
#include "ui/theme/app_theme.h"

#include <QGraphicsDropShadowEffect>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int kRadius = 16;
}

KelvoMenuPanel::KelvoMenuPanel(const QList<KelvoMenuEntry>& entries, QWidget* parent) : QWidget(parent) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(8, 8, 8, 8);
  column->setSpacing(0);
  for (const KelvoMenuEntry& entry : entries) {
    auto* row = new QPushButton(entry.label, this);
    row->setEnabled(entry.enabled);
    connect(row, &QPushButton::clicked, this, [this, value = entry.value] { choose(value); });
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
