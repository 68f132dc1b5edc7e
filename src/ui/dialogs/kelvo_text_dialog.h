#pragma once

#include "ui/dialogs/kelvo_dialog.h"
#include "ui/dialogs/text_question.h"

#include <QTextEdit>
#include <QWidget>

class KelvoClampedText;
class KelvoDialogFrame;
class QLineEdit;

struct AskTextOptions {
  bool allowEmpty = false;
  QString icon;  // a symbol in a circle over the title
  bool multiline = false;
  std::optional<int> selectTo;
};

// Asks for one text. Completes with the cleaned answer when the user confirms, with nothing
// when the dialog is cancelled or dismissed.
QCoro::Task<std::optional<QString>> askText(QWidget* context, QString initial, KelvoTextKind kind, QString okLabel,
                                            QString title, AskTextOptions options = {});

// A text field of several lines that grows from one to five lines and scrolls beyond.
class GrowingTextField : public QTextEdit {
  Q_OBJECT
public:
  static constexpr int kMinLines = 1;
  static constexpr int kMaxLines = 5;

  explicit GrowingTextField(QWidget* parent = nullptr);

  // The lines it shows at its present width, one to five.
  int shownLines() const;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
};

// The view of a text question: the field (one line, or one growing to five), its error under
// it once touched, "Cancel" and the confirm button, which stays disabled while there is an
// error. Confirming with an error shows the error and keeps the dialog open.
class KelvoTextDialog : public QWidget {
  Q_OBJECT
public:
  KelvoTextDialog(TextQuestion question, QString okLabel, QString title, QString icon, QWidget* parent = nullptr);

  const TextQuestion& question() const { return _question; }
  // The line edit or the growing field, whichever the question needs.
  QWidget* field() const { return _field; }
  KelvoClampedText* errorText() const { return _error; }
  QPushButton* confirmButton() const { return _ok; }
  QPushButton* cancelButton() const { return _cancel; }

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;

  // Confirms as the button or Enter would.
  void confirm();

protected:
  void resizeEvent(QResizeEvent* event) override;
  bool event(QEvent* event) override;

private:
  QWidget* makeField();
  void textEdited();
  void refresh();

  TextQuestion _question;
  QWidget* _field = nullptr;
  QLineEdit* _line = nullptr;
  GrowingTextField* _lines = nullptr;
  KelvoClampedText* _error = nullptr;
  QPushButton* _cancel = nullptr;
  QPushButton* _ok = nullptr;
  KelvoDialogFrame* _frame = nullptr;
};
