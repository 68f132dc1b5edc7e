#pragma once

#include "audio_editor/sound_wave_painter.h"
#include "audio_editor/waveform_gestures.h"

#include <QPointF>
#include <QWidget>

// The inputs both views draw: the sound's envelope, its length, the large view's window, the
// play line and the selection.
struct WaveformInputs {
  std::shared_ptr<const PeakPyramid> peaks;
  qint64 lengthMs = 0;
  SoundRange window;
  qint64 playMs = 0;
  std::optional<SoundRange> selection;
};

// The large waveform of the part of the sound in view, at least 160 high and as tall as its
// place allows. A click puts the play line, a drag selects (or moves the edge of the
// selection it starts on), the wheel, a pinch or Ctrl+wheel zoom around the pointer,
// Shift+wheel and a sideways swipe move the window. It keeps no state of the sound: every
// change goes to the page through the callbacks. It repaints only when what it draws changed.
class SoundWaveform : public QWidget {
  Q_OBJECT
 public:
  explicit SoundWaveform(WaveformGestures::Callbacks callbacks, QWidget* parent = nullptr);

  void setInputs(const WaveformInputs& inputs);
  const SoundWavePainter& painter() const { return _painter; }
  const WaveformGestures& gestures() const { return _gestures; }
  QSize sizeHint() const override;

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  void _setPainter(SoundWavePainter painter);
  SoundWavePainter _painterFor(const WaveformInputs& inputs) const;

  WaveformGestures _gestures;
  SoundWavePainter _painter;
  WaveformInputs _inputs;
  std::optional<QPointF> _pressedAt;
  bool _dragging = false;
  double _pinchScale = 1;
};

// The thin strip of the whole sound under the large view: it outlines the large view's
// window, and a tap or a sideways drag centres that window on the pointer.
class SoundOverview : public QWidget {
  Q_OBJECT
 public:
  explicit SoundOverview(std::function<void(SoundRange)> onWindow, QWidget* parent = nullptr);

  void setInputs(const WaveformInputs& inputs);
  const SoundWavePainter& painter() const { return _painter; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void _moveTo(double x);

  std::function<void(SoundRange)> _onWindow;
  SoundWavePainter _painter;
  WaveformInputs _inputs;
};
