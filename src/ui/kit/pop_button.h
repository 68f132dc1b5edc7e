#pragma once

#include "ui/kit/pop_surface.h"

#include <QString>

class KelvoBusyDot;
class KelvoSymbol;
class QLabel;

// A card's large main button on a pop surface: an icon (or a busy dot while busy) and a bold
// label, centred. It can be tapped only when it has an action and is not busy.
class PopButton : public PopSurface {
  Q_OBJECT
public:
  PopButton(QString label, std::function<void()> action, QString icon = QStringLiteral("check"), bool busy = false,
            QWidget* parent = nullptr);

  QString label() const { return _labelText; }
  void setLabel(const QString& label);
  bool isBusy() const { return _busy; }
  void setBusy(bool busy);
  // The action to run once not busy; none disables the button.
  void setAction(std::function<void()> action) override;
  // Has an action and is not busy.
  bool isActive() const;

  KelvoBusyDot* busyDot() const { return _dot; }
  KelvoSymbol* iconView() const { return _icon; }
  QLabel* labelView() const { return _label; }

private:
  void refresh();
  void paintContent();

  QString _labelText;
  std::function<void()> _buttonAction;
  bool _busy;
  KelvoBusyDot* _dot;
  KelvoSymbol* _icon;
  QLabel* _label;
};
