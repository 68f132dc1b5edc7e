#pragma once

#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class OverlayEntry;
class QWidget;

// A button on a banner that undoes or follows up what it says ("Undo", "Show in folder").
struct NotificationAction {
  QString label;
  // Pressed: runs once, and the banner goes.
  std::function<void()> run;
  // The banner went, whichever way (pressed, dismissed, timed out or replaced by another);
  // at once when it could not be shown at all. Called once.
  std::function<void()> gone;
};

// The one way screens report a short outcome: a banner over the top of the screen that
// counts down and goes by itself. At most one shows; a new message replaces it at once.
class NotificationBar {
public:
  // Shows text in the overlay that encloses context; does nothing when there is none.
  static void show(const QWidget* context, const QString& text);
  // The same with a button: the action is offered for as long as the banner shows, which is
  // at least kActionBannerMs. A banner with a button always replaces the one on show, even
  // one with the same words.
  static void show(const QWidget* context, const QString& text, NotificationAction action);
  // 100 ms per UTF-16 unit, at least 1 s and at most 4 s.
  static int timeFor(const QString& text);

  // The banner on show and its text, for whoever needs to look.
  static OverlayEntry* currentEntry();
  static std::optional<QString> currentText();

private:
  static void dismiss(const QPointer<OverlayEntry>& entry);
  static void insert(const QWidget* context, const QString& text, std::optional<NotificationAction> action);
};
