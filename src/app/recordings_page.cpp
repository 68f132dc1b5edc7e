#include "app/recordings_page.h"

#include "app/settings_screen.h"
#include "ui/app_bar/icon_button.h"
#include "ui/app_bar/kelvo_app_bar.h"
#include "ui/navigator/navigator.h"

#include <QToolButton>
#include <QVBoxLayout>

RecordingsPage::RecordingsPage(QWidget* parent) : QWidget(parent) {
  QToolButton* settings = IconButton::make(QStringLiteral("settings"), QStringLiteral("Settings"));
  connect(settings, &QToolButton::clicked, this, &RecordingsPage::_settings);
  _bar = new KelvoAppBar(QStringLiteral("Sound Recorder"), {settings}, false, this);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(_bar);
  column->addStretch(1);
}

void RecordingsPage::_settings() {
  if (Navigator* navigator = Navigator::of(this)) {
    navigator->push(new PageRoute([] { return new SettingsScreen(); }, {QStringLiteral("settings"), {}}));
  }
}
