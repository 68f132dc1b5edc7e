#pragma once

#include <QWidget>

// Wraps the program's content so everything inside draws at the chosen text size and
// redraws at once when it changes: the base font of every widget below follows the scale,
// and widgets with a role of the type scale follow it themselves.
class TextSizeScope : public QWidget {
  Q_OBJECT
public:
  explicit TextSizeScope(QWidget* child, QWidget* parent = nullptr);

private:
  void apply();
};
