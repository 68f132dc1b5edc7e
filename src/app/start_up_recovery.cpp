#include "app/start_up_recovery.h"

#include "app/recordings_library.h"
#include "app/recordings_page.h"
#include "sound_recorder/take_recovery.h"
#include "ui/navigator/navigator.h"
#include "ui/notification/notification_bar.h"

#include <QPointer>

QCoro::Task<> recoverCutShortTakes(Navigator* navigator, RecordingsLibrary& library) {
  QPointer<Navigator> guard(navigator);
  TakeRecovery recovery([&library](QString source, QString name) { return library.keep(source, name); });
  const QStringList waited = co_await recovery.keepWaiting();
  const QStringList names = co_await recovery.recover();
  QStringList said;
  if (!waited.isEmpty()) said << TakeRecovery::waitedMessage(waited);
  if (!names.isEmpty()) said << TakeRecovery::message(names);
  if (said.isEmpty() || !guard) co_return;
  // The banner lies over whichever screen shows; the home screen is always there to anchor it.
  if (auto* home = guard->findChild<RecordingsPage*>()) NotificationBar::show(home, said.join(QStringLiteral(". ")));
}
