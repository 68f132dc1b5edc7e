#pragma once

#include <QColor>
#include <QWidget>

#include <functional>

class KelvoClampedText;
class QPushButton;
class NotificationCountdown;

// The banner across the top of the screen: the message, its countdown and "Dismiss".
class NotificationBanner : public QWidget {
  Q_OBJECT
public:
  NotificationBanner(const QString& text, QColor background, QColor foreground, std::function<void()> dismiss,
                     QWidget* parent = nullptr);

  QString text() const;
  KelvoClampedText* message() const { return _message; }
  NotificationCountdown* countdown() const { return _countdown; }
  QPushButton* dismissButton() const { return _dismiss; }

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
};
