#pragma once

#include <QToolButton>

#include <functional>

// An action of a screen's bar that may move into the bar's "More" menu: an icon button
// with its label as tooltip in the bar, a row with icon and label in the menu.
class BarAction : public QToolButton {
  Q_OBJECT
public:
  BarAction(QString icon, QString label, std::function<void()> action, QWidget* parent = nullptr);

  const QString& iconName() const { return _icon; }
  const QString& label() const { return _label; }
  void trigger() const;

private:
  QString _icon;
  QString _label;
  std::function<void()> _action;
};

// Blank room among a bar's actions; counts its width when the bar fits its actions.
class BarSpacer : public QWidget {
  Q_OBJECT
public:
  explicit BarSpacer(int width = 0, QWidget* parent = nullptr);
  int spacerWidth() const { return _width; }

private:
  int _width;
};
