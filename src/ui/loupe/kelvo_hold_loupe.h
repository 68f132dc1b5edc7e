#pragma once

#include "base/value_holder.h"

#include <QHash>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <optional>

class LoupeLayer;
class QScrollBar;
class QWindow;

// Wraps the whole program: a finger resting on the screen for the hold time brings up two
// lenses, above and below it, that show what lies under it at 1.5 times its size and follow
// it until it lifts. Over the focused text field a pill says what lifting offers, and the
// field's copy and paste menu opens after the lift. It only watches: touches reach the
// program as usual. Touch screens only, one finger at a time.
class KelvoHoldLoupe : public QWidget {
  Q_OBJECT
public:
  static constexpr std::chrono::milliseconds kHintRecheck{150};
  static constexpr std::chrono::milliseconds kMenuDelay{200};

  KelvoHoldLoupe(QWidget* child, std::chrono::milliseconds hold, QWidget* parent = nullptr);
  ~KelvoHoldLoupe() override;

  // Where the lenses look (this widget's coordinates), or none while no lens shows.
  const ValueHolder<std::optional<QPointF>>& lensPosition() const { return _lens; }
  // The pill's text, or none.
  const ValueHolder<std::optional<QString>>& hint() const { return _hint; }
  bool isHolding() const { return _timer.isActive(); }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

private:
  void watchWindow();
  void _down(int pointer, QPointF at);
  void _move(QPointF at);
  void _up(bool lifted);
  void _stop();
  void _holdReached();
  QCoro::Task<> _readClipboard();
  void _sayHint();
  void _showAt(QPointF at);
  void _watchScrolling();
  void _onScroll(QScrollBar* bar, int value);
  void _openFieldMenu();

  QWidget* _child;
  LoupeLayer* _layer;
  QPointer<QWindow> _window;
  QTimer _timer;
  std::optional<int> _pointer;
  std::optional<QPointF> _last;
  ValueHolder<std::optional<QPointF>> _lens;
  ValueHolder<std::optional<QString>> _hint;
  bool _clipboardHasText = false;
  double _scrolled = 0;
  QHash<QScrollBar*, int> _scrollValues;
  QList<QMetaObject::Connection> _scrollWatch;
};

// The drawing above the program: the two lenses and the pill. Never takes pointer events.
class LoupeLayer : public QWidget {
  Q_OBJECT
public:
  LoupeLayer(const ValueHolder<std::optional<QPointF>>& lens, const ValueHolder<std::optional<QString>>& hint,
             QWidget* parent);
  // The program's picture around the lens position, at its own size.
  void setPicture(QPixmap picture) { _picture = std::move(picture); }
  QRectF pillRect() const;

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  void paintLens(QPainter& painter, const QRectF& lens) const;

  const ValueHolder<std::optional<QPointF>>& _lens;
  const ValueHolder<std::optional<QString>>& _hint;
  QPixmap _picture;
};
