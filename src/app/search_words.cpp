/*
 * Breaks text into folded search words. walk steps through the text one code point at a time,
 * joining surrogate pairs, and sorts each code point with kindOf. It builds the folded word with
 * appendFolded and records where the word starts and ends in the text as given. split, spans,
 * forEachWord and distinct all call walk and differ only in what they keep of each word.
 */
#include "app/search_words.h"

#include <QChar>

#include <algorithm>

namespace SearchWords {
namespace {

// A separator ends a word, a letter extends it, an alone character is a word by itself, a mark
// only stretches the span, and an apostrophe is passed over.
enum class Kind { separator, letter, alone, mark, apostrophe };

bool isApostrophe(char32_t c) { return c == U'\'' || c == U'\u2019' || c == U'\u02BC'; }

// Scripts written without spaces between words: each character is searched as a word.
bool standsAlone(char32_t c) {
  const QChar::Script script = QChar::script(c);
  return script == QChar::Script_Han || script == QChar::Script_Hiragana || script == QChar::Script_Katakana;
}

Kind kindOf(char32_t c) {
  // ASCII fast path: only a to z, A to Z and 0 to 9 are letters, so a hyphen or underscore splits
  // a word ("e-mail" gives "e" and "mail").
  if (c < 0x80) {
    if ((c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || (c >= U'0' && c <= U'9')) return Kind::letter;
    return c == U'\'' ? Kind::apostrophe : Kind::separator;
  }
  if (isApostrophe(c)) return Kind::apostrophe;
  // Marks are tested before letters, so a combining accent never starts or splits a word.
  if (QChar::isMark(c)) return Kind::mark;
  if (QChar::isLetterOrNumber(c)) return standsAlone(c) ? Kind::alone : Kind::letter;
  return Kind::separator;
}

// Letters that carry their accent in their shape, so no decomposition takes it off.
const char* spelledOut(char32_t c) {
  switch (c) {
    case U'ß': case U'ẞ': return "ss";
    case U'ø': case U'Ø': return "o";
    case U'æ': case U'Æ': return "ae";
    case U'œ': case U'Œ': return "oe";
    case U'ł': case U'Ł': return "l";
    case U'đ': case U'Đ': case U'ð': case U'Ð': return "d";
    case U'þ': case U'Þ': return "th";
    case U'ı': return "i";
    default: return nullptr;
  }
}

void appendCodePoint(QString& out, char32_t c) {
  if (QChar::requiresSurrogates(c)) {
    out += QChar(QChar::highSurrogate(c));
    out += QChar(QChar::lowSurrogate(c));
  } else {
    out += QChar(char16_t(c));
  }
}

void appendFolded(QString& out, char32_t c) {
  // ASCII upper case is lowered by adding 32 ('A' is 65, 'a' is 97); digits pass unchanged.
  if (c < 0x80) {
    out += QChar(char16_t(c >= U'A' && c <= U'Z' ? c + 32 : c));
    return;
  }
  if (const char* spelled = spelledOut(c)) {
    out += QLatin1String(spelled);
    return;
  }
  // Marks left by a decomposition are dropped when the recursion reaches them, so "é" becomes "e"
  // plus an accent, and then just "e".
  if (QChar::isMark(c)) return;
  const QString parts = QChar::decomposition(c);
  if (parts.isEmpty()) {
    appendCodePoint(out, QChar::toCaseFolded(c));
    return;
  }
  // Each part is folded again, so a part that decomposes further, or one in the spelled-out list,
  // is handled the same way.
  for (qsizetype i = 0; i < parts.size(); ++i) {
    char32_t part = parts.at(i).unicode();
    // A part beyond U+FFFF arrives as a surrogate pair and is rejoined before folding.
    if (parts.at(i).isHighSurrogate() && i + 1 < parts.size()) {
      part = QChar::surrogateToUcs4(parts.at(i), parts.at(i + 1));
      ++i;
    }
    appendFolded(out, part);
  }
}

// Calls found(start, length, folded) for every word of the text, in order, until it answers
// false.
template <typename Found>
void walk(QStringView text, Found found) {
  QString word;
  qsizetype start = -1;
  qsizetype end = 0;
  bool going = true;
  // Hands on the word only if it is not empty, spanning from its first letter to just after its
  // last letter or mark. It then resets start, so the next letter opens a new word; going keeps
  // the callback's answer and stops the loop.
  auto finish = [&] {
    if (!word.isEmpty()) going = found(start, end - start, word);
    word.clear();
    start = -1;
  };
  for (qsizetype i = 0; i < text.size() && going;) {
    char32_t c = text[i].unicode();
    qsizetype next = i + 1;
    if (text[i].isHighSurrogate() && next < text.size() && text[next].isLowSurrogate()) {
      c = QChar::surrogateToUcs4(text[i], text[next]);
      ++next;
    }
    switch (kindOf(c)) {
      case Kind::letter:
        if (start < 0) start = i;
        appendFolded(word, c);
        end = next;
        break;
      case Kind::alone:
        // Any word under way ends first, so "abc漢" gives "abc" and then "漢".
        finish();
        if (!going) return;
        start = i;
        appendFolded(word, c);
        end = next;
        finish();
        break;
      case Kind::mark:
        // A mark stretches the span of the word under way but adds nothing to the folded word;
        // with no word under way it is skipped.
        if (start >= 0) end = next;
        break;
      // The word is not finished, so "don't" runs on as "dont"; end is not moved, so a trailing
      // apostrophe in "dogs'" lies outside the span.
      case Kind::apostrophe:
        break;  // inside a word it joins; anywhere else it is nothing
      case Kind::separator:
        finish();
        break;
    }
    i = next;
  }
  // The last word is handed on unless the callback has already said stop.
  if (going) finish();
}

}  // namespace

QStringList split(QStringView text) {
  QStringList words;
  walk(text, [&words](qsizetype, qsizetype, const QString& folded) {
    words << folded;
    return true;
  });
  return words;
}

QList<Span> spans(QStringView text) {
  QList<Span> found;
  walk(text, [&found](qsizetype start, qsizetype length, const QString& folded) {
    found << Span{start, length, folded};
    return true;
  });
  return found;
}

void forEachWord(QStringView text, const std::function<bool(const Span&)>& take) {
  walk(text, [&take](qsizetype start, qsizetype length, const QString& folded) {
    return take(Span{start, length, folded});
  });
}

QStringList distinct(QStringView text) {
  QStringList words = split(text);
  // std::unique only drops neighbouring repeats, so the sort must come first; the order is
  // QString's order of UTF-16 units.
  std::sort(words.begin(), words.end());
  words.erase(std::unique(words.begin(), words.end()), words.end());
  return words;
}

}  // namespace SearchWords
