#include "ui/notification/notification_banner.h"

#include "ui/kit/kelvo_clamped_text.h"
#include "ui/notification/notification_bar.h"
#include "ui/notification/notification_countdown.h"
#include "ui/theme/style/kelvo_shadow_caster.h"
#include "ui/theme/style/kelvo_style.h"
#include "ui/theme/themed.h"

#include <QAccessible>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>

NotificationBanner::NotificationBanner(const QString& text, QColor background, QColor foreground,
                                       std::function<void()> dismiss, QWidget* parent)
    : QWidget(parent),
      _background(std::move(background)),
      _foreground(std::move(foreground)),
      // Wraps anywhere when it must, so a long file name is never cut off.
      _message(new KelvoClampedText(0, this)),
      _countdown(new NotificationCountdown(NotificationBar::timeFor(text), _foreground, dismiss, this)),
      _dismiss(new QPushButton(QStringLiteral("Dismiss"), this)) {
  setAccessibleName(text);
  _message->setText(text);
  QSizePolicy wide(QSizePolicy::Expanding, QSizePolicy::Preferred);
  wide.setHeightForWidth(true);
  _message->setSizePolicy(wide);
  _dismiss->setFlat(true);
  KelvoStyle::setButtonTone(_dismiss, ButtonTone::inverse);
  _dismiss->setCursor(Qt::PointingHandCursor);
  connect(_dismiss, &QPushButton::clicked, this, [dismiss] { dismiss(); });

  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(12, 4, 4, 4);
  row->setSpacing(8);
  row->addWidget(_message, 1, Qt::AlignVCenter);
  row->addWidget(_countdown);
  row->addWidget(_dismiss);

  Themed::follow(this, [this] {
    _message->setFont(Typography::font(TextRole::bodyMedium));
    _dismiss->setFont(Typography::font(TextRole::labelLarge));
    for (QWidget* part : {static_cast<QWidget*>(_message), static_cast<QWidget*>(_dismiss)}) {
      QPalette palette = part->palette();
      palette.setColor(QPalette::WindowText, _foreground);
      palette.setColor(QPalette::ButtonText, _foreground);
      part->setPalette(palette);
    }
  });

  // Cast from a sibling, so the countdown's ticks repaint only the figures.
  auto* shadow = new KelvoShadowCaster(this, 0);
  shadow->setShadows({{QColor(0, 0, 0, 90), 16, {0, 4}, 0}});
}

QString NotificationBanner::text() const { return _message->text(); }

int NotificationBanner::heightForWidth(int width) const {
  return layout() ? layout()->totalHeightForWidth(width) : sizeHint().height();
}

void NotificationBanner::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), _background);
}

// Screen readers speak every new message, as they would a live region.
void NotificationBanner::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  QAccessibleEvent alert(this, QAccessible::Alert);
  QAccessible::updateAccessibility(&alert);
}
