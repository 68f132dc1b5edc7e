/*
 * Turns transcript stretches, timed and untimed, into subtitle cues and writes them as SRT or
 * WebVTT. placedOf gives every stretch a start and an end that never go back in time; appendCuesOf
 * cuts each placed stretch into cues within kMaxCue and kMaxCueChars; srt and webVtt write those
 * cues with clock. Words without a single timed stretch give no cues.
 */
#include "media/subtitles.h"

#include <QStringList>

#include <algorithm>
#include <cstdio>

using std::chrono::microseconds;
using std::chrono::milliseconds;

namespace {
// A cue's minimum length when untimed words at the end have nothing after them.
constexpr microseconds kPerCharacter = milliseconds(60);
// So 10 untimed characters at the very end get 1 s, and 30 get 1.8 s.
constexpr microseconds kShortest = milliseconds(1000);

struct Placed {
  microseconds start;
  microseconds end;
  QString text;
};

// Times for every stretch: untimed ones share the gap between their timed neighbours.
QList<Placed> placedOf(const QList<TimedWords>& words) {
  QList<Placed> placed;
  placed.reserve(words.size());
  microseconds before{0};
  for (qsizetype i = 0; i < words.size();) {
    if (words[i].timed()) {
      // A timed stretch that starts before the previous one ended is moved to start there, and its
      // end is kept at or after its start.
      const microseconds start = std::max(words[i].start(), before);
      before = std::max(words[i].end(), start);
      placed.append({start, before, words[i].text()});
      ++i;
      continue;
    }
    qsizetype next = i;
    qsizetype characters = 0;
    while (next < words.size() && !words[next].timed()) characters += words[next++].text().size();
    // A run of untimed stretches ends where the next timed one starts, or, with none after it, at
    // least kShortest past the last time.
    const microseconds until = next < words.size() ? std::max(words[next].start(), before)
                                                   : before + std::max(kShortest, microseconds(kPerCharacter.count() * characters));
    // Each untimed stretch takes a share of the gap by its length.
    microseconds at = before;
    qsizetype done = 0;
    for (; i < next; ++i) {
      done += words[i].text().size();
      // From 0 to 3 s, untimed "ab" and "cdef" (6 characters) end at 1 s and 3 s; the max with 1
      // keeps a run of empty texts from dividing by zero.
      const microseconds end = before + microseconds((until - before).count() * done / std::max<qsizetype>(characters, 1));
      placed.append({at, end, words[i].text()});
      at = end;
    }
    before = until;
  }
  return placed;
}

// One stretch as cues within the limits, cut between words, time shared by length.
void appendCuesOf(const Placed& stretch, QList<Subtitles::Cue>& cues) {
  const QString text = stretch.text.simplified();
  if (text.isEmpty()) return;
  const microseconds length = stretch.end - stretch.start;
  // Rounded-up parts: a length of exactly kMaxCue is one part, one microsecond more is two.
  const qsizetype byTime = length <= Subtitles::kMaxCue ? 1 : (length.count() - 1) / Subtitles::kMaxCue.count() + 1;
  const qsizetype byChars = (text.size() - 1) / Subtitles::kMaxCueChars + 1;
  if (std::max(byTime, byChars) == 1) {
    cues.append({stretch.start, stretch.end, text});
    return;
  }
  const QStringList words = text.split(QLatin1Char(' '));
  // Cut evenly by length: each cue ends at the last word that keeps it within both limits.
  const qsizetype parts = std::max(byTime, byChars);
  // Spreads the characters evenly: 250 characters in 3 parts aims at 84 a cue, never past
  // kMaxCueChars.
  const qsizetype goal = std::min<qsizetype>(Subtitles::kMaxCueChars, text.size() / parts + 1);
  const auto timeAt = [&](qsizetype characters) {
    // A cue's times are where its characters lie within the stretch's text, scaled to the
    // stretch's length.
    return stretch.start + microseconds(length.count() * characters / text.size());
  };
  qsizetype used = 0;
  QString cue;
  for (const QString& word : words) {
    const qsizetype grown = cue.isEmpty() ? word.size() : cue.size() + 1 + word.size();
    const bool tooLong = grown > Subtitles::kMaxCueChars ||
                         timeAt(used + grown) - timeAt(used) > Subtitles::kMaxCue || grown > goal;
    if (!cue.isEmpty() && tooLong) {
      cues.append({timeAt(used), timeAt(used + cue.size()), cue});
      // The + 1 counts the space dropped between this cue and the next.
      used += cue.size() + 1;
      cue.clear();
    }
    // A single word longer than a cue is cut where it must be.
    QString rest = cue.isEmpty() ? word : cue + QLatin1Char(' ') + word;
    while (rest.size() > Subtitles::kMaxCueChars) {
      const QString piece = rest.left(Subtitles::kMaxCueChars);
      cues.append({timeAt(used), timeAt(used + piece.size()), piece});
      used += piece.size();
      rest = rest.mid(Subtitles::kMaxCueChars);
    }
    cue = rest;
  }
  // The last cue ends exactly at the stretch's end, so rounding in timeAt leaves no gap before the
  // next stretch.
  if (!cue.isEmpty()) cues.append({timeAt(used), stretch.end, cue});
}
}  // namespace

