#pragma once

#include "media/timed_words.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <chrono>

// Subtitles made from a transcript's timed words: SubRip (.srt) and WebVTT (.vtt). Every cue
// lasts at most kMaxCue and holds at most kMaxCueChars characters: words longer than that are
// cut at the spaces between their words, their time shared out by length. Untimed words (a
// hand edit) take the time between the timed words around them.
class Subtitles {
public:
  static constexpr std::chrono::microseconds kMaxCue = std::chrono::seconds(7);
  static constexpr qsizetype kMaxCueChars = 84;

  struct Cue {
    std::chrono::microseconds start;
    std::chrono::microseconds end;
    QString text;
    bool operator==(const Cue&) const = default;
  };

  // Whether subtitles can be made: at least one of the words has its times.
  static bool hasTimes(const QList<TimedWords>& words);
  static QList<Cue> cuesOf(const QList<TimedWords>& words);
  static QByteArray srt(const QList<TimedWords>& words);
  static QByteArray webVtt(const QList<TimedWords>& words);
  // "01:02:03,456" (SubRip, separator ',') or "01:02:03.456" (WebVTT, '.').
  static QByteArray clock(std::chrono::microseconds time, char separator);
};
