#include "app/kelvo_suite_sound_recorder_app.h"

#include "app/record_screen_observer.h"
#include "app/recordings_page.h"
#include "sound_recorder/background_record_page.h"
#include "sound_recorder/recording_bar.h"
#include "media/now_playing_bar_host.h"
#include "ui/hints/kelvo_hints.h"
#include "ui/loupe/kelvo_hold_loupe.h"
#include "ui/navigator/nav_history.h"
#include "ui/navigator/navigator.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/text_size_scope.h"
#include "ui/theme/theme_cross_fade.h"

#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace {
constexpr std::chrono::milliseconds kHoldTime{500};

QPointer<Navigator>& navKey() {
  static QPointer<Navigator> key;
  return key;
}
}  // namespace

KelvoSuiteSoundRecorderApp::KelvoSuiteSoundRecorderApp(QWidget* parent)
    : QWidget(parent), _navigator(new Navigator()) {
  navKey() = _navigator;
  KelvoHints::install();
  _navigator->addObserver(&NavHistory::instance());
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
  ThemeCrossFade::install(this);
}

Navigator* KelvoSuiteSoundRecorderApp::navigator() { return navKey(); }

void KelvoSuiteSoundRecorderApp::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), AppTheme::instance().scheme().surface);
}
