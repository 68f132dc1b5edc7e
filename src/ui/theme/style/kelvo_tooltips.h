#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QTimer>

class QApplication;
class QHelpEvent;
class QWidget;

// Tooltips in the program's callout look (CalloutLook): a dark rounded bubble shown above
// the control, 56 pixels from it and kept 16 inside its window's sides. An application-wide
// filter takes over QEvent::ToolTip for widgets with a tooltip and for the items of item
// views, waits until the pointer has rested 300 ms (counting the style's own wake-up delay),
// and hides the bubble when the pointer leaves, on any press or key, and when the window
// changes. The bubble is a child of the control's window, so no extra window is opened.
class KelvoToolTips : public QObject {
  Q_OBJECT
public:
  static KelvoToolTips& install(QApplication& app);

  // Shows text for control without waiting; anchor is the part of control it explains
  // (all of it when empty).
  void showNow(QWidget* control, const QString& text, const QRect& anchor = {});
  void hide();

  bool isShowing() const;
  QString text() const { return _text; }
  QWidget* control() const { return _control; }
  // The bubble without its shadow, in the coordinates of the control's window.
  QRect bubbleRect() const { return _bubbleRect; }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  explicit KelvoToolTips(QObject* parent);
  bool takeToolTip(QWidget* widget, QHelpEvent* event);
  void schedule(QWidget* control, const QString& text, const QRect& anchor);
  void layoutBubble();

  QTimer _wait;
  QPointer<QWidget> _control;
  QString _text;
  QRect _anchor;  // in the control's coordinates
  QRect _bubbleRect;
  QPointer<QWidget> _bubble;
};
