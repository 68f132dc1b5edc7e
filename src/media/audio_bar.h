#pragma once

#include <QString>
#include <QWidget>

#include <chrono>
#include <optional>

class KelvoBusyDot;
class KelvoClampedText;
class QToolButton;
class SeekSlider;

// What the inline player's drawing shows.
struct AudioBarState {
  bool playing = false;
  std::chrono::milliseconds position{0};
  std::chrono::milliseconds length{0};  // zero: not known
  bool canSeek = false;
  bool loading = false;
  std::optional<QString> error;

  bool operator==(const AudioBarState&) const = default;
};

// The inline player's drawing: the play or pause button (a busy circle while
// loading), the position slider, the speed button it is given at the right, and
// under them the time or the error. It draws and reports presses; it decides
// nothing.
class AudioBar : public QWidget {
  Q_OBJECT
public:
  using Ms = std::chrono::milliseconds;

  explicit AudioBar(QWidget* speedButton, QWidget* parent = nullptr);

  void setState(const AudioBarState& state);
  const AudioBarState& state() const { return _state; }

  // "1:05": the time format of both players.
  static QString clockText(Ms time);

  QToolButton* playButton() const { return _play; }
  KelvoBusyDot* busy() const { return _busy; }
  SeekSlider* slider() const { return _slider; }
  KelvoClampedText* timeLine() const { return _time; }

signals:
  void toggleRequested();
  void seekRequested(std::chrono::milliseconds position);

private:
  void _redraw();
  void _paintButton();

  AudioBarState _state;
  QWidget* _busyBox;
  KelvoBusyDot* _busy;
  QToolButton* _play;
  SeekSlider* _slider;
  KelvoClampedText* _time;
};
