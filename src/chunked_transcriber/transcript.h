#pragma once

#include "media/timed_words.h"

#include <QList>
#include <QString>

#include <optional>

// What writing a recording down gives: its text, and the timed words it was made of when the
// recording could be cut into timed pieces.
struct Transcript {
  // Implicit, so a plain text stands for a transcript without times.
  Transcript(QString text = {}, std::optional<QList<TimedWords>> words = std::nullopt)  // NOLINT
      : text(std::move(text)), words(std::move(words)) {}

  QString text;
  std::optional<QList<TimedWords>> words;
};
