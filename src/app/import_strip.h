#pragma once

#include <QWidget>

class KelvoProgressBar;
class QLabel;
class RecordingImport;

// The line over the home list while files are being added: which one, how far, how many wait.
// It takes no room while nothing is being added.
class ImportStrip : public QWidget {
  Q_OBJECT
public:
  explicit ImportStrip(RecordingImport& import, QWidget* parent = nullptr);

  QString text() const;
  KelvoProgressBar* bar() const { return _bar; }

private:
  void _redraw();

  RecordingImport& _import;
  QLabel* _label;
  KelvoProgressBar* _bar;
};
