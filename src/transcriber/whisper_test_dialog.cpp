/*
 * Shows the transcriber test as a dialog body that rebuilds itself from the WhisperTestRun it
 * owns. The constructor makes the run, draws the recording frame and then starts the run. Each
 * changed() signal reaches redraw. Within a running step, redraw only updates the status line and
 * bar. On a new step it swaps in a fresh frame with that step's icon, content and a single Cancel
 * or Close button. The shown main line is kept in _status so statusText() can report it.
 * openWhisperTest wraps the view in a dialog that cannot be dismissed and awaits it.
 */
#include "transcriber/whisper_test_dialog.h"

#include "ui/dialogs/kelvo_dialog.h"
#include "ui/dialogs/kelvo_dialog_frame.h"
#include "ui/kit/kelvo_progress_bar.h"
#include "ui/theme/themed.h"

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>

namespace {
using Step = WhisperTestRun::Step;

// Every label wraps and is centred. The colour defaults to onSurface, so only the error text
// passes another role.
QLabel* label(const QString& text, TextRole role, ColorRole colour = &ColorScheme::onSurface) {
  auto* widget = new QLabel(text);
  widget->setWordWrap(true);
  widget->setAlignment(Qt::AlignHCenter);
  Themed::text(widget, role, colour);
  return widget;
}

// Zero margins leave the spacing to the frame's own padding. addWidget reparents each part to box,
// which is returned unparented for the frame to take.
QWidget* column(QList<QWidget*> parts) {
  auto* box = new QWidget();
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(12);
  for (QWidget* part : parts) layout->addWidget(part);
  return box;
}

// Recording and failure use the error colour, and the other steps use primary. The empty icon
// after the switch covers a value outside the enum.
KelvoDialogIcon iconOf(Step step) {
  switch (step) {
    case Step::recording: return {QStringLiteral("mic"), &ColorScheme::error};
    case Step::transcribing: return {QStringLiteral("transcribe"), &ColorScheme::primary};
    case Step::done: return {QStringLiteral("check_circle"), &ColorScheme::primary};
    case Step::failed: return {QStringLiteral("error_outline"), &ColorScheme::error};
  }
  return {};
}
}  // namespace

// _run is a child of this view, so destroying the view destroys the run, whose destructor releases
// the microphone and removes the file. redraw runs before start, so a frame exists before the run
// can emit changed().
WhisperTestView::WhisperTestView(WhisperTranscriber& whisper, WhisperTestRun::MicFactory makeMic, QWidget* parent)
    : QWidget(parent), _run(new WhisperTestRun(whisper, std::move(makeMic), this)), _column(new QVBoxLayout(this)) {
  _column->setContentsMargins(0, 0, 0, 0);
  connect(_run, &WhisperTestRun::changed, this, &WhisperTestView::redraw);
  redraw();
  _run->start();
}

QString WhisperTestView::statusText() const { return _status; }

// Sizes follow the current frame, so the dialog resizes when a step swaps it.
QSize WhisperTestView::sizeHint() const { return _frame ? _frame->sizeHint() : QWidget::sizeHint(); }

int WhisperTestView::heightForWidth(int width) const { return _frame ? _frame->heightForWidth(width) : -1; }

