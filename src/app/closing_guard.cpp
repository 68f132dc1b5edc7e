#include "app/closing_guard.h"

#include "base/detached.h"
#include "sound_recorder/active_recording.h"
#include "ui/dialogs/kelvo_dialog.h"
#include "ui/navigator/navigator.h"
#include "ui/navigator/overlay.h"

#include <QCoreApplication>

ClosingGuard::ClosingGuard(QWidget* root, Navigator* navigator, ActiveRecording& recording)
    : QObject(root), _root(root), _navigator(navigator), _recording(recording) {
  // Watches the whole application: the close of the window the root lies in, and every request
  // to quit (the session's end sends one, and so does quit()).
  QCoreApplication::instance()->installEventFilter(this);
}

void ClosingGuard::endWithoutAsking() {
  if (_mayEnd(false)) _end();
}

void ClosingGuard::_end() {
  _ended = true;
  if (_root) _root->window()->close();
  QCoreApplication::quit();
}

bool ClosingGuard::eventFilter(QObject* watched, QEvent* event) {
  const bool closing = event->type() == QEvent::Close && _root && watched == _root->window();
  const bool quitting = event->type() == QEvent::Quit && watched == QCoreApplication::instance();
  if ((closing || quitting) && !_mayEnd(closing)) {
    event->ignore();
    return true;
  }
  return false;
}

bool ClosingGuard::_mayEnd(bool ask) {
  if (_ended) return true;
  const bool busy = !_recording.idle() || _recording.saving().value();
  if (!busy) return true;
  if (_finishing) return false;
  if (ask && _recording.started() && !_recording.stopping()) {
    if (!_asking) startDetached(_ask(), QStringLiteral("closing question"));
    return false;
  }
  // Still starting (nothing recorded yet: Stop discards it), already stopping, or keeping a
  // take: nothing to ask about.
  startDetached(_finishThenEnd(true), QStringLiteral("closing"));
  return false;
}

QCoro::Task<> ClosingGuard::_ask() {
  QPointer<ClosingGuard> self(this);
  _asking = true;
  KelvoDialogSpec form;
  form.icon = {QStringLiteral("fiber_manual_record"), &ColorScheme::error};
  form.title = kQuestion;
  QPushButton* keepRecording = kelvoDialogButton(kKeepRecording, ButtonKind::text);
  QObject::connect(keepRecording, &QPushButton::clicked, keepRecording,
                   [keepRecording] { kelvoClosePopup(keepRecording); });
  form.actions = {kelvoDialogAction(kDiscard, ButtonKind::text, QStringLiteral("discard"), ButtonTone::danger),
                  keepRecording, kelvoDialogAction(kKeep, ButtonKind::filled, QStringLiteral("keep"))};
  // Asked from inside the navigator, whose dialogs lie over whatever screen is on show.
  QWidget* inside = _navigator ? static_cast<QWidget*>(_navigator->overlay()) : nullptr;
  const std::optional<QString> answer = co_await kelvoDialog<QString>(inside, std::move(form));
  if (!self) co_return;
  _asking = false;
  if (!answer || _finishing) co_return;  // no answer: the take goes on
  co_await _finishThenEnd(*answer == QStringLiteral("keep"));
}

QCoro::Task<> ClosingGuard::_finishThenEnd(bool keep) {
  QPointer<ClosingGuard> self(this);
  _finishing = true;
  if (!keep) co_await _recording.cancel();
  if (!self) co_return;
  // Also after a discard: a take kept earlier may still be on its way into the library.
  co_await _recording.finishForClosing();
  if (self) _end();
}
