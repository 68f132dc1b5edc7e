#pragma once

#include "ui/menu/kelvo_menu.h"

#include <QWidget>

// The card a popup menu shows: its rows on a raised, rounded surface. Choosing a row closes
// the menu's route with that row's value.
class KelvoMenuPanel : public QWidget {
  Q_OBJECT
public:
  explicit KelvoMenuPanel(const QList<KelvoMenuEntry>& entries, QWidget* parent = nullptr);

  // The see-through room round the card that its shadow takes.
  static int shadowRoom();

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  void choose(const QVariant& value);
};
