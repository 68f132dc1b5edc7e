#pragma once

#include "ui/notification/notification_bar.h"

#include <QColor>
#include <QWidget>

#include <functional>
#include <optional>

class KelvoClampedText;
class QPushButton;
class NotificationCountdown;

// The banner across the top of the screen: the message, its countdown, the action's button
// when it has one, and "Dismiss".
class NotificationBanner : public QWidget {
  Q_OBJECT
public:
  NotificationBanner(const QString& text, QColor background, QColor foreground, std::function<void()> dismiss,
                     std::optional<NotificationAction> action = std::nullopt, QWidget* parent = nullptr);

  QString text() const;
  KelvoClampedText* message() const { return _message; }
  NotificationCountdown* countdown() const { return _countdown; }
  QPushButton* dismissButton() const { return _dismiss; }
  // The action's button, or none.
  QPushButton* actionButton() const { return _action; }
  // The banner was taken away: the action hears it once, on a later turn of the event loop.
  void wentAway();

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;

protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;

private:
  QColor _background;
  QColor _foreground;
  KelvoClampedText* _message;
  NotificationCountdown* _countdown;
  QPushButton* _dismiss;
  QPushButton* _action = nullptr;
  std::function<void()> _gone;
};
