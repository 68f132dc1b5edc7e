/*
 * Builds a text-entry dialog: a single-line QLineEdit or a growing multi-line field, above an
 * error text, with Cancel and OK buttons, all laid out by a KelvoDialogFrame. Every text change is
 * passed to the TextQuestion, and so is every caret or selection move. After each one, refresh()
 * shows the question's current error and enables OK only when it reports none. Message fields also
 * run each user edit through the emoji filter, adding the selectors in the same undo step. askText
 * builds the dialog and awaits the popup's answer.
 */
#include "ui/dialogs/kelvo_text_dialog.h"

#include "ui/dialogs/kelvo_dialog_frame.h"
#include "ui/dialogs/kelvo_emoji.h"
#include "ui/kit/kelvo_clamped_text.h"
#include "ui/theme/style/kelvo_style.h"
#include "ui/theme/themed.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {
// The error text is clamped to two lines, and sits 4 below the field.
constexpr int kErrorLines = 2;
constexpr int kErrorGap = 4;
}  // namespace

GrowingTextField::GrowingTextField(QWidget* parent) : QTextEdit(parent) {
  setAcceptRichText(false);
  setTabChangesFocus(true);
  // The field's own padding is the only space round the text, so a sixth line never peeks
  // in under the fifth.
  document()->setDocumentMargin(0);
  setLineWrapMode(QTextEdit::WidgetWidth);
  // Words with no break point still wrap mid-word, so with the bars off no text runs out of view
  // sideways.
  setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  // Text fields scroll without a bar, as everywhere else.
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Fixed vertically, so the field's height is always the sizeHint height computed from its lines.
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  // Each change in the document's laid-out size asks the dialog to measure again, so the field
  // grows as lines are added.
  connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
          [this] { updateGeometry(); });
}

namespace {
// Where each laid-out line ends, from the top of the text.
QList<double> lineBottoms(const QTextDocument* document) {
  QList<double> bottoms;
  const QAbstractTextDocumentLayout* layout = document->documentLayout();
  for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
    const QTextLayout* lines = block.layout();
    // The block's rectangle includes the document margin, so that margin is subtracted to measure
    // from the top of the text. Line y values are relative to their block.
    const double top = layout->blockBoundingRect(block).top() - document->documentMargin();
    // A block with no layout contributes no lines.
    for (int i = 0; lines && i < lines->lineCount(); ++i) {
      const QTextLine line = lines->lineAt(i);
      bottoms.append(top + line.y() + line.height());
    }
  }
  return bottoms;
}
}  // namespace

int GrowingTextField::shownLines() const {
  // An empty document still counts as kMinLines; a long one counts as kMaxLines.
  return std::clamp(static_cast<int>(lineBottoms(document()).size()), kMinLines, kMaxLines);
}

QSize GrowingTextField::sizeHint() const {
  const QTextDocument* doc = document();
  const QList<double> bottoms = lineBottoms(doc);
  // Exactly the first five lines show; the rest scroll.
  const double shown =
      bottoms.isEmpty() ? fontMetrics().height() : bottoms.at(std::min<qsizetype>(bottoms.size(), kMaxLines) - 1);
  const QMargins frame = contentsMargins();
  // Rounded up so a fractional line bottom is never clipped; the frame's margins are then added.
  const int height = static_cast<int>(std::ceil(shown + 2 * doc->documentMargin())) + frame.top() + frame.bottom();
  return {QTextEdit::sizeHint().width(), height};
}

// The field can be squeezed to any width but never below its own height.
QSize GrowingTextField::minimumSizeHint() const { return {0, sizeHint().height()}; }

