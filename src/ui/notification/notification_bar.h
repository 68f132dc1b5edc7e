#pragma once

#include <QPointer>
#include <QString>

#include <optional>

class OverlayEntry;
class QWidget;

// The one way screens report a short outcome: a banner over the top of the screen that
// counts down and goes by itself. At most one shows; a new message replaces it at once.
class NotificationBar {
public:
  // Shows text in the overlay that encloses context; does nothing when there is none.
  static void show(const QWidget* context, const QString& text);
  // 100 ms per UTF-16 unit, at least 1 s and at most 4 s.
  static int timeFor(const QString& text);

  // The banner on show and its text, for whoever needs to look.
  static OverlayEntry* currentEntry();
  static std::optional<QString> currentText();

private:
  static void dismiss(const QPointer<OverlayEntry>& entry);
};
