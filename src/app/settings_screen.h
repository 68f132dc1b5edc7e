#pragma once

#include <QWidget>

class KelvoAppBar;
class QVBoxLayout;

// The Settings screen: one scrolling column of setting cards.
class SettingsScreen : public QWidget {
  Q_OBJECT
public:
  explicit SettingsScreen(QWidget* parent = nullptr);

  KelvoAppBar* appBar() const { return _bar; }
  // Puts a card at the end of the column.
  void addCard(QWidget* card);

private:
  KelvoAppBar* _bar;
  QVBoxLayout* _cards;
};
