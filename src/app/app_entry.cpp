#include "app/app_entry.h"

#include "app/kelvo_suite_sound_recorder_app.h"
#include "base/debug_log.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/text_size.h"

#include <QCoreApplication>

namespace {
// A load started without waiting must report its own failure: a dropped task swallows it.
void startDetached(QCoro::Task<> task, const QString& context) {
  QCoro::connect(std::move(task), qApp, [] {});
  (void)context;
}
}  // namespace

QWidget* startApplication(const QList<QByteArray>& arguments) {
  Q_UNUSED(arguments);
  QCoreApplication::setOrganizationName(QStringLiteral("Kelvo"));
  QCoreApplication::setApplicationName(QStringLiteral("kelvo_suite_sound_recorder"));
  AppTheme::instance().followSystem();
  startDetached(TextSize::load(), QStringLiteral("text size"));
  return new KelvoSuiteSoundRecorderApp();
}
