/*
 * Builds the root widget. The navigator is created once and stored in a file-level QPointer, so
 * the static helpers and navigator() can reach it. It is wrapped in the recording bar, the
 * now-playing bar, a text-size scope and the hold loupe. The constructor then pushes the home
 * route, repaints when the theme changes, and turns the import's added and refused signals into
 * banners on the home page. Drag and drop passes local files from outside the window to the same
 * import.
 */
#include "app/kelvo_suite_sound_recorder_app.h"

#include "app/record_screen_observer.h"
#include "app/recording_import.h"
#include "app/recordings_page.h"
#include "sound_recorder/background_record_page.h"
#include "sound_recorder/recording_bar.h"
#include "media/now_playing_bar_host.h"
#include "ui/hints/kelvo_hints.h"
#include "ui/kit/file_drag.h"
#include "ui/loupe/kelvo_hold_loupe.h"
#include "ui/navigator/nav_history.h"
#include "ui/navigator/navigator.h"
#include "ui/notification/notification_bar.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/text_size_scope.h"
#include "ui/theme/theme_cross_fade.h"

#include <QDropEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace {
constexpr std::chrono::milliseconds kHoldTime{500};

// A QPointer, so once the navigator is destroyed, navigator() and say() get null instead of a
// dangling pointer.
QPointer<Navigator>& navKey() {
  static QPointer<Navigator> key;
  return key;
}

// The banner lies over whichever screen shows; the home screen is always there to anchor it.
void say(const QString& text) {
  Navigator* navigator = navKey();
  // Says nothing when there is no navigator or no RecordingsPage among its children.
  if (auto* home = navigator ? navigator->findChild<RecordingsPage*>() : nullptr) NotificationBar::show(home, text);
}

// Files dragged from elsewhere; a card dragged within the window is not added again.
QStringList droppedFiles(const QDropEvent* event) {
  // Qt gives a non-null source only when the drag began inside this application, so such a drag
  // yields no files.
  return event->source() ? QStringList() : FileDrag::localFiles(event->mimeData());
}
}  // namespace

KelvoSuiteSoundRecorderApp::KelvoSuiteSoundRecorderApp(QWidget* parent)
    : QWidget(parent), _navigator(new Navigator()) {
  navKey() = _navigator;
  KelvoHints::install();
  _navigator->addObserver(&NavHistory::instance());
  // Static, so every instance of this class shares one observer, and it lives for the rest of the
  // run.
  static RecordScreenObserver recordScreens;
  _navigator->addObserver(&recordScreens);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  // Above every screen: the recording bar, then the now-playing bar. A tap on the recording bar
  // opens the recording screen again.
  auto* recordingBar = new RecordingBarHost(new NowPlayingBarHost(_navigator), [] {
    if (Navigator* navigator = navKey()) openRecordView(navigator);
  });
  // A resting finger magnifies whatever lies under it, on every screen.
  layout->addWidget(new KelvoHoldLoupe(new TextSizeScope(recordingBar), kHoldTime));

  _navigator->push(new PageRoute([] { return new RecordingsPage(); }, {QStringLiteral("/"), {}}));
  connect(&AppTheme::instance(), &ChangeNotifier::changed, this, qOverload<>(&QWidget::update));
  setAcceptDrops(true);
  RecordingImport& import = RecordingImport::instance();
  connect(&import, &RecordingImport::added, this,
          [](const QString&, const QString& name) { say(QStringLiteral("Added: ") + name); });
  connect(&import, &RecordingImport::refused, this, [](const QString& sentence) { say(sentence); });
  ThemeCrossFade::install(this);
}

Navigator* KelvoSuiteSoundRecorderApp::navigator() { return navKey(); }

void KelvoSuiteSoundRecorderApp::dragEnterEvent(QDragEnterEvent* event) {
  // Accepting as a copy on enter and again on every move keeps the drop allowed; ignoring it tells
  // the drag it cannot land here.
  if (droppedFiles(event).isEmpty()) return event->ignore();
  event->setDropAction(Qt::CopyAction);
  event->accept();
}

void KelvoSuiteSoundRecorderApp::dragMoveEvent(QDragMoveEvent* event) {
  if (droppedFiles(event).isEmpty()) return event->ignore();
  event->setDropAction(Qt::CopyAction);
  event->accept();
}

void KelvoSuiteSoundRecorderApp::dropEvent(QDropEvent* event) {
  const QStringList files = droppedFiles(event);
  if (files.isEmpty()) return event->ignore();
  event->setDropAction(Qt::CopyAction);
  event->accept();
  RecordingImport::instance().add(files);
}

void KelvoSuiteSoundRecorderApp::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), AppTheme::instance().scheme().surface);
}
