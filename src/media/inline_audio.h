#pragma once

#include "media/inline_player.h"

#include <QWidget>

class AudioBar;
class NowPlaying;
class QPushButton;

// The small player inside a recording's card: play and pause, the position, the
// speed and the time of its own recording, through the now-playing service.
class InlineAudio : public QWidget {
  Q_OBJECT
public:
  InlineAudio(QString id, QString title, InlinePlayer::AudioPath audioPath, NowPlaying& nowPlaying,
              QWidget* parent = nullptr);

  InlinePlayer& player() const { return *_player; }
  AudioBar* bar() const { return _bar; }
  QPushButton* speedButton() const { return _speed; }

  // What the play button does.
  void toggle();

private:
  void _redraw();

  InlinePlayer* _player;
  AudioBar* _bar;
  QPushButton* _speed;
};
