#pragma once

#include "ui/theme/color_scheme.h"
#include "ui/theme/style/button_look.h"

#include <QList>
#include <QMetaType>
#include <QPushButton>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

// Dialogs and sheets. Each is a popup route on the root navigator, above the current screen,
// and each is a function: it fills a frame and waits for the value the popup is closed with.
// The wait completes exactly once, with nothing when the popup goes without an answer (a tap
// outside, Escape, the window closing, another route replacing it).
//
// The caller may be gone by the time the answer comes (its screen was closed meanwhile). A
// caller that is a widget or any object that may go therefore guards itself across the wait:
//
//   QCoro::Task<> RecordingCard::rename() {
//     QPointer<RecordingCard> self(this);
//     const std::optional<QString> name = co_await askText(this, _name, KelvoTextKind::plain,
//                                                          "Rename", "Rename");
//     if (!self || !name) co_return;  // gone, or no answer: touch nothing
//     ...
//   }
//
// The dialog functions themselves never touch the context widget after it opened the popup.

// Whether a tap on the dimmed area, or Escape, closes a dialog without an answer.
enum class Dismissible { yes, no };

// The icon over a dialog's title: a symbol in a circle of diameter 56, in a colour role.
struct KelvoDialogIcon {
  QString symbol;  // empty: no icon
  ColorRole colour = &ColorScheme::primary;
};

// What a dialog shows: the parts of a KelvoDialogFrame, or a builder that makes the whole
// content (as a rule a KelvoDialogFrame of its own, for dialogs that need more than words).
struct KelvoDialogSpec {
  QString title;
  KelvoDialogIcon icon;
  QWidget* content = nullptr;  // taken; scrolls when taller than the room left
  QList<QWidget*> actions;     // taken; each closes the dialog with its own value
  std::function<QWidget*()> builder;
  Dismissible dismissible = Dismissible::yes;
  QWidget* focus = nullptr;  // takes the keyboard at once; by default the confirming action
};

namespace kelvo_dialog_detail {
QCoro::Task<QVariant> openDialog(QWidget* context, KelvoDialogSpec form);
QCoro::Task<QVariant> openSheet(QWidget* context, std::function<QWidget*()> builder);

template <typename T>
std::optional<T> answerAs(const QVariant& answer) {
  if (!answer.isValid() || answer.metaType() != QMetaType::fromType<T>()) return std::nullopt;
  return answer.value<T>();
}
}  // namespace kelvo_dialog_detail

// A modal dialog; completes with the value an action closed it with, or nothing.
template <typename T>
QCoro::Task<std::optional<T>> kelvoDialog(QWidget* context, KelvoDialogSpec form) {
  const QVariant answer = co_await kelvo_dialog_detail::openDialog(context, std::move(form));
  co_return kelvo_dialog_detail::answerAs<T>(answer);
}

// A modal bottom sheet holding what builder makes, kept above the bottom inset of the safe
// area; completes with the value it is closed with, or nothing when it is tapped away.
template <typename T>
QCoro::Task<std::optional<T>> kelvoSheet(QWidget* context, std::function<QWidget*()> builder) {
  const QVariant answer = co_await kelvo_dialog_detail::openSheet(context, std::move(builder));
  co_return kelvo_dialog_detail::answerAs<T>(answer);
}

// Closes the dialog or sheet that holds the widget with an answer (none: no answer).
void kelvoClosePopup(QWidget* inside, QVariant answer = {});

// A button for a dialog's actions, in the dialog look of its kind.
QPushButton* kelvoDialogButton(const QString& label, ButtonKind kind, ButtonTone tone = ButtonTone::accent);

// A dialog action that closes its dialog with value.
template <typename T>
QPushButton* kelvoDialogAction(const QString& label, ButtonKind kind, T value, ButtonTone tone = ButtonTone::accent) {
  QPushButton* button = kelvoDialogButton(label, kind, tone);
  QObject::connect(button, &QPushButton::clicked, button,
                   [button, value] { kelvoClosePopup(button, QVariant::fromValue(value)); });
  return button;
}
