/*
 * Builds a card's player widget: an AudioBar with a speed button beside it, driven by an
 * InlinePlayer this widget owns. The bar's toggle and seek requests and the speed button's clicks
 * start player tasks detached. Every change notice from the player redraws the speed label and the
 * bar.
 */
#include "media/inline_audio.h"

#include "base/detached.h"
#include "media/audio_bar.h"
#include "media/playback_words.h"
#include "ui/theme/style/kelvo_style.h"
#include "ui/theme/themed.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr QSize kSpeedButtonMin(48, 40);
constexpr int kSpeedButtonGap = 4;

// Wraps `child` in a new holder with `gap` pixels of margin on the left and right; the caller
// takes ownership of the holder.
QWidget* spaced(QWidget* child, int gap) {
  auto* holder = new QWidget;
  auto* row = new QHBoxLayout(holder);
  row->setContentsMargins(gap, 0, gap, 0);
  row->addWidget(child);
  return holder;
}
}  // namespace

InlineAudio::InlineAudio(QString id, QString title, InlinePlayer::AudioPath audioPath, NowPlaying& nowPlaying,
                         QWidget* parent)
    : QWidget(parent),
      _player(new InlinePlayer(std::move(id), std::move(title), std::move(audioPath), nowPlaying, this)) {
  _speed = new QPushButton;
  KelvoStyle::setButtonKind(_speed, ButtonKind::text);
  _speed->setMinimumSize(kSpeedButtonMin);
  _speed->setToolTip(QStringLiteral("Playback speed"));
  _speed->setAccessibleName(QStringLiteral("Playback speed"));
  _speed->setCursor(Qt::PointingHandCursor);
  Themed::text(_speed, TextRole::labelLarge, &ColorScheme::primary, 700);
  connect(_speed, &QPushButton::clicked, this,
          [this] { startDetached(_player->nextSpeed(), QStringLiteral("playback speed")); });

  // The bar receives the spaced speed button as its extra control.
  _bar = new AudioBar(spaced(_speed, kSpeedButtonGap));
  connect(_bar, &AudioBar::toggleRequested, this, &InlineAudio::toggle);
  connect(_bar, &AudioBar::seekRequested, this,
          [this](std::chrono::milliseconds at) { startDetached(_player->seek(at), QStringLiteral("playback seek")); });
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(_bar);
  connect(_player, &ChangeNotifier::changed, this, &InlineAudio::_redraw);
  // Drawn once here so the card shows the right speed and state before the first change arrives.
  _redraw();
}

void InlineAudio::toggle() { startDetached(_player->toggle(), QStringLiteral("playback")); }

void InlineAudio::_redraw() {
  _speed->setText(playbackSpeedLabel(_player->speed()));
  _bar->setState({_player->playing(), _player->position(), _player->length(), _player->canSeek(), _player->loading(),
                  _player->error()});
}
