#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <utility>

// A few words of a transcript around what a search found, with the words that match marked,
// for the line a found recording shows. Taken where the most of the typed words stand close
// together, the earliest such place first; reading stops once a place holds them all.
struct SearchExcerpt {
  // About this many characters of the transcript, cut at words.
  static constexpr qsizetype kLength = 120;
  // Words shown before the first match, for its context; a match within half the length of the
  // start shows the text from its start.
  static constexpr qsizetype kWordsBefore = 4;
  // How many words a place spans when the typed words are counted there.
  static constexpr qsizetype kPlaceWords = 16;
  // Places are looked for this many words past the first match at most (about two hours of
  // speech), so a card's line costs little however long its transcript.
  static constexpr qsizetype kLookWords = 20000;

  QString text;  // "…" where it was cut; runs of white space are one space
  QList<std::pair<qsizetype, qsizetype>> marks;  // start and length of each matching word in text

  bool isEmpty() const { return text.isEmpty(); }
  // Nothing when no word of the transcript matches a typed word (folded, see SearchWords).
  static SearchExcerpt of(QStringView transcript, const QStringList& typed);
  // The text as HTML, each mark between `open` and `close`.
  QString html(const QString& open, const QString& close) const;

  bool operator==(const SearchExcerpt&) const = default;
};
