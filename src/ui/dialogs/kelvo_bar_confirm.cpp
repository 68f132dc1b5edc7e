/*
 * Builds the app bar's confirm button: a filled QPushButton inside a fixed-size widget that
 * carries the outer margin. The button is enabled only while an action is set. refresh() redraws
 * its icon in onPrimary when enabled, or in onSurface at the disabled opacity when not. That
 * happens on every enabled change the watcher sees, on each theme change and in setAction().
 */
#include "ui/dialogs/kelvo_bar_confirm.h"

#include "ui/theme/app_theme.h"
#include "ui/theme/icons.h"
#include "ui/theme/kelvo_tint.h"
#include "ui/theme/style/kelvo_style.h"
#include "ui/theme/themed.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>

namespace {
constexpr int kIconSize = 18;

// Knows when the button is enabled or disabled, to draw its icon in the matching colour.
class EnabledWatcher : public QObject {
public:
  EnabledWatcher(QObject* parent, std::function<void()> changed) : QObject(parent), _changed(std::move(changed)) {}
  bool eventFilter(QObject*, QEvent* event) override {
    // Returns false so the button still gets the event; the watcher only listens.
    if (event->type() == QEvent::EnabledChange) _changed();
    return false;
  }

private:
  std::function<void()> _changed;
};
}  // namespace

KelvoBarConfirm::KelvoBarConfirm(QString label, QString icon, std::function<void()> action, QMargins margin,
                                 QWidget* parent)
    : QWidget(parent), _icon(std::move(icon)), _button(new QPushButton(label)) {
  KelvoStyle::setButtonKind(_button, ButtonKind::filled);
  KelvoStyle::setButtonPlace(_button, ButtonPlace::appBar);
  _button->setAccessibleName(label);
  _button->setIconSize(QSize(kIconSize, kIconSize));
  _button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  _button->setCursor(Qt::PointingHandCursor);
  connect(_button, &QPushButton::clicked, this, [this] {
    // The action may replace itself; run a copy.
    if (auto action = _action) action();
  });
  // The watcher is parented to the button, so it is destroyed with the button.
  _button->installEventFilter(new EnabledWatcher(_button, [this] { refresh(); }));

  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(margin);
  row->setSpacing(0);
  row->addWidget(_button, 0, Qt::AlignVCenter);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

  Themed::follow(this, [this] { refresh(); });
  // Runs last, once the button and layout exist, and so also sets the first enabled state and
  // icon.
  setAction(std::move(action));
}

void KelvoBarConfirm::setAction(std::function<void()> action) {
  _action = std::move(action);
  _button->setEnabled(hasAction());
  refresh();
}

void KelvoBarConfirm::refresh() {
  const ColorScheme& scheme = AppTheme::instance().scheme();
  const QColor ink =
      _button->isEnabled() ? scheme.onPrimary : withOpacity(scheme.onSurface, ButtonLook::kDisabledContentOpacity);
  _button->setIcon(Icons::icon(_icon, ink));
}
