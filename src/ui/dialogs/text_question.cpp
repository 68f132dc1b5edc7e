/*
 * Keeps a text question's state apart from its widgets: edits mark it touched, the answer is the
 * trimmed text, and a blank answer is the error unless empty is allowed.
 */
#include "ui/dialogs/text_question.h"

#include <algorithm>

TextQuestion::TextQuestion(QString initial, KelvoTextKind kind, TextQuestionOptions options)
    : _text(std::move(initial)), _kind(kind), _options(options) {}

std::pair<int, int> TextQuestion::initialSelection() const {
  const int length = static_cast<int>(_text.size());
  if (!_options.selectTo) return {0, length};
  // A selectTo past the text is clamped, so with text "abc" and selectTo 10 the selection runs
  // from 0 to 3.
  return {0, std::clamp(*_options.selectTo, 0, length)};
}

void TextQuestion::edit(const QString& text) {
  if (text == _text) return;
  _text = text;
  _touched = true;
}

QString TextQuestion::answer() const { return _text.trimmed(); }

std::optional<QString> TextQuestion::error() const {
  if (!_options.allowEmpty && answer().isEmpty()) return kTypeSomething;
  return std::nullopt;
}

std::optional<QString> TextQuestion::shownError() const { return _touched ? error() : std::nullopt; }

std::optional<QString> TextQuestion::confirm() {
  if (error()) {
    _touched = true;
    return std::nullopt;
  }
  return answer();
}
