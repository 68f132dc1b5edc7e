#pragma once

#include <QString>

#include <optional>

// The kind of text a question asks for. It decides whether the field spans lines, whether
// emoji symbols get their emoji form, how the answer is cleaned and how it is checked.
enum class KelvoTextKind {
  plain,    // one line unless asked for more; the answer is trimmed
  message,  // always several lines, emoji shown as emoji; trimmed
};

struct TextQuestionOptions {
  bool allowEmpty = false;
  bool multiline = false;
  // The first selection runs from 0 to here (clamped); without it the whole text is selected.
  std::optional<int> selectTo;
};

// The state of a one-field text question, apart from its widgets: the text, whether the user
// has touched the field, the answer and the error that keeps it from being confirmed. An
// error shows only once the field is touched, so an empty question does not scold at first.
class TextQuestion {
public:
  static inline const QString kTypeSomething = QStringLiteral("Type something.");

  TextQuestion(QString initial, KelvoTextKind kind, TextQuestionOptions options = {});

  KelvoTextKind kind() const { return _kind; }
  bool isMultiline() const { return _options.multiline || _kind == KelvoTextKind::message; }
  bool showsEmoji() const { return _kind == KelvoTextKind::message; }
  // Anchor and caret of the first selection.
  std::pair<int, int> initialSelection() const;

  const QString& text() const { return _text; }
  bool isTouched() const { return _touched; }
  // The user changed the text: the field counts as touched from now on.
  void edit(const QString& text);
  // The caret or selection moved: touched too.
  void moveSelection() { _touched = true; }

  QString answer() const;
  std::optional<QString> error() const;
  // The error as the field shows it: none until touched.
  std::optional<QString> shownError() const;
  // Confirming: the answer, or nothing with the field marked touched so its error shows.
  std::optional<QString> confirm();

private:
  QString _text;
  KelvoTextKind _kind;
  TextQuestionOptions _options;
  bool _touched = false;
};
