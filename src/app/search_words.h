#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>

// How search sees text: words are runs of letters and digits, an apostrophe inside a word
// belongs to it and is dropped ("don't" is "dont"), and a Chinese or Japanese character is a
// word of its own, as those scripts put no spaces between words. Words are compared folded:
// lower case, accents and other marks dropped, compatibility forms spelled out ("ﬁ" is "fi",
// "Æ" is "ae"). A typed word matches a word that starts with it.
namespace SearchWords {

// One word of a text: where it stands in the text as given, and its folded form.
struct Span {
  qsizetype start = 0;
  qsizetype length = 0;
  QString folded;
};

// The folded words of a text, in order.
QStringList split(QStringView text);
// The same with their places in the text.
QList<Span> spans(QStringView text);
// Hands the words with their places to `take` in order, until it answers false.
void forEachWord(QStringView text, const std::function<bool(const Span&)>& take);
// The distinct folded words of a text, sorted: what an index keeps of it.
QStringList distinct(QStringView text);
// Whether `word` starts with `typed`; both folded.
inline bool matches(QStringView word, QStringView typed) { return word.startsWith(typed); }

}  // namespace SearchWords
