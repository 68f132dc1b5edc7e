/*
 * Builds the banner: a row with the wrapping message, the countdown, an optional action button and
 * Dismiss, over a solid background. One dismiss callback serves Dismiss, the action button after
 * it runs, and the countdown's timeout. The banner reports its height for a width, so a placement
 * can size it to the message. It hands its action's gone callback to the event loop once it is
 * removed.
 */
#include "ui/notification/notification_banner.h"

#include "ui/kit/kelvo_clamped_text.h"
#include "ui/notification/notification_bar.h"
#include "ui/notification/notification_countdown.h"
#include "ui/theme/kelvo_tokens.h"
#include "ui/theme/style/kelvo_shadow_caster.h"
#include "ui/theme/style/kelvo_style.h"
#include "ui/theme/themed.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>

NotificationBanner::NotificationBanner(const QString& text, QColor background, QColor foreground,
                                       std::function<void()> dismiss, std::optional<NotificationAction> action,
                                       QWidget* parent)
    : QWidget(parent),
      _background(std::move(background)),
      _foreground(std::move(foreground)),
      // Wraps anywhere when it must, so a long file name is never cut off.
      _message(new KelvoClampedText(0, this)),
      _countdown(new NotificationCountdown(
          action ? std::max(NotificationBar::timeFor(text), kelvo_tokens::kActionBannerMs) : NotificationBar::timeFor(text),
          _foreground, dismiss, this)),
      _dismiss(new QPushButton(QStringLiteral("Dismiss"), this)) {
  setAccessibleName(text);
  _message->setText(text);
  QSizePolicy wide(QSizePolicy::Expanding, QSizePolicy::Preferred);
  // Height-for-width lets the layout make the banner taller when the message wraps; heightForWidth
  // below relies on it.
  wide.setHeightForWidth(true);
  _message->setSizePolicy(wide);
  _dismiss->setFlat(true);
  KelvoStyle::setButtonTone(_dismiss, ButtonTone::inverse);
  _dismiss->setCursor(Qt::PointingHandCursor);
  connect(_dismiss, &QPushButton::clicked, this, [dismiss] { dismiss(); });
  if (action) {
    // gone is kept apart from the button, so wentAway can call it however the banner goes.
    _gone = std::move(action->gone);
    _action = new QPushButton(action->label, this);
    _action->setFlat(true);
    KelvoStyle::setButtonTone(_action, ButtonTone::inverse);
    _action->setCursor(Qt::PointingHandCursor);
    // run may be empty; the banner is dismissed either way.
    connect(_action, &QPushButton::clicked, this, [run = std::move(action->run), dismiss] {
      if (run) run();
      dismiss();
    });
  }

  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(12, 4, 4, 4);
  row->setSpacing(8);
  // Stretch 1 gives the message all the width the other parts leave.
  row->addWidget(_message, 1, Qt::AlignVCenter);
  row->addWidget(_countdown);
  if (_action) row->addWidget(_action);
  row->addWidget(_dismiss);

  Themed::follow(this, [this] {
    _message->setFont(Typography::font(TextRole::bodyMedium));
    _dismiss->setFont(Typography::font(TextRole::labelLarge));
    if (_action) _action->setFont(Typography::font(TextRole::labelLarge, 700));
    // The list holds a null when there is no action button, and the loop skips it.
    for (QWidget* part : {static_cast<QWidget*>(_message), static_cast<QWidget*>(_dismiss),
                          static_cast<QWidget*>(_action)}) {
      if (!part) continue;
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

void NotificationBanner::wentAway() {
  if (!_gone) return;
  // Later: what it does may show a banner of its own while this one is still being removed.
  QMetaObject::invokeMethod(QCoreApplication::instance(), std::exchange(_gone, {}), Qt::QueuedConnection);
}

int NotificationBanner::heightForWidth(int width) const {
  // Includes the layout's margins, so the top placement gets the full height for the width it
  // offers.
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
