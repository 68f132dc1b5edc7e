#pragma once

#include <QMargins>
#include <QString>
#include <QWidget>

#include <functional>

class QPushButton;

// The confirming button at the right end of an editing screen's app bar ("Done"): a compact
// filled button, at least 40 high, with an icon and a label on one line that never wraps, and
// no touch margin beyond its outer margin. Without an action it is disabled.
class KelvoBarConfirm : public QWidget {
  Q_OBJECT
public:
  KelvoBarConfirm(QString label, QString icon, std::function<void()> action, QMargins margin = {},
                  QWidget* parent = nullptr);

  void setAction(std::function<void()> action);
  bool hasAction() const { return static_cast<bool>(_action); }
  QPushButton* button() const { return _button; }

private:
  void refresh();

  QString _icon;
  std::function<void()> _action;
  QPushButton* _button;
};