namespace {
// A message field: every edit the user makes passes the emoji filter (undo and redo only bring
// back what was there). Typing a symbol and the selector it gains is one undo step.
class MessageField : public GrowingTextField {
protected:
  void keyPressEvent(QKeyEvent* event) override {
    const bool undoOrRedo = event->matches(QKeySequence::Undo) || event->matches(QKeySequence::Redo);
    edit(event->text(), !undoOrRedo, [&] { GrowingTextField::keyPressEvent(event); });
  }
  void inputMethodEvent(QInputMethodEvent* event) override {
    edit(event->commitString(), true, [&] { GrowingTextField::inputMethodEvent(event); });
  }
  void insertFromMimeData(const QMimeData* source) override {
    edit(source->text(), true, [&] { GrowingTextField::insertFromMimeData(source); });
  }

private:
  void edit(const QString& incoming, bool filter, const std::function<void()>& apply) {
    // Typed text alone is not an undo block, and could not be joined with the selectors.
    const bool group = filter && KelvoEmoji::colour(incoming) != incoming;
    QTextCursor block(document());
    // The edit block groups the edit so that joinPreviousEditBlock in applyFilter adds the
    // selectors to the same undo step.
    if (group) block.beginEditBlock();
    apply();
    if (group) block.endEditBlock();
    if (filter) applyFilter();
  }

  void applyFilter() {
    const QTextCursor cursor = textCursor();
    TextEditValue edit;
    edit.text = toPlainText();
    edit.selectionBase = cursor.anchor();
    edit.selectionExtent = cursor.position();
    const TextEditValue filtered = KelvoEmoji::formatter(edit);
    // Composing positions stay at -1, so only the text and the selection can change.
    if (filtered == edit) return;
    // The filter only ever inserts selectors: find where, and insert from the end so the
    // positions still hold.
    QList<int> insertions;
    // Walks the new text against the old one, recording each unmatched character as an insertion
    // at the old offset. For example, old "aXb" and new "aX" + selector + "b" give one insertion
    // at 2. Prepending keeps the list in descending order.
    for (int from = 0, to = 0; to < filtered.text.size(); ++to) {
      if (from < edit.text.size() && edit.text.at(from) == filtered.text.at(to)) {
        ++from;
      } else {
        insertions.prepend(from);
      }
    }
    QTextCursor insert(document());
    // Joined to the previous edit block, so one undo removes both the edit and its selectors.
    insert.joinPreviousEditBlock();
    for (int at : insertions) {
      insert.setPosition(at);
      insert.insertText(QString(QChar(KelvoEmoji::kEmojiSelector)));
    }
    insert.endEditBlock();
    QTextCursor selection(document());
    // The selection is put back at the moved positions, anchor first and caret second, so its
    // direction is kept.
    selection.setPosition(filtered.selectionBase);
    selection.setPosition(filtered.selectionExtent, QTextCursor::KeepAnchor);
    setTextCursor(selection);
  }
};
}  // namespace

KelvoTextDialog::KelvoTextDialog(TextQuestion question, QString okLabel, QString title, QString icon, QWidget* parent)
    : QWidget(parent), _question(std::move(question)) {
  auto* content = new QWidget();
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(kErrorGap);
  _field = makeField();
  column->addWidget(_field);
  _error = new KelvoClampedText(kErrorLines);
  Themed::text(_error, TextRole::bodySmall, &ColorScheme::error);
  _error->setVisible(false);
  column->addWidget(_error);

  _cancel = kelvoDialogButton(QStringLiteral("Cancel"), ButtonKind::text);
  connect(_cancel, &QPushButton::clicked, this, [this] { kelvoClosePopup(this); });
  _ok = kelvoDialogButton(okLabel, ButtonKind::filled);
  connect(_ok, &QPushButton::clicked, this, &KelvoTextDialog::confirm);

  // Cancel comes first and so sits leftmost; the filled OK is last, which makes it the actions'
  // confirming button.
  _frame = new KelvoDialogFrame({{icon}, std::move(title), content, {_cancel, _ok}}, this);
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  // Shows any error that the initial text already has, and sets OK's state before the first edit.
  refresh();
}

