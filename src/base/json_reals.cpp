/*
 * Copies the JSON text byte by byte, leaving strings untouched, and rewrites each number holding
 * '.', 'e' or 'E' as {"real":n} before Qt parses it.
 */
#include "base/json_reals.h"

namespace {
bool startsNumber(char c) { return c == '-' || (c >= '0' && c <= '9'); }
bool inNumber(char c) { return startsNumber(c) || c == '+' || c == '.' || c == 'e' || c == 'E'; }
}  // namespace

QJsonDocument decodeJsonKeepingReals(const QByteArray& text, QJsonParseError* error) {
  QByteArray marked;
  marked.reserve(text.size());
  bool inString = false;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      marked += c;
      // An escaped character is copied along with its backslash, so \" does not end the string.
      if (c == '\\' && i + 1 < text.size()) {
        marked += text[++i];
      } else if (c == '"') {
        inString = false;
      }
      continue;
    }
    if (c == '"') inString = true;
    if (!startsNumber(c)) {
      marked += c;
      continue;
    }
    qsizetype end = i;
    while (end < text.size() && inNumber(text[end])) ++end;
    const QByteArray number = text.mid(i, end - i);
    const bool real = number.contains('.') || number.contains('e') || number.contains('E');
    marked += real ? QByteArray("{\"real\":") + number + '}' : number;
    // The loop's ++i then lands on the first character after the number.
    i = end - 1;
  }
  return QJsonDocument::fromJson(marked, error);
}
