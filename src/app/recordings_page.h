#pragma once

#include <QWidget>

class KelvoAppBar;

// The home screen.
class RecordingsPage : public QWidget {
  Q_OBJECT
public:
  explicit RecordingsPage(QWidget* parent = nullptr);

  KelvoAppBar* appBar() const { return _bar; }

private:
  void _settings();

  KelvoAppBar* _bar;
};
