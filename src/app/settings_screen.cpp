/*
 * Builds the Settings screen: the app bar above a frameless scroll area. Its content is a margined
 * column that holds _cards, followed by a stretch that keeps the cards packed at the top. The
 * constructor adds five cards; addCard appends to the same _cards layout.
 */
#include "app/settings_screen.h"

#include "media/audio_save_quality_card.h"
#include "sound_recorder/microphone_card.h"
#include "transcriber/transcriber_card.h"
#include "ui/app_bar/kelvo_app_bar.h"
#include "ui/kit/readable_width.h"
#include "ui/kit/text_size_card.h"
#include "ui/kit/theme_card.h"

#include <QScrollArea>
#include <QVBoxLayout>

SettingsScreen::SettingsScreen(QWidget* parent)
    : QWidget(parent), _bar(new KelvoAppBar(QStringLiteral("Settings"), {}, true, this)), _cards(new QVBoxLayout()) {
  auto* content = new QWidget();
  auto* outer = new QVBoxLayout(content);
  outer->setContentsMargins(12, 12, 12, 12);
  outer->setSpacing(0);
  _cards->setContentsMargins(0, 0, 0, 0);
  _cards->setSpacing(8);
  outer->addLayout(_cards);
  outer->addStretch(1);

  auto* scroll = new QScrollArea(this);
  // On a wide window the cards keep a readable width in the middle; the scroll bar stays at
  // the window's edge.
  scroll->setWidget(new KelvoReadableColumn(content));
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  // Both backgrounds stay unfilled, so the screen's own colour shows behind the cards.
  scroll->viewport()->setAutoFillBackground(false);
  content->setAutoFillBackground(false);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(_bar);
  column->addWidget(scroll, 1);

  addCard(new TranscriberCard());
  addCard(new MicrophoneCard());
  addCard(new AudioSaveQualityCard());
  addCard(new TextSizeCard(QStringLiteral("soundrecorder.settings.text_size")));
  addCard(new ThemeCard(QStringLiteral("soundrecorder.settings.theme")));
}

// The card goes after the existing cards and above the stretch, which sits in the outer layout.
void SettingsScreen::addCard(QWidget* card) { _cards->addWidget(card); }
