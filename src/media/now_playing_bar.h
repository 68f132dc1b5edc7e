#pragma once

#include <QWidget>

class KelvoElidedLabel;
class NowPlaying;
class QToolButton;
class SeekSlider;
class TabularFigures;

// The slim bar's content: play or pause, stop, the title, the position and the
// time of whatever the now-playing service has loaded. Redrawn on every change
// of the service.
class NowPlayingBar : public QWidget {
  Q_OBJECT
public:
  static constexpr int kHeight = 44;

  explicit NowPlayingBar(NowPlaying& nowPlaying, QWidget* parent = nullptr);

  QToolButton* playButton() const { return _play; }
  QToolButton* stopButton() const { return _stop; }
  KelvoElidedLabel* titleView() const { return _title; }
  SeekSlider* slider() const { return _slider; }
  TabularFigures* timeView() const { return _time; }

private:
  void _redraw();
  void _paintButtons();

  NowPlaying& _nowPlaying;
  QToolButton* _play;
  QToolButton* _stop;
  KelvoElidedLabel* _title;
  SeekSlider* _slider;
  TabularFigures* _time;
  bool _buttonsShowPlaying = false;  // whether the first button shows pause now
};
