#pragma once

#include <QHash>
#include <QKeySequence>
#include <QList>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class EditorTools;
class KelvoFoldCard;
class QLayout;
class QPushButton;

// The editor's "Edit" and "Effects" fold cards: one outlined button per tool, in rows that wrap,
// all disabled while an operation runs. The buttons that need a number or a file ask for it
// first; the rest go straight to EditorTools.
class EditorToolCards : public QWidget {
  Q_OBJECT
 public:
  // Asks for a sound file to add; nothing when the user picks none.
  using AskForSound = std::function<QCoro::Task<std::optional<QString>>(QWidget* context)>;

  explicit EditorToolCards(EditorTools& tools, QWidget* parent = nullptr);

  KelvoFoldCard* editCard() const { return _editCard; }
  KelvoFoldCard* effectsCard() const { return _effectsCard; }
  // A tool's button by its label, or null.
  QPushButton* button(const QString& label) const { return _buttons.value(label); }
  // The platform's file-open dialog unless replaced (tests pick their own file).
  void setAskForSound(AskForSound ask) { _askForSound = std::move(ask); }

 private:
  struct Tool {
    QString label;
    QString icon;
    QString tip;
    std::function<QCoro::Task<>()> run;
    QKeySequence keys;  // the key doing the same on the waveform, if any
  };
  QWidget* _buildEdit();
  QWidget* _buildEffects();
  void _add(QLayout* row, Tool tool);
  void _redraw();

  QCoro::Task<> _putInSilence();
  QCoro::Task<> _addSound();
  QCoro::Task<> _louderOrQuieter();
  QCoro::Task<> _speed();
  QCoro::Task<> _bassAndTreble();

  EditorTools& _tools;
  AskForSound _askForSound;
  KelvoFoldCard* _editCard;
  KelvoFoldCard* _effectsCard;
  QHash<QString, QPushButton*> _buttons;
};