void WhisperTestView::redraw() {
  const Step step = _run->step();
  // Within a step only the line and the bar move; a new step gets a new frame.
  if (_drawn == step && (step == Step::recording || step == Step::transcribing)) {
    showProgress();
    return;
  }
  // _drawn is empty on the first call, so the first call always builds a frame.
  QWidget* content = nullptr;
  switch (step) {
    case Step::recording: content = progressContent(TextRole::titleMedium, &ColorScheme::error); break;
    case Step::transcribing: content = progressContent(TextRole::bodyLarge, &ColorScheme::primary); break;
    case Step::done: content = doneContent(); break;
    case Step::failed: content = failedContent(); break;
  }
  // Running steps offer Cancel and finished ones Close. Either button closes the dialog and, with
  // it, the run.
  const bool running = step == Step::recording || step == Step::transcribing;
  QWidget* action = kelvoDialogAction(running ? QStringLiteral("Cancel") : QStringLiteral("Close"), ButtonKind::text,
                                      QVariant());
  auto* frame = new KelvoDialogFrame({iconOf(step), kTitle, content, {action}});
  // The old frame goes with the button that had the keys; its successor takes them.
  const bool hadFocus = _frame && _frame->isAncestorOf(QApplication::focusWidget());
  if (_frame) {
    _column->removeWidget(_frame);
    // The old frame is hidden at once, because deleteLater only removes it once control returns to
    // the event loop.
    _frame->hide();
    _frame->deleteLater();
  }
  _frame = frame;
  _column->addWidget(frame);
  if (hadFocus) action->setFocus(Qt::OtherFocusReason);
  _drawn = step;
  // Tells the layout that sizeHint and heightForWidth now come from the new frame.
  updateGeometry();
}

// A new label and bar are made for each frame. The QPointers to the old ones become null when the
// old frame is deleted. showProgress fills them before the frame is shown.
QWidget* WhisperTestView::progressContent(TextRole role, ColorRole fill) {
  _statusLabel = label(QString(), role);
  _bar = new KelvoProgressBar();
  _bar->setFillRole(fill);
  showProgress();
  return column({_statusLabel, _bar});
}

// While recording, the bar shows elapsed time: with kSeconds 5 and 3 seconds left it is (5 - 3) /
// 5 = 0.4. While transcribing, percent 42 gives "…42%" and 0.42. Percent 0 gives no number and a
// bar with no value.
void WhisperTestView::showProgress() {
  if (_run->step() == Step::recording) {
    const int left = _run->secondsLeft();
    _status = QStringLiteral("Say something now… %1").arg(left);
    _bar->setValue(double(WhisperTestRun::kSeconds - left) / WhisperTestRun::kSeconds);
  } else {
    const int percent = _run->percent();
    _status = percent > 0 ? QStringLiteral("The transcriber is writing it down… %1%").arg(percent)
                          : QStringLiteral("The transcriber is writing it down…");
    _bar->setValue(percent > 0 ? std::optional<double>(percent / 100.0) : std::nullopt);
  }
  _statusLabel->setText(_status);
}

QWidget* WhisperTestView::doneContent() {
  // An empty transcript is shown as kNothingHeard rather than as a blank line.
  _status = _run->heard().isEmpty() ? kNothingHeard : _run->heard();
  auto* heard = label(_status, TextRole::bodyLarge);
  heard->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  // took is in milliseconds. For example, 2345 ms becomes 2.345 s and prints as "2.3" with one
  // decimal.
  const double seconds = _run->took().count() / 1000.0;
  const QString took = QStringLiteral("It took %1 s for %2 s of sound. The transcriber is working.")
                           .arg(seconds, 0, 'f', 1)
                           .arg(WhisperTestRun::kSeconds);
  return column({label(QStringLiteral("The transcriber heard:"), TextRole::labelLarge), heard,
                 label(took, TextRole::bodySmall)});
}

QWidget* WhisperTestView::failedContent() {
  _status = _run->failure().isEmpty() ? QStringLiteral("Something went wrong.") : _run->failure();
  return column({label(_status, TextRole::bodyMedium, &ColorScheme::error)});
}

// The builder keeps whisper by reference, so it must outlive the dialog, while makeMic is copied
// into each view it builds. The dialog's bool result is awaited and discarded.
QCoro::Task<> openWhisperTest(QWidget* context, WhisperTranscriber& whisper, WhisperTestRun::MicFactory makeMic) {
  KelvoDialogSpec form;
  form.builder = [&whisper, makeMic] { return new WhisperTestView(whisper, makeMic); };
  form.dismissible = Dismissible::no;
  co_await kelvoDialog<bool>(context, std::move(form));
}
