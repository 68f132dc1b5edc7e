/*
 * Walks the text one code point at a time and adds the emoji selector after each symbol that wants
 * emoji form, unless the next code point already decides how it shows. Edit positions are moved by
 * running the same walk on the text before each position, so the formatter stays consistent with
 * colour().
 */
#include "ui/dialogs/kelvo_emoji.h"

#include <QStringView>

#include <algorithm>

namespace {
bool wantsEmojiForm(char32_t c) {
  return (c >= 0x2600 && c <= 0x27BF) || (c >= 0x2B05 && c <= 0x2B07) || c == 0x2B1B || c == 0x2B1C || c == 0x2B50 ||
         c == 0x2B55 || c == 0x2934 || c == 0x2935 || c == 0x231A || c == 0x231B || c == 0x2328 || c == 0x23CF ||
         (c >= 0x23E9 && c <= 0x23FA) || c == 0x25B6 || c == 0x25C0 || c == 0x3030 || c == 0x303D || c == 0x3297 ||
         c == 0x3299;
}

// What may follow a symbol and already decides how it shows.
bool settlesPresentation(char32_t c) {
  return c == 0xFE0F || c == 0xFE0E || (c >= 0x1F3FB && c <= 0x1F3FF) || c == 0x20E3;
}

// A well-formed surrogate pair reads as one code point of length 2; anything else, a lone
// surrogate included, reads as a single unit of length 1.
char32_t codePointAt(const QString& text, qsizetype at, qsizetype* length) {
  const QChar first = text.at(at);
  if (first.isHighSurrogate() && at + 1 < text.size() && text.at(at + 1).isLowSurrogate()) {
    *length = 2;
    return QChar::surrogateToUcs4(first, text.at(at + 1));
  }
  *length = 1;
  return first.unicode();
}

// The new length of the coloured prefix is the new offset. For example, with one symbol that needs
// a selector and a position of 1 just after it, the prefix becomes 2 units long, so the position
// becomes 2. Negative positions stay negative, and positions past the end are clamped to the
// text's size.
int movedPosition(const QString& before, int position) {
  if (position < 0) return position;
  const int clamped = std::min<int>(position, before.size());
  return static_cast<int>(KelvoEmoji::colour(before.left(clamped)).size());
}
}  // namespace

QString KelvoEmoji::colour(const QString& text) {
  QString out;
  bool changed = false;
  qsizetype at = 0;
  while (at < text.size()) {
    qsizetype length = 1;
    const char32_t c = codePointAt(text, at, &length);
    const qsizetype next = at + length;
    if (wantsEmojiForm(c)) {
      qsizetype followerLength = 0;
      const bool settled = next < text.size() && settlesPresentation(codePointAt(text, next, &followerLength));
      if (!settled) {
        // The output is built only once the first selector is due. Text that needs none is
        // returned without being copied.
        if (!changed) out = text.left(at);
        changed = true;
        out.append(QStringView(text).mid(at, length));
        out.append(QChar(kEmojiSelector));
        at = next;
        continue;
      }
    }
    if (changed) out.append(QStringView(text).mid(at, length));
    at = next;
  }
  return changed ? out : text;
}

TextEditValue KelvoEmoji::formatter(const TextEditValue& edit) {
  const QString coloured = colour(edit.text);
  // When the text is unchanged the edit is returned as it is. Otherwise all four positions are
  // moved by the same prefix rule.
  if (coloured == edit.text) return edit;
  TextEditValue result;
  result.text = coloured;
  result.selectionBase = movedPosition(edit.text, edit.selectionBase);
  result.selectionExtent = movedPosition(edit.text, edit.selectionExtent);
  result.composingStart = movedPosition(edit.text, edit.composingStart);
  result.composingEnd = movedPosition(edit.text, edit.composingEnd);
  return result;
}
