#pragma once

#include "ui/dialogs/kelvo_dialog.h"

#include <QList>
#include <QWidget>

class FittingScrollArea;
class KelvoClampedText;
class KelvoIconCircle;

// A dialog's actions: up to two side by side at equal widths, more one under the other, the
// first leftmost or topmost. Buttons among them take the dialog look (at least 48 high, 16 of
// inner space, text buttons on a filled surface) and Enter presses the one that has the focus.
class KelvoDialogActions : public QWidget {
  Q_OBJECT
public:
  explicit KelvoDialogActions(QList<QWidget*> actions, QWidget* parent = nullptr);

  const QList<QWidget*>& actions() const { return _actions; }
  // The last filled button, else the last action: where the keyboard starts.
  QWidget* confirming() const;

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

protected:
  void resizeEvent(QResizeEvent* event) override;
  bool event(QEvent* event) override;

private:
  int widestWish() const;
  void place();

  QList<QWidget*> _actions;
};

// The layout of a dialog, inside 24 of margin (16 at the bottom): an icon in a circle, the
// title, the content and the actions. The content scrolls when it is taller than the room
// left, while the icon, the title and the actions stay in view. With an icon, the title and
// text content are centred.
class KelvoDialogFrame : public QWidget {
  Q_OBJECT
public:
  struct Parts {
    KelvoDialogIcon icon;
    QString title;
    QWidget* content = nullptr;  // taken
    QList<QWidget*> actions;     // taken
  };

  explicit KelvoDialogFrame(Parts parts, QWidget* parent = nullptr);

  // Content made of words: the body style, 1.4 lines high, wrapped.
  static QWidget* words(const QString& text);

  KelvoIconCircle* iconCircle() const { return _icon; }
  KelvoClampedText* titleText() const { return _title; }
  QWidget* content() const { return _content; }
  FittingScrollArea* contentArea() const { return _contentArea; }
  KelvoDialogActions* actions() const { return _actions; }
  QWidget* preferredFocus() const;

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

protected:
  void resizeEvent(QResizeEvent* event) override;
  bool event(QEvent* event) override;

private:
  struct Heights {
    int icon = 0, title = 0, contentGap = 0, content = 0, actionsGap = 0, actions = 0;
  };
  Heights heightsAt(int width) const;
  void place();

  KelvoIconCircle* _icon = nullptr;
  KelvoClampedText* _title = nullptr;
  QWidget* _content = nullptr;
  FittingScrollArea* _contentArea = nullptr;
  KelvoDialogActions* _actions = nullptr;
};
