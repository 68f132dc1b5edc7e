/*
 * Runs the recording screen over the one shared ActiveRecording. recordAudio begins a take and
 * then pushes the screen; when the route is left, its completion calls stopUnlessKeptAway, which
 * stops the take unless keepWhenAway is on. The page redraws on every change of the recording and
 * closes itself once the recording is idle with no error. Buttons and keys start coroutines
 * detached: Stop closes the page after the stop finishes, and Cancel first asks whether to
 * discard, keep or save a take that has started.
 */
#include "sound_recorder/background_record_page.h"

#include "base/detached.h"
#include "sound_recorder/record_looks.h"
#include "sound_recorder/record_view.h"
#include "ui/app_bar/kelvo_app_bar.h"
#include "ui/dialogs/kelvo_dialog.h"
#include "ui/navigator/nav_history.h"
#include "ui/navigator/navigator.h"
#include "ui/theme/themed.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// The recording screen shows the one recording there is: Forward never builds it again.
class RecordRoute : public PageRoute {
public:
  using PageRoute::PageRoute;
  bool isStandardPage() const override { return false; }
};

// Leaving the screen with "Record when this screen is not active" cleared ends the take and
// keeps its file.
void stopUnlessKeptAway() {
  ActiveRecording& recording = ActiveRecording::instance();
  if (ActiveRecording::keepWhenAway().value()) return;
  // A take still waiting on its microphone is stopped too. The stop is started detached because
  // the navigator's completion handler cannot wait for it.
  if (recording.started() || recording.starting()) startDetached(recording.stop(), QStringLiteral("recording stop"));
}

QWidget* stillRecordingContent() {
  auto* text = new QLabel(QStringLiteral("The recording is still going. What would you like to do with it?"));
  text->setWordWrap(true);
  Themed::text(text, TextRole::bodyMedium, &ColorScheme::onSurfaceVariant);
  return text;
}
}  // namespace

QFuture<ActiveRecording::Result> recordAudio(QWidget* context, std::shared_ptr<LiveRecordingTranscript> transcript) {
  // begin comes before the screen opens. While a take is under way it returns that take's result,
  // and openRecordView returns early if the screen is already shown.
  QFuture<ActiveRecording::Result> result = ActiveRecording::instance().begin(std::move(transcript));
  openRecordView(context);
  return result;
}

void openRecordView(QWidget* context) {
  // Only one recording screen at a time: while the recording's pageOpen holds true, nothing is
  // pushed.
  if (ActiveRecording::instance().pageOpen().value()) return;
  auto* navigator = qobject_cast<Navigator*>(context);
  if (!navigator) navigator = Navigator::rootOf(context);
  // With no navigator found, the take started by recordAudio still runs, only without a screen.
  if (!navigator) return;
  auto* route = new RecordRoute([] { return new BackgroundRecordPage(); }, {kRecordRouteName, {}});
  // The push's future completes when the route is left. The continuation takes the recording as
  // its context, not the page, so it still runs after the page is destroyed.
  navigator->push(route).then(&ActiveRecording::instance(), [](const QVariant&) { stopUnlessKeptAway(); });
}

BackgroundRecordPage::BackgroundRecordPage(QWidget* parent)
    : QWidget(parent), _recording(ActiveRecording::instance()) {
  _bar = new KelvoAppBar(QStringLiteral("Record audio"), {}, true, this);
  // The callbacks are, in order, pause or resume, stop and cancel. The last two run as detached
  // coroutines with a label.
  _view = new RecordView({[this] { _pauseOrResume(); },
                          [this] { startDetached(_stop(), QStringLiteral("recording stop")); },
                          [this] { startDetached(_cancel(), QStringLiteral("recording cancel")); }});
  auto* scroll = new QScrollArea;
  scroll->setWidget(_view);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  // Neither the viewport nor the view fills its background, so the page's own background shows
  // through.
  scroll->viewport()->setAutoFillBackground(false);
  _view->setAutoFillBackground(false);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(_bar);
  column->addWidget(scroll, 1);

  // Space and Escape reach the screen when no control of it takes them first.
  setFocusPolicy(Qt::StrongFocus);
  connect(&_recording, &ChangeNotifier::changed, this, [this] {
    _redraw();
    // A take that has ended (by Stop here or on the bar, or by itself when the microphone
    // went away or the disk filled) leaves nothing to show; the page that kept it says so.
    if (_recording.idle() && !_recording.error()) _close();
  });
  // The clock's ticks and the level readings decide whether the microphone hears nothing.
  connect(&_recording.elapsed(), &ChangeNotifier::changed, this, &BackgroundRecordPage::_showNotices);
  // changed only fires on later changes, so the first state is drawn here.
  _redraw();
}

