/*
 * Opens dialogs and sheets as popup routes on the root navigator and hands back the value they
 * close with. openDialog builds the content from a builder or from the spec's parts, picks the
 * focus and wraps it in a dialog surface. openSheet wraps a builder's widget in a sheet surface.
 * Both go through open(), which pushes the route and awaits its answer. Placement asks the surface
 * for its wished height at a width.
 */
#include "ui/dialogs/kelvo_dialog.h"

#include "ui/dialogs/kelvo_dialog_frame.h"
#include "ui/dialogs/kelvo_popup_surface.h"
#include "ui/dialogs/popup_placement.h"
#include "ui/navigator/navigator.h"
#include "ui/theme/style/kelvo_style.h"

#include <qcoro/qcorofuture.h>

namespace kelvo_dialog_detail {
namespace {
int wishedHeight(QWidget* content, int width) {
  return content->hasHeightForWidth() ? content->heightForWidth(width) : content->sizeHint().height();
}

// Pushes the popup on the root navigator and waits for its answer. Nothing here touches the
// context after the push: it may be gone by the time the answer comes.
QCoro::Task<QVariant> open(QWidget* context, QWidget* surface, PopupRoute::Options options, QWidget* focus) {
  Navigator* navigator = Navigator::rootOf(context);
  // With no root navigator no route takes the surface, so it is deleted here and the wait ends
  // with an invalid QVariant, which answerAs turns into nothing.
  if (!navigator) {
    delete surface;
    co_return QVariant();
  }
  QFuture<QVariant> answer = navigator->push(new PopupRoute([surface] { return surface; }, std::move(options)));
  // Focus is set only after the push has placed the surface in its route.
  if (focus) focus->setFocus(Qt::PopupFocusReason);
  co_return co_await answer;
}
}  // namespace

QCoro::Task<QVariant> openDialog(QWidget* context, KelvoDialogSpec form) {
  QWidget* content = nullptr;
  if (form.builder) {
    content = form.builder();
    // The parts not used would be left behind.
    delete form.content;
    qDeleteAll(form.actions);
  } else {
    content = new KelvoDialogFrame({form.icon, form.title, form.content, std::move(form.actions)});
  }
  QWidget* focus = form.focus;
  // Without an explicit focus, the frame's confirming action takes it, looked up in the content
  // itself or among its children; content without a frame leaves focus unset.
  if (!focus) {
    auto* frame = qobject_cast<KelvoDialogFrame*>(content);
    if (!frame) frame = content->findChild<KelvoDialogFrame*>();
    if (frame) focus = frame->preferredFocus();
  }
  PopupRoute::Options options;
  options.kind = PopupRoute::Kind::dialog;
  options.barrier = PopupRoute::Barrier::dimmed;
  options.dismissible = form.dismissible == Dismissible::yes;
  options.placement = [](const QRect& area, QWidget* surface) {
    // popup_placement gets the route's area and a function that measures the surface's wished
    // height at a width.
    return popup_placement::dialog(area, [surface](int width) { return wishedHeight(surface, width); });
  };
  return open(context, new KelvoPopupSurface(content, PopupSurfaceStyle::dialog()), std::move(options), focus);
}

QCoro::Task<QVariant> openSheet(QWidget* context, std::function<QWidget*()> builder) {
  PopupRoute::Options options;
  options.kind = PopupRoute::Kind::sheet;
  options.barrier = PopupRoute::Barrier::dimmed;
  options.dismissible = true;
  options.placement = [](const QRect& area, QWidget* surface) {
    const Navigator* navigator = Navigator::of(surface);
    // The sheet keeps clear of the navigator's bottom safe-area inset; with no navigator found the
    // inset is 0.
    const int bottomInset = navigator ? navigator->safeArea().bottom() : 0;
    return popup_placement::sheet(area, bottomInset, [surface](int width) { return wishedHeight(surface, width); });
  };
  return open(context, new KelvoPopupSurface(builder(), PopupSurfaceStyle::sheet()), std::move(options), nullptr);
}
}  // namespace kelvo_dialog_detail

void kelvoClosePopup(QWidget* inside, QVariant answer) {
  // Does nothing when the widget is in no route.
  if (Route* route = Route::of(inside)) route->close(std::move(answer));
}

QPushButton* kelvoDialogButton(const QString& label, ButtonKind kind, ButtonTone tone) {
  auto* button = new QPushButton(label);
  KelvoStyle::setButtonKind(button, kind);
  KelvoStyle::setButtonTone(button, tone);
  KelvoStyle::setButtonPlace(button, ButtonPlace::dialogActions);
  button->setAccessibleName(label);
  button->setCursor(Qt::PointingHandCursor);
  return button;
}