QWidget* KelvoTextDialog::makeField() {
  const auto [anchor, caret] = _question.initialSelection();
  if (!_question.isMultiline()) {
    _line = new QLineEdit(_question.text());
    if (anchor == caret) {
      _line->setCursorPosition(caret);
    } else {
      // When the caret comes before the anchor the length is negative, which makes the selection
      // run backwards and leaves the cursor at the caret.
      _line->setSelection(anchor, caret - anchor);
    }
    connect(_line, &QLineEdit::textChanged, this, &KelvoTextDialog::textEdited);
    connect(_line, &QLineEdit::cursorPositionChanged, this, [this] {
      _question.moveSelection();
      refresh();
    });
    connect(_line, &QLineEdit::selectionChanged, this, [this] {
      _question.moveSelection();
      refresh();
    });
    connect(_line, &QLineEdit::returnPressed, this, &KelvoTextDialog::confirm);
    Themed::text(_line, TextRole::bodyLarge);
    return _line;
  }
  _lines = _question.showsEmoji() ? new MessageField() : new GrowingTextField();
  _lines->setPlainText(_question.text());
  QTextCursor selection(_lines->document());
  const int length = static_cast<int>(_lines->toPlainText().size());
  // Both positions are clamped to the text's length before the selection is set.
  selection.setPosition(std::min(anchor, length));
  selection.setPosition(std::min(caret, length), QTextCursor::KeepAnchor);
  _lines->setTextCursor(selection);
  // Clears the undo history, so undo cannot take the field back past its initial text.
  _lines->document()->clearUndoRedoStacks();
  connect(_lines, &QTextEdit::textChanged, this, &KelvoTextDialog::textEdited);
  connect(_lines, &QTextEdit::cursorPositionChanged, this, [this] {
    _question.moveSelection();
    refresh();
  });
  connect(_lines, &QTextEdit::selectionChanged, this, [this] {
    _question.moveSelection();
    refresh();
  });
  Themed::text(_lines, TextRole::bodyLarge);
  return _lines;
}

void KelvoTextDialog::textEdited() {
  // _line is set only for single-line questions; otherwise the multi-line field is read.
  _question.edit(_line ? _line->text() : _lines->toPlainText());
  refresh();
}

void KelvoTextDialog::refresh() {
  const std::optional<QString> shown = _question.shownError();
  _error->setText(shown.value_or(QString()));
  _error->setVisible(shown.has_value());
  KelvoStyle::setFieldError(_field, shown.has_value());
  // OK follows error() while the message follows shownError(). The two are asked separately, so OK
  // can be disabled with no message shown.
  _ok->setEnabled(!_question.error());
}

void KelvoTextDialog::confirm() {
  const std::optional<QString> answer = _question.confirm();
  // Refreshed after confirming, so a refused answer shows its error before the dialog stays open.
  refresh();
  if (answer) kelvoClosePopup(this, *answer);
}

int KelvoTextDialog::heightForWidth(int width) const { return _frame->heightForWidth(width); }

QSize KelvoTextDialog::sizeHint() const { return _frame->sizeHint(); }

void KelvoTextDialog::resizeEvent(QResizeEvent*) { _frame->setGeometry(rect()); }

bool KelvoTextDialog::event(QEvent* event) {
  // Passes layout changes in the frame on as a changed size hint, so the popup places the dialog
  // again.
  if (event->type() == QEvent::LayoutRequest) updateGeometry();
  return QWidget::event(event);
}

QCoro::Task<std::optional<QString>> askText(QWidget* context, QString initial, KelvoTextKind kind, QString okLabel,
                                            QString title, AskTextOptions options) {
  // The dialog is built here, before the popup exists, so its field can be named as the focus; the
  // builder then only hands over this same view.
  auto* view = new KelvoTextDialog(
      TextQuestion(std::move(initial), kind,
                   {.allowEmpty = options.allowEmpty, .multiline = options.multiline, .selectTo = options.selectTo}),
      std::move(okLabel), std::move(title), options.icon);
  KelvoDialogSpec form;
  form.builder = [view] { return static_cast<QWidget*>(view); };
  form.focus = view->field();
  co_return co_await kelvoDialog<QString>(context, std::move(form));
}
