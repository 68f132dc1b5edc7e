#pragma once

#include <QWidget>

class NavHistory;
class QToolButton;

// Back and Forward, enabled as the history allows and redrawn whenever it changes.
class NavButtons : public QWidget {
  Q_OBJECT
public:
  explicit NavButtons(QWidget* parent = nullptr);
  NavButtons(NavHistory& history, QWidget* parent = nullptr);

  QToolButton* backButton() const { return _back; }
  QToolButton* forwardButton() const { return _forward; }
  void refresh();

protected:
  void showEvent(QShowEvent* event) override;

private:
  NavHistory& _history;
  QToolButton* _back;
  QToolButton* _forward;
};
