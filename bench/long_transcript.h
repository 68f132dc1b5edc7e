#pragma once

#include "media/timed_words.h"

#include <QList>
#include <QStringList>

#include <chrono>

// A transcript of `hours` of speech at about 150 words a minute, as the transcriber keeps it:
// stretches of a sentence each, every fifth one too long for one subtitle cue.
inline QList<TimedWords> longTranscript(int hours) {
  using namespace std::chrono;
  static const QStringList vocabulary = QString("the recorder keeps every word of the talk so that "
                                                "later it can be read searched and played again from here")
                                            .split(' ');
  QList<TimedWords> words;
  microseconds at{0};
  for (int i = 0; at < std::chrono::hours(hours); ++i) {
    const int count = i % 5 == 4 ? 30 : 12;  // 12 s or 5 s of speech
    QStringList sentence;
    for (int w = 0; w < count; ++w) sentence << vocabulary[(i * 7 + w) % vocabulary.size()];
    const microseconds length = milliseconds(count * 400);
    words.append(TimedWords(at, at + length, sentence.join(' ') + '.'));
    at += length + milliseconds(200);
  }
  return words;
}
