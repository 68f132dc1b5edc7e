#pragma once

#include "audio_editor/editor_tool_rules.h"

#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class QLabel;
class QSlider;

// A line that names a value and a slider that sets it: the content of the editor's number
// questions. The line and the slider's tooltip follow the slider at once.
class NumberChooser : public QWidget {
  Q_OBJECT
 public:
  explicit NumberChooser(EditorToolRules::NumberQuestion question, QWidget* parent = nullptr);

  double value() const;
  QSlider* slider() const { return _slider; }
  QLabel* lineLabel() const { return _line; }

 signals:
  void valueChanged(double value);

 private:
  void _redraw();

  EditorToolRules::NumberQuestion _question;
  QLabel* _line;
  QSlider* _slider;
};

// The editor's question for one number ("Put in silence", "Louder or quieter", "Speed"): the
// chosen value on "Apply", nothing on "Cancel" or when the dialog goes without an answer.
QCoro::Task<std::optional<double>> askNumber(QWidget* context, EditorToolRules::NumberQuestion question);

// "Bass and treble": both gains in whole decibels on "Apply", both starting at 0.
struct ShelfGains {
  double bassDb = 0;
  double trebleDb = 0;
};
QCoro::Task<std::optional<ShelfGains>> askBassAndTreble(QWidget* context);

// The platform's file-open dialog for "Add a sound", over the window of `context`, with the
// one group "Sounds"; nothing when it is closed without a file.
QCoro::Task<std::optional<QString>> askForSoundFile(QWidget* context);
