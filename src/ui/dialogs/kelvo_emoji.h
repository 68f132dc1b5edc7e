#pragma once

#include <QString>

// A text field's edit as the input filter sees it: the text, the selection (base and extent)
// and the range an input method is still composing. Positions are UTF-16 offsets; -1 is none.
struct TextEditValue {
  QString text;
  int selectionBase = -1;
  int selectionExtent = -1;
  int composingStart = -1;
  int composingEnd = -1;

  bool operator==(const TextEditValue&) const = default;
};

// Symbols that have an emoji form show as plain text unless the emoji variation selector
// U+FE0F follows them; this puts it in.
class KelvoEmoji {
public:
  static constexpr char16_t kEmojiSelector = 0xFE0F;

  // Inserts U+FE0F after every such symbol not already followed by a variation selector, a
  // skin-tone modifier or the combining keycap. Returns the same text when none needs one.
  static QString colour(const QString& text);
  // The input filter of message fields: the edit with colour() applied, every valid position
  // moved past the selectors inserted before it (so a caret after a symbol stays after it).
  static TextEditValue formatter(const TextEditValue& edit);
};
