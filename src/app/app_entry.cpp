#include "app/app_entry.h"

#include "app/background_work.h"
#include "app/closing_guard.h"
#include "app/kelvo_suite_sound_recorder_app.h"
#include "app/left_behind.h"
#include "app/recording_import.h"
#include "app/recordings_library.h"
#include "app/start_up_recovery.h"
#include "base/detached.h"
#include "media/editor_files.h"
#include "media/share_folder.h"
#include "platform/end_signals.h"
#include "sound_recorder/active_recording.h"
#include "transcriber/transcription_settings.h"
#include "transcriber/whisper_transcriber.h"
#include "ui/navigator/navigator.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/style/app_scroll_behavior.h"
#include "ui/theme/style/kelvo_style.h"
#include "ui/theme/style/kelvo_tooltips.h"
#include "ui/theme/text_size.h"
#include "ui/theme/theme_choice.h"

#include <QApplication>
#include <QDir>
#include <QUrl>

QStringList filesToOpen(const QList<QByteArray>& arguments, const QString& workingFolder) {
  QStringList files;
  for (const QByteArray& argument : arguments) {
    if (argument.isEmpty() || argument.startsWith('-')) continue;
    const QString text = QString::fromUtf8(argument);
    if (text.startsWith(QStringLiteral("file:"))) {
      const QUrl address(text);
      if (address.isLocalFile() && QDir::isAbsolutePath(address.toLocalFile())) {
        files << QDir::cleanPath(address.toLocalFile());
      }
      continue;
    }
    files << QDir::cleanPath(QDir(workingFolder).absoluteFilePath(text));
  }
  return files;
}

QWidget* startApplication(const QList<QByteArray>& arguments) {
  QCoreApplication::setOrganizationName(QStringLiteral("Kelvo"));
  QCoreApplication::setApplicationName(QStringLiteral("kelvo_suite_sound_recorder"));
  // The chosen theme is read before the first frame, so a dark choice never flashes light.
  startDetached(ThemeChoice::load(), QStringLiteral("theme"));
  AppTheme::instance().followSystem();
  if (auto* application = qobject_cast<QApplication*>(QCoreApplication::instance())) {
    KelvoStyle::install(*application);
    KelvoToolTips::install(*application);
    AppScrollBehavior::install(*application);
  }
  // The first screen shows at once; the stored text size takes effect when it is read, the
  // transcriber when its settings are read and its model is in place.
  startDetached(TextSize::load(), QStringLiteral("text size"));
  TranscriptionSettings::instance().load();
  startDetached(KelvoTranscriber::ensureModel(), QStringLiteral("whisper auto-download"));
  // What an earlier run shared as a copy has had its time.
  startDetached(ShareFolder::instance().clear(), QStringLiteral("shared files"));
  QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, [] { closeBackgroundWork(); });
  startDetached(removeLeftBehindAtStart(), QStringLiteral("leftovers"));
  auto* root = new KelvoSuiteSoundRecorderApp();
  // A take under way is kept however the program is asked to end; only a close asks first.
  auto* guard = new ClosingGuard(root, KelvoSuiteSoundRecorderApp::navigator(), ActiveRecording::instance());
  QObject::connect(&EndSignals::instance(), &EndSignals::endRequested, guard, &ClosingGuard::endWithoutAsking);
  startDetached(recoverCutShortTakes(KelvoSuiteSoundRecorderApp::navigator(), RecordingsLibrary::instance()),
                QStringLiteral("recording recovery"));
  startDetached(removeEditorOrphans(RecordingsLibrary::instance(), EditorFiles::instance()),
                QStringLiteral("editor files"));
  const QStringList files = filesToOpen(arguments, QDir::currentPath());
  if (!files.isEmpty()) RecordingImport::instance().add(files);
  return root;
}