bool Subtitles::hasTimes(const QList<TimedWords>& words) {
  return std::any_of(words.cbegin(), words.cend(), [](const TimedWords& each) { return each.timed(); });
}

QList<Subtitles::Cue> Subtitles::cuesOf(const QList<TimedWords>& words) {
  QList<Cue> cues;
  cues.reserve(words.size());
  // Untimed words alone give no cues rather than made-up times.
  if (!hasTimes(words)) return cues;
  for (const Placed& stretch : placedOf(words)) appendCuesOf(stretch, cues);
  return cues;
}

QByteArray Subtitles::clock(microseconds time, char separator) {
  // Negative times show as zero and hours never wrap: 3 723 004 µs gives "01:02:03,004" with ','.
  const qint64 ms = std::max<qint64>(0, std::chrono::duration_cast<milliseconds>(time).count());
  char out[32];
  const int size = std::snprintf(out, sizeof out, "%02lld:%02lld:%02lld%c%03lld", static_cast<long long>(ms / 3600000),
                                 static_cast<long long>(ms / 60000 % 60), static_cast<long long>(ms / 1000 % 60),
                                 separator, static_cast<long long>(ms % 1000));
  return QByteArray(out, size);
}

QByteArray Subtitles::srt(const QList<TimedWords>& words) {
  const QList<Cue> cues = cuesOf(words);
  QByteArray out;
  out.reserve(cues.size() * 128);
  for (qsizetype i = 0; i < cues.size(); ++i) {
    // SRT blocks are a number, the times and the text, each ended by a newline, with a blank line
    // between blocks.
    if (i > 0) out += '\n';
    out += QByteArray::number(i + 1);
    out += '\n';
    out += clock(cues[i].start, ',') + " --> " + clock(cues[i].end, ',') + '\n';
    out += cues[i].text.toUtf8();
    out += '\n';
  }
  return out;
}

QByteArray Subtitles::webVtt(const QList<TimedWords>& words) {
  const QList<Cue> cues = cuesOf(words);
  // The header line stands alone; each cue below starts after a blank line.
  QByteArray out("WEBVTT\n");
  out.reserve(cues.size() * 128);
  for (const Cue& cue : cues) {
    out += '\n';
    out += clock(cue.start, '.') + " --> " + clock(cue.end, '.') + '\n';
    // "-->" may not stand in a cue's text; '&' and '<' start markup.
    QString text = cue.text;
    // '&' is replaced first, so the '&' of each entity written after it is not escaped again.
    text.replace(QLatin1Char('&'), QLatin1String("&amp;")).replace(QLatin1Char('<'), QLatin1String("&lt;"));
    text.replace(QLatin1String("-->"), QLatin1String("--&gt;"));
    out += text.toUtf8();
    out += '\n';
  }
  return out;
}
