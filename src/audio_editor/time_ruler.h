#pragma once

#include "audio_editor/ruler_marks.h"
#include "audio_editor/sound_range.h"

#include <QWidget>

#include <functional>
#include <vector>

// The time ruler over the large waveform: ticks and times of the window in view, following
// its zoom, and a mark where the play line is. A click or a drag on it puts the play line
// there and leaves the selection as it is.
class TimeRuler : public QWidget {
  Q_OBJECT
 public:
  explicit TimeRuler(std::function<void(qint64 ms)> onMove, QWidget* parent = nullptr);

  void setView(SoundRange window, qint64 lengthMs, qint64 playMs);
  // The times written on it now, left to right.
  QStringList labels() const;
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  // The marks in view, without the times that would not fit.
  std::vector<RulerMarks::Mark> _marks() const;
  void _moveTo(double x);

  std::function<void(qint64)> _onMove;
  SoundRange _window;
  qint64 _lengthMs = 0;
  qint64 _playMs = 0;
};