void BackgroundRecordPage::_redraw() {
  RecordView::State state;
  state.error = _recording.error();
  state.started = _recording.started();
  state.paused = _recording.paused();
  _view->setState(state);
  _view->follow(&_recording.elapsed(), &_recording.level());
  // Before the take has started no source is known, so the device line stays empty.
  _view->setDevice(_recording.started() ? _recording.source().name : QString());
  _showNotices();
}

void BackgroundRecordPage::_showNotices() {
  QStringList notices;
  const MicrophoneSource source = _recording.source();
  // The "not connected" notice names the chosen device that was missing when the take fell back to
  // another input.
  if (_recording.started() && source.fellBack()) notices << RecordLooks::notConnectedNotice(source.missing);
  if (RecordLooks::showsNoSound(_recording.started() && !_recording.paused(), _recording.heardSound(),
                                _recording.elapsed().value())) {
    notices << RecordLooks::kNoSoundNotice;
  }
  _view->setNotices(notices);
}

void BackgroundRecordPage::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // After the navigator has placed the keyboard on the route, so Space and Escape work at once.
  QTimer::singleShot(0, this, [this] {
    // Focus is taken only when nothing inside the page holds it already, so a control the
    // navigator focused keeps it.
    if (isVisible() && !isAncestorOf(QApplication::focusWidget())) setFocus(Qt::OtherFocusReason);
  });
}

void BackgroundRecordPage::keyPressEvent(QKeyEvent* event) {
  // Only a bare key is handled; Space or Escape with a modifier goes on to the base class.
  if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier) {
    _pauseOrResume();
    event->accept();
    return;
  }
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    // Going back leaves the route, and its completion then decides through stopUnlessKeptAway
    // whether the take goes on.
    NavHistory::instance().back(this);
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

void BackgroundRecordPage::_pauseOrResume() {
  // A take that is still starting cannot be paused or resumed yet.
  if (!_recording.started()) return;
  if (_recording.paused()) {
    startDetached(_recording.resume(), QStringLiteral("recording resume"));
  } else {
    startDetached(_recording.pause(), QStringLiteral("recording pause"));
  }
}

QCoro::Task<> BackgroundRecordPage::_stop() {
  // The page may be destroyed during the await, for example when the changed handler closes it as
  // the recording turns idle.
  QPointer<BackgroundRecordPage> self(this);
  co_await _recording.stop();
  if (self) _close();
}

QCoro::Task<> BackgroundRecordPage::_cancel() {
  QPointer<BackgroundRecordPage> self(this);
  // Only a take that has started asks first; one still starting is cancelled at once.
  if (_recording.started()) {
    KelvoDialogSpec form;
    form.icon = {QStringLiteral("fiber_manual_record"), &ColorScheme::error};
    form.title = QStringLiteral("Still recording");
    form.content = stillRecordingContent();
    QPushButton* keep = kelvoDialogButton(QStringLiteral("Keep recording"), ButtonKind::text);
    // Keep closes the dialog without a value, so answer is empty and the recording goes on.
    QObject::connect(keep, &QPushButton::clicked, keep, [keep] { kelvoClosePopup(keep); });
    form.actions = {kelvoDialogAction(QStringLiteral("Discard"), ButtonKind::text, QStringLiteral("discard"),
                                      ButtonTone::danger),
                    keep, kelvoDialogAction(QStringLiteral("Save"), ButtonKind::filled, QStringLiteral("save"))};
    const std::optional<QString> answer = co_await kelvoDialog<QString>(this, std::move(form));
    if (!self || !answer) co_return;  // gone, or no answer: the recording goes on
    if (*answer == QStringLiteral("save")) {
      // Save ends the take exactly as the Stop button does.
      co_await _stop();
      co_return;
    }
  }
  co_await _recording.cancel();
  if (self) _close();
}

void BackgroundRecordPage::_close() {
  Route* route = Route::of(this);
  // Both the changed handler and _stop may call this, so a route that is no longer active is left
  // alone.
  if (!route || !route->isActive()) return;
  Navigator* navigator = route->navigator();
  // A route that is the navigator's last one is never popped.
  if (navigator && navigator->canPop()) route->close();
}
