// A small demonstration of every dialog and sheet, on a navigator in an offscreen window: each
// one is opened as a screen would open it, answered with the mouse or the keyboard, and its
// answer checked.

#include "support/await_task.h"
#include "ui/dialogs/chosen_file.h"
#include "ui/dialogs/fitting_scroll_area.h"
#include "ui/dialogs/kelvo_bar_confirm.h"
#include "ui/dialogs/kelvo_confirm.h"
#include "ui/dialogs/kelvo_dialog_frame.h"
#include "ui/dialogs/kelvo_menu_sheet.h"
#include "ui/dialogs/kelvo_text_dialog.h"
#include "ui/dialogs/kelvo_popup_surface.h"
#include "ui/kit/kelvo_busy_dot.h"
#include "ui/kit/kelvo_clamped_text.h"
#include "ui/kit/kelvo_icon_circle.h"
#include "ui/kit/motion.h"
#include "ui/navigator/navigator.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/style/app_scroll_behavior.h"
#include "ui/theme/style/kelvo_style.h"
#include "ui/theme/text_size.h"

#include <QAccessible>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

// Lets TextSize::Value serve as a column in the fitting test's table.
Q_DECLARE_METATYPE(TextSize::Value)

namespace {
// char16_t here, unlike the logic tests' char32_t: each of these code points fits in one UTF-16
// unit, so chars() appends each one as a single QChar.
constexpr char16_t kSun = 0x2600;
constexpr char16_t kStar = 0x2B50;
constexpr char16_t kEmoji = 0xFE0F;

QString chars(std::initializer_list<char16_t> units) {
  QString text;
  for (char16_t unit : units) text.append(QChar(unit));
  return text;
}

// Forty repeats of one sentence, far more than any tested window can show, so a dialog's words
// must scroll and a sheet must cap its height.
QString longWords() {
  QStringList sentences;
  for (int i = 0; i < 40; ++i) sentences << QStringLiteral("The recording and its transcript go for good.");
  return sentences.join(' ');
}

// Maps the widget's origin into navigator coordinates and keeps its size; since the navigator
// fills the window with zero margins, the numbers compare directly with the window size.
QRect inNavigator(const QWidget* widget, const Navigator* navigator) {
  return QRect(widget->mapTo(navigator, QPoint(0, 0)), widget->size());
}

// Types text as a keyboard or an emoji picker would, one character at a time (QTest's own
// typing knows only Latin-1).
void type(QWidget* field, const QString& text) {
  for (QChar c : text) {
    // The key code carries nothing, so the field inserts the event's text as it stands.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
    QApplication::sendEvent(field, &press);
  }
}

// Empty when the widget has no accessible interface.
QString accessibleName(QWidget* widget) {
  QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
  return face ? face->text(QAccessible::Name) : QString();
}

// Stands for a screen that asks something and acts on the answer afterwards, guarded as every
// caller must be: it may be closed while its question is open.
class AskingScreen : public QWidget {
public:
  // _actedOn points at the test's counter, which outlives the screen.
  explicit AskingScreen(int* actedOn) : _actedOn(actedOn) {}

  QCoro::Task<> rename() {
    // Taken before suspending: if the screen is deleted while the question is open, the pointer
    // reads null on resumption and the body returns before touching _name or the counter.
    QPointer<AskingScreen> self(this);
    const std::optional<QString> name = co_await askText(this, "Old name", KelvoTextKind::plain, "Rename", "Rename");
    // A cancelled question gives nullopt and ends here too, without acting.
    if (!self || !name) co_return;
    _name = *name;
    ++*_actedOn;
  }

private:
  int* _actedOn;
  QString _name;
};
}  // namespace

class DialogsTest : public QObject {
  Q_OBJECT
private slots:
  void initTestCase() {
    // Motion stays off for the whole run; the busy dot test below checks the dot's resting drawing
    // with motion off.
    Motion::setEnabled(false);
    // The program's own look and scroll bars, as the program installs them.
    auto* application = qobject_cast<QApplication*>(QCoreApplication::instance());
    KelvoStyle::install(*application);
    AppScrollBehavior::install(*application);
  }

  // Each test gets a fresh window holding a navigator with one page route, whose builder sets
  // _caller and _pageField.
  void init() {
    _window = std::make_unique<QWidget>();
    _navigator = new Navigator();
    auto* layout = new QVBoxLayout(_window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_navigator);
    _navigator->push(new PageRoute([this] {
      auto* page = new QWidget();
      auto* column = new QVBoxLayout(page);
      _caller = new QPushButton("Ask");
      _pageField = new QLineEdit();
      column->addWidget(_caller);
      column->addWidget(_pageField);
      column->addStretch();
      return page;
    }));
    _window->resize(800, 600);
    _window->show();
    // An active window is needed for focus to land anywhere, and many tests compare
    // QApplication::focusWidget().
    QApplication::setActiveWindow(_window.get());
    QVERIFY(QTest::qWaitForWindowActive(_window.get()));
    // Focus starts on _caller so tests can check that it comes back there once a dialog closes.
    _caller->setFocus();
  }

  void cleanup() {
    // Destroying the window takes the navigator, its routes and any popup still open with it.
    _window.reset();
    // Some rows switch to the largest text size, which is process-wide, so it is restored for the
    // next test.
    TextSize::current().set(TextSize::standard);
    // Delivers deferred deletions and events left over from teardown before the next test starts.
    QCoreApplication::processEvents();
  }

  void threeActionsStackTwoShareARow_data() {
    QTest::addColumn<int>("count");
    QTest::addRow("two") << 2;
    QTest::addRow("three") << 3;
  }
  void threeActionsStackTwoShareARow() {
    QFETCH(int, count);
    QList<QWidget*> actions;
    const QStringList labels{"Discard", "Keep recording", "Save"};
    // Each action's value is its index, so clicking the second one answers 1.
    for (int i = 0; i < count; ++i) actions << kelvoDialogAction(labels.at(i), ButtonKind::text, i);
    KelvoDialogSpec form;
    form.title = "Stop recording?";
    form.actions = actions;
    QCoro::Task<std::optional<int>> answer = kelvoDialog<int>(_caller, std::move(form));

    // The dialog is already open when kelvoDialog returns, before its task is awaited.
    auto* frame = popupChild<KelvoDialogFrame>();
    QVERIFY(frame);
    const QRect first = actions.at(0)->geometry();
    const QRect second = actions.at(1)->geometry();
    // The frame width less 24 on each side is the width that the actions share.
    const int inner = frame->width() - 48;
    if (count == 2) {
      QCOMPARE(first.top(), second.top());
      QCOMPARE(first.width(), second.width());
      // QRect::right() is inclusive, hence the -1 when measuring the 12-pixel gap; the two halves
      // plus the gap fill the inner width exactly.
      QCOMPARE(second.left() - first.right() - 1, 12);
      QCOMPARE(first.width() + second.width() + 12, inner);
    } else {
      for (QWidget* action : actions) QCOMPARE(action->width(), inner);
      // Stacked actions each take the whole inner width and sit 8 pixels apart.
      QCOMPARE(second.top() - first.bottom() - 1, 8);
      QVERIFY(actions.at(2)->y() > second.y());
    }
    // Every action is at least 48 tall, whether it shares a row or stacks.
    for (QWidget* action : actions) QVERIFY(action->height() >= 48);

    QTest::mouseClick(actions.at(1), Qt::LeftButton);
    QCOMPARE(awaitTask(std::move(answer)), std::optional<int>(1));
  }

  void confirmAnswers_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("dismissible");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<bool>("expected");
    QTest::addRow("confirm button") << "confirm" << true << true << true;
    QTest::addRow("cancel button") << "cancel" << true << true << false;
    QTest::addRow("Enter on the focused confirm button") << "enter" << true << true << true;
    QTest::addRow("a tap outside") << "outside" << true << true << false;
    QTest::addRow("Escape") << "escape" << true << true << false;
    QTest::addRow("a tap outside one that is not dismissible") << "outside" << false << false << false;
    QTest::addRow("Escape on one that is not dismissible") << "escape" << false << false << false;
  }
  void confirmAnswers() {
    QFETCH(QString, how);
    QFETCH(bool, dismissible);
    QFETCH(bool, closes);
    QFETCH(bool, expected);
    int pageClicks = 0;
    // Counts any click that reaches the page's button; every row expects 0, so the popup must take
    // all input meant for the page.
    connect(_caller, &QPushButton::clicked, this, [&] { ++pageClicks; });
    QCoro::Task<bool> answer = kelvoConfirm(_caller, "Delete", "Recording 1",
                                            {.words = "It is gone from this app for good.",
                                             .cancelLabel = "Keep",
                                             .dismissible = dismissible ? Dismissible::yes : Dismissible::no});
    // The confirm opens as a route on the navigator, of the dialog kind.
    Route* route = _navigator->currentRoute();
    QCOMPARE(PopupRoute::kindName(static_cast<PopupRoute*>(route)->options().kind), QString("dialog"));
    QPushButton* keep = button("Keep");
    QPushButton* remove = button("Delete");
    QVERIFY(keep && remove);
    // The confirm button starts with focus, which is what lets the 'enter' row confirm.
    QCOMPARE(QApplication::focusWidget(), remove);

    if (how == "confirm") QTest::mouseClick(remove, Qt::LeftButton);
    if (how == "cancel") QTest::mouseClick(keep, Qt::LeftButton);
    if (how == "enter") QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    if (how == "escape") QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    if (how == "outside") {
      // On the dimmed area, right over the page's own button: the page takes nothing.
      QTest::mouseClick(hostOf(route), Qt::LeftButton, {}, _caller->mapTo(_navigator, _caller->rect().center()));
    }
    // Lets the close and its result settle before they are checked.
    QCoreApplication::processEvents();
    // Whether the route finished shows whether the action closed it.
    QCOMPARE(route->result().isFinished(), closes);
    QCOMPARE(pageClicks, 0);
    // A dialog that is not dismissible stays current, and its cancel button then closes it with
    // false.
    if (!closes) {
      QCOMPARE(_navigator->currentRoute(), route);
      QTest::mouseClick(keep, Qt::LeftButton);
    }
    QCOMPARE(awaitTask(std::move(answer)), expected);
    // Once the dialog closes, focus returns to the widget it was opened from.
    QCOMPARE(QApplication::focusWidget(), _caller);
  }

  void aDestructiveConfirmationIsInTheErrorColours() {
    QCoro::Task<bool> answer =
        kelvoConfirm(_caller, "Delete", "Recording 1", {.icon = "delete", .tone = ButtonTone::danger});
    // With the danger tone, the icon circle takes the scheme's error colour and the confirm button
    // becomes a filled danger button.
    auto* circle = popupChild<KelvoIconCircle>();
    QVERIFY(circle);
    QCOMPARE(circle->colour(), AppTheme::instance().scheme().error);
    QCOMPARE(KelvoStyle::buttonTone(button("Delete")), ButtonTone::danger);
    QCOMPARE(KelvoStyle::buttonKind(button("Delete")), ButtonKind::filled);
    // The cancel button stays a text button.
    QCOMPARE(KelvoStyle::buttonKind(button("Cancel")), ButtonKind::text);
    QTest::mouseClick(button("Delete"), Qt::LeftButton);
    QVERIFY(awaitTask(std::move(answer)));
  }

  // Tab and Backtab wrap between the dialog's two buttons and never reach the page's button or
  // field.
  void tabGoesRoundTheDialogOnly() {
    QCoro::Task<bool> answer = kelvoConfirm(_caller, "Save, then share", "Save a copy first?",
                                            {.cancelLabel = "Just share", .dismissible = Dismissible::no});
    QPushButton* share = button("Just share");
    QPushButton* save = button("Save, then share");
    QCOMPARE(QApplication::focusWidget(), save);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), share);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), save);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), share);
    // Space presses the focused cancel button, so the answer is false.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QVERIFY(!awaitTask(std::move(answer)));
  }

  void twoDialogsStackedCloseInOrder() {
    QCoro::Task<bool> lower = kelvoConfirm(_caller, "Delete", "Recording 1");
    QPushButton* lowerConfirm = button("Delete");
    Route* lowerRoute = _navigator->currentRoute();
    // The second dialog is opened from a button of the first, so it stacks as a new route above
    // it.
    QCoro::Task<std::optional<QString>> upper =
        askText(lowerConfirm, "Recording 1", KelvoTextKind::plain, "Rename", "Rename");
    Route* upperRoute = _navigator->currentRoute();
    QVERIFY(upperRoute != lowerRoute);

    // Escape reaches only the upper dialog; the lower one stays open and becomes current again.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QCOMPARE(awaitTask(std::move(upper)), std::nullopt);
    QVERIFY(!lowerRoute->result().isFinished());
    QCOMPARE(_navigator->currentRoute(), lowerRoute);
    // The lower dialog has the keyboard back where it left it.
    QCOMPARE(QApplication::focusWidget(), lowerConfirm);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QVERIFY(!awaitTask(std::move(lower)));
    // Only the page route remains once both have closed.
    QCOMPARE(_navigator->routes().size(), 1);
  }

  void theAnswerComesOnceWhenTheDialogGoesAnotherWay_data() {
    QTest::addColumn<QString>("how");
    QTest::addRow("the window closes") << "window";
    QTest::addRow("another route replaces it") << "replace";
    QTest::addRow("it is removed") << "remove";
  }
  // However the open dialog goes away, the coroutine resumes exactly once with nullopt; answers
  // counts its resumptions.
  void theAnswerComesOnceWhenTheDialogGoesAnotherWay() {
    QFETCH(QString, how);
    int answers = 0;
    auto ask = [](QWidget* context, int& answers) -> QCoro::Task<std::optional<QString>> {
      const std::optional<QString> answer =
          co_await askText(context, "Recording 1", KelvoTextKind::plain, "Rename", "Rename");
      ++answers;
      co_return answer;
    };
    QCoro::Task<std::optional<QString>> answer = ask(_caller, answers);
    Route* route = _navigator->currentRoute();
    // Resetting the window destroys the navigator, and the dialog's route with it.
    if (how == "window") _window.reset();
    if (how == "replace") _navigator->pushReplacement(new PageRoute([] { return new QWidget(); }));
    if (how == "remove") _navigator->removeRoute(route);
    QCOMPARE(awaitTask(std::move(answer)), std::nullopt);
    // A late second resumption would show up once these events are processed.
    QCoreApplication::processEvents();
    QCOMPARE(answers, 1);
  }

  void aCallerGoneMeanwhileIsNotCalledBack_data() {
    QTest::addColumn<bool>("closeTheScreen");
    QTest::addColumn<int>("actedOn");
    QTest::addRow("the screen is still there") << false << 1;
    QTest::addRow("the screen was closed meanwhile") << true << 0;
  }
  void aCallerGoneMeanwhileIsNotCalledBack() {
    QFETCH(bool, closeTheScreen);
    QFETCH(int, actedOn);
    int acted = 0;
    // Once pushed, the screen belongs to its route, so removing the route deletes it.
    auto* screen = new AskingScreen(&acted);
    auto* route = new PageRoute([screen] { return screen; });
    _navigator->push(route);
    QCoro::Task<> renaming = screen->rename();
    Route* dialog = _navigator->currentRoute();
    if (closeTheScreen) {
      QPointer<AskingScreen> gone(screen);
      _navigator->removeRoute(route);
      // Deletion may be deferred, so the test waits up to 10 seconds for the QPointer to clear.
      QTRY_VERIFY_WITH_TIMEOUT(!gone, 10000);
    }
    // The dialog stays open and current even when the screen beneath it is gone.
    QCOMPARE(_navigator->currentRoute(), dialog);
    // Return confirms with 'Old name'; the screen acts on it only if it still exists.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    awaitTask(std::move(renaming));
    QCOMPARE(acted, actedOn);
  }

  void askTextStartsWithItsSelectionAndTrimsTheAnswer_data() {
    QTest::addColumn<bool>("multiline");
    QTest::addColumn<int>("selectTo");  // -1: not given
    QTest::addColumn<int>("anchor");
    QTest::addColumn<int>("caret");
    // '  Morning walk  ' is 16 characters, so selecting the whole text leaves the caret at 16.
    QTest::addRow("one line, whole text selected") << false << -1 << 0 << 16;
    QTest::addRow("one line, caret at the start") << false << 0 << 0 << 0;
    QTest::addRow("several lines, part selected") << true << 5 << 0 << 5;
  }
  void askTextStartsWithItsSelectionAndTrimsTheAnswer() {
    QFETCH(bool, multiline);
    QFETCH(int, selectTo);
    QFETCH(int, anchor);
    QFETCH(int, caret);
    AskTextOptions options{.multiline = multiline};
    // A negative value means not given here, so selectTo stays unset and the whole text is
    // selected.
    if (selectTo >= 0) options.selectTo = selectTo;
    QCoro::Task<std::optional<QString>> answer =
        askText(_caller, "  Morning walk  ", KelvoTextKind::plain, "Rename", "Rename", options);
    auto* view = popupChild<KelvoTextDialog>();
    QVERIFY(view);
    QCOMPARE(QApplication::focusWidget(), view->field());
    // A single-line question uses a QLineEdit and a multiline one a GrowingTextField.
    if (auto* line = qobject_cast<QLineEdit*>(view->field())) {
      // With no selection, the anchor is wherever the caret is.
      const int selectionAnchor = line->hasSelectedText() ? line->selectionStart() : line->cursorPosition();
      QCOMPARE(selectionAnchor, anchor);
      QCOMPARE(line->cursorPosition(), caret);
      QTest::keyClick(line, Qt::Key_Return);
    } else {
      auto* lines = qobject_cast<GrowingTextField*>(view->field());
      QCOMPARE(lines->textCursor().anchor(), anchor);
      QCOMPARE(lines->textCursor().position(), caret);
      // In the multiline field Return would add a line break, so the confirm button is clicked
      // instead.
      QTest::mouseClick(view->confirmButton(), Qt::LeftButton);
    }
    // The answer loses the spaces around the initial text even though that text was never edited.
    QCOMPARE(awaitTask(std::move(answer)), std::optional<QString>("Morning walk"));
  }

  void anEmptyQuestionScoldsOnlyOnceTouched_data() {
    QTest::addColumn<QString>("how");
    QTest::addRow("a letter typed and deleted") << "type";
    QTest::addRow("Enter pressed") << "enter";
  }
  void anEmptyQuestionScoldsOnlyOnceTouched() {
    QFETCH(QString, how);
    QCoro::Task<std::optional<QString>> answer = askText(_caller, "", KelvoTextKind::plain, "Rename", "Rename");
    auto* view = popupChild<KelvoTextDialog>();
    // Untouched and empty: no error text, no error mark on the field, and confirm disabled.
    QVERIFY(!view->errorText()->isVisible());
    QVERIFY(!view->confirmButton()->isEnabled());
    QVERIFY(!KelvoStyle::fieldError(view->field()));
    if (how == "type") {
      QTest::keyClick(view->field(), Qt::Key_A);
      // One letter makes the answer valid, so confirm is enabled until the letter is deleted.
      QVERIFY(view->confirmButton()->isEnabled());
      QTest::keyClick(view->field(), Qt::Key_Backspace);
    } else {
      // Enter on an empty field is refused, and the refusal counts as touching.
      QTest::keyClick(view->field(), Qt::Key_Return);
    }
    QVERIFY(view->errorText()->isVisible());
    QCOMPARE(view->errorText()->text(), QString("Type something."));
    QVERIFY(KelvoStyle::fieldError(view->field()));
    QVERIFY(!view->confirmButton()->isEnabled());
    // The refusal keeps the dialog open; only cancel closes it, with nullopt.
    QVERIFY(!_navigator->currentRoute()->result().isFinished());
    QTest::mouseClick(view->cancelButton(), Qt::LeftButton);
    QCOMPARE(awaitTask(std::move(answer)), std::nullopt);
  }

  void anEmptyAnswerMayBeAllowed() {
    // allowEmpty enables confirm on an empty field, and icon adds an icon circle.
    QCoro::Task<std::optional<QString>> answer = askText(_caller, "", KelvoTextKind::message, "Save", "Edit transcript",
                                                         {.allowEmpty = true, .icon = "edit", .selectTo = 0});
    auto* view = popupChild<KelvoTextDialog>();
    QVERIFY(view->confirmButton()->isEnabled());
    QVERIFY(popupChild<KelvoIconCircle>());
    QTest::mouseClick(view->confirmButton(), Qt::LeftButton);
    // An allowed empty answer is a present empty string, not nullopt.
    QCOMPARE(awaitTask(std::move(answer)), std::optional<QString>(QString()));
  }

  void aMessageFieldGivesSymbolsTheirEmojiForm_data() {
    QTest::addColumn<QString>("initial");
    QTest::addColumn<int>("caret");
    QTest::addColumn<QChar>("typed");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("expectedCaret");
    // From empty text the sun goes in at 0 and the selector follows it, leaving the caret after
    // both at 2.
    QTest::addRow("the sun at the end") << "" << 0 << QChar(kSun) << chars({kSun, kEmoji}) << 2;
    // With the caret at 1, between a and b, the text becomes a, star, selector, b, with the caret
    // at 3, after the selector.
    QTest::addRow("the star between two letters")
        << "ab" << 1 << QChar(kStar) << chars({u'a', kStar, kEmoji, u'b'}) << 3;
    QTest::addRow("a letter stays a letter") << "ab" << 2 << QChar('c') << "abc" << 3;
  }
  void aMessageFieldGivesSymbolsTheirEmojiForm() {
    QFETCH(QString, initial);
    QFETCH(int, caret);
    QFETCH(QChar, typed);
    QFETCH(QString, expected);
    QFETCH(int, expectedCaret);
    QCoro::Task<std::optional<QString>> answer =
        askText(_caller, initial, KelvoTextKind::message, "Save", "Edit transcript", {.selectTo = 0});
    auto* lines = qobject_cast<GrowingTextField*>(popupChild<KelvoTextDialog>()->field());
    QVERIFY(lines);
    QTextCursor at = lines->textCursor();
    // Puts the caret at the row's position with nothing selected, so typing inserts.
    at.setPosition(caret);
    lines->setTextCursor(at);
    type(lines, QString(typed));
    QCOMPARE(lines->toPlainText(), expected);
    QCOMPARE(lines->textCursor().position(), expectedCaret);
    // One undo takes the symbol and its selector away together.
    lines->undo();
    QCOMPARE(lines->toPlainText(), initial);
    // Closing the popup without an answer gives nullopt.
    kelvoClosePopup(lines);
    QCOMPARE(awaitTask(std::move(answer)), std::nullopt);
  }

  void aLongTextFieldGrowsToFiveLines() {
    QCoro::Task<std::optional<QString>> answer =
        askText(_caller, "", KelvoTextKind::message, "Save", "Edit transcript", {.allowEmpty = true});
    auto* view = popupChild<KelvoTextDialog>();
    auto* lines = qobject_cast<GrowingTextField*>(view->field());
    // Starting empty, the field shows one line.
    QCOMPARE(lines->shownLines(), 1);
    const int oneLine = lines->height();
    QList<int> heights;
    // Each pass adds a line break and a number, giving 2 to 7 lines, so heights[i] is the height
    // at i+2 lines.
    for (int line = 2; line <= 7; ++line) {
      QTest::keyClick(lines, Qt::Key_Return);  // a line break, not a confirmation
      QTest::keyClicks(lines, QString::number(line));
      // The shown line count stops growing at 5; the count and the height are given time to settle
      // after each change.
      QTRY_COMPARE_WITH_TIMEOUT(lines->shownLines(), std::min(line, 5), 10000);
      // The height has to settle on the size hint for that many lines.
      QTRY_COMPARE_WITH_TIMEOUT(lines->height(), lines->sizeHint().height(), 10000);
      heights << lines->height();
    }
    QVERIFY(heights.at(0) > oneLine);
    QVERIFY(heights.at(3) > heights.at(2));  // five lines
    QCOMPARE(heights.at(4), heights.at(3));  // six lines scroll within five
    QCOMPARE(heights.at(5), heights.at(3));
    QVERIFY(!_navigator->currentRoute()->result().isFinished());
    QTest::mouseClick(view->confirmButton(), Qt::LeftButton);
    // The text is '\n2\n3\n4\n5\n6\n7', and trimming drops the leading line break.
    QCOMPARE(awaitTask(std::move(answer)), std::optional<QString>("2\n3\n4\n5\n6\n7"));
  }

  void aMenuSheetAnswersWithTheChosenValue_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<QVariant>("expected");
    QTest::addRow("a tap on the tile worth -1") << "tap" << QVariant(-1);
    QTest::addRow("Down, then Enter") << "keys" << QVariant(64);
    QTest::addRow("a tap above the sheet") << "outside" << QVariant();
    QTest::addRow("Escape") << "escape" << QVariant();
  }
  void aMenuSheetAnswersWithTheChosenValue() {
    QFETCH(QString, how);
    QFETCH(QVariant, expected);
    // The tile values are -1, 64 and 32, in that order.
    const QColor accent = AppTheme::instance().scheme().primary;
    QCoro::Task<std::optional<int>> answer =
        showKelvoMenuSheet<int>(_caller, "Save a smaller copy", "Pick how small.",
                                {{"tune", accent, "Choose the size", "Pick a quality yourself", -1},
                                 {"compress", accent, "Small", "64 kbit/s", 64},
                                 {"compress", accent, "Smaller", "32 kbit/s", 32}});
    Route* route = _navigator->currentRoute();
    QCOMPARE(PopupRoute::kindName(static_cast<PopupRoute*>(route)->options().kind), QString("sheet"));
    auto* sheet = popupChild<KelvoMenuSheet>();
    QVERIFY(sheet);
    QCOMPARE(sheet->tiles().size(), 3);
    // The first tile starts with focus, so Down moves to the second, worth 64.
    QCOMPARE(QApplication::focusWidget(), sheet->tiles().first());
    if (how == "tap") QTest::mouseClick(sheet->tiles().first(), Qt::LeftButton);
    if (how == "keys") {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    }
    if (how == "escape") QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    // (5, 5) of the host lies above the sheet, which rests on the bottom, so the tap dismisses it.
    if (how == "outside") QTest::mouseClick(hostOf(route), Qt::LeftButton, {}, QPoint(5, 5));
    const std::optional<int> chosen = awaitTask(std::move(answer));
    // An invalid expected value stands for a dismissal with no answer.
    QCOMPARE(chosen.has_value(), expected.isValid());
    if (chosen) QCOMPARE(*chosen, expected.toInt());
  }

  void everyActionHasAnAccessibleName() {
    QCoro::Task<std::optional<int>> sheet = showKelvoMenuSheet<int>(
        _caller, "Save a smaller copy", "", {{"compress", QColor(Qt::blue), "Small", "64 kbit/s", 64}});
    // A tile's accessible name is its title, not its subtitle.
    QCOMPARE(accessibleName(popupChild<KelvoMenuSheet>()->tiles().first()), QString("Small"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    awaitTask(std::move(sheet));

    QCoro::Task<std::optional<QString>> text = askText(_caller, "a", KelvoTextKind::plain, "Rename", "Rename");
    QCOMPARE(accessibleName(button("Rename")), QString("Rename"));
    QCOMPARE(accessibleName(button("Cancel")), QString("Cancel"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    awaitTask(std::move(text));

    // A bar confirm needs no navigator, and its button is named by its label.
    KelvoBarConfirm done("Done", "check", [] {});
    QCOMPARE(accessibleName(done.button()), QString("Done"));
  }

  void eachDialogFitsTheWindowAtEveryTextSize_data() {
    QTest::addColumn<TextSize::Value>("size");
    QTest::addColumn<QSize>("window");
    // Two text sizes by two window sizes make four rows.
    for (TextSize::Value size : {TextSize::standard, TextSize::largest}) {
      for (QSize window : {QSize(360, 640), QSize(1280, 720)}) {
        QTest::addRow("%s, %dx%d", qPrintable(TextSize::name(size)), window.width(), window.height()) << size << window;
      }
    }
  }
  void eachDialogFitsTheWindowAtEveryTextSize() {
    QFETCH(TextSize::Value, size);
    QFETCH(QSize, window);
    _window->resize(window);
    TextSize::current().set(size);
    QCoro::Task<bool> answer = kelvoConfirm(_caller, "Delete", "Delete this recording and its transcript?",
                                            {.words = longWords(), .icon = "delete", .tone = ButtonTone::danger});
    auto* surface = popupChild<KelvoPopupSurface>();
    auto* frame = popupChild<KelvoDialogFrame>();
    // The width follows the placement rule: min(460, 360-48) = 312 in the narrow window and 460 in
    // the wide one.
    QTRY_COMPARE_WITH_TIMEOUT(surface->width(), std::min(460, window.width() - 48), 10000);
    const QRect place = inNavigator(surface, _navigator);
    // Centred in the window: at 1280 wide, (1280-460)/2 = 410.
    QCOMPARE(place.left(), (window.width() - place.width()) / 2);
    // At least 24 pixels clear of the top and the bottom, even with longWords as the words.
    QVERIFY(place.top() >= 24);
    QVERIFY(place.bottom() < window.height() - 24);

    // The icon, the whole title and the actions stay in view; the words scroll.
    QVERIFY(frame->iconCircle()->geometry().top() >= 24);
    // The title's height equals its height for its width, so none of its lines is cut off.
    QCOMPARE(frame->titleText()->height(), frame->titleText()->heightForWidth(frame->titleText()->width()));
    QVERIFY(!frame->titleText()->isCut());
    // The actions end 16 pixels above the frame's bottom; bottom() is inclusive, hence the -1.
    QCOMPARE(frame->actions()->geometry().bottom(), frame->height() - 16 - 1);
    // A positive scroll maximum shows that the words overflow and scroll rather than push the
    // actions out.
    QVERIFY(frame->contentArea()->verticalScrollBar()->maximum() > 0);
    for (QWidget* action : frame->actions()->actions()) {
      auto* push = qobject_cast<QPushButton*>(action);
      // No action is squeezed below its size hint, even at the largest text size.
      QVERIFY(push->width() >= push->sizeHint().width());
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QVERIFY(!awaitTask(std::move(answer)));

    // A sheet rests on the bottom inset, whatever the size.
    _navigator->setSafeArea(QMargins(0, 0, 0, 30));
    QCoro::Task<std::optional<int>> sheet = showKelvoMenuSheet<int>(
        _caller, "Save a smaller copy", longWords(), {{"compress", QColor(Qt::blue), "Small", "64 kbit/s", 64}});
    auto* sheetSurface = popupChild<KelvoPopupSurface>();
    // With a 30-pixel inset the sheet's last row is height-31, for example 609 in a window 640
    // tall.
    QTRY_COMPARE_WITH_TIMEOUT(inNavigator(sheetSurface, _navigator).bottom(), window.height() - 30 - 1, 10000);
    // With longWords the sheet is capped, so at least 56 pixels of the window stay above it.
    QVERIFY(inNavigator(sheetSurface, _navigator).top() >= 56);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QCOMPARE(awaitTask(std::move(sheet)), std::nullopt);
  }

  void aDialogFollowsTheTextSizeWhileOpen() {
    QCoro::Task<bool> answer = kelvoConfirm(_caller, "Delete", "Recording 1", {.words = "Gone for good."});
    auto* surface = popupChild<KelvoPopupSurface>();
    // The height at the standard size, read before switching.
    const int before = surface->height();
    TextSize::current().set(TextSize::largest);
    // The open dialog grows when the text size changes, without being reopened.
    QTRY_VERIFY_WITH_TIMEOUT(surface->height() > before, 10000);
    // It settles at exactly the height that its width calls for.
    QCOMPARE(surface->height(), surface->heightForWidth(surface->width()));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QVERIFY(!awaitTask(std::move(answer)));
  }

  void theBarConfirmIsDisabledWithoutAnAction_data() {
    QTest::addColumn<bool>("withAction");
    QTest::addRow("with an action") << true;
    QTest::addRow("without one") << false;
  }
  void theBarConfirmIsDisabledWithoutAnAction() {
    QFETCH(bool, withAction);
    int runs = 0;
    // Left empty when withAction is false; the button is then disabled and the click runs nothing.
    std::function<void()> action;
    if (withAction) action = [&runs] { ++runs; };
    QWidget bar;
    // Parented to bar so it is deleted with it; its right margin of 8 is checked below.
    auto* done = new KelvoBarConfirm("Done", "check", action, QMargins(0, 0, 8, 0), &bar);
    bar.show();
    done->adjustSize();
    QCOMPARE(done->button()->isEnabled(), withAction);
    // The button is at least 40 tall.
    QVERIFY(done->button()->height() >= 40);
    // Width less the button's inclusive right edge less 1 gives the gap to the widget's edge,
    // which must equal the right margin of 8.
    QCOMPARE(done->width() - done->button()->geometry().right() - 1, 8);
    QTest::mouseClick(done->button(), Qt::LeftButton);
    QCOMPARE(runs, withAction ? 1 : 0);
  }

  void theBusyDotDrawsInItsColourOrThePrimary_data() {
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<bool>("followsTheme");
    QTest::addRow("its own colour") << QColor(Qt::red) << false;
    QTest::addRow("none: the primary colour") << QColor() << true;
  }
  void theBusyDotDrawsInItsColourOrThePrimary() {
    QFETCH(QColor, colour);
    QFETCH(bool, followsTheme);
    // 24 is the side of the square; an invalid QColor makes the dot take the theme's primary
    // colour.
    KelvoBusyDot dot(24, colour);
    QCOMPARE(dot.size(), QSize(24, 24));
    QCOMPARE(dot.ink(), followsTheme ? AppTheme::instance().scheme().primary : colour);
    // Resting with motion off, it is a three-quarter ring with a 2-pixel stroke along the
    // square's edge: inked at three o'clock, empty in the middle and in the quarter from nine
    // to twelve.
    QImage picture(dot.size(), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    // Renders the widget into the image without showing it.
    dot.render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
    const QColor stroke = picture.pixelColor(22, 12);
    QCOMPARE(stroke.alpha(), 255);
    // rgb() drops alpha, so this compares only the colour; the alpha was checked just above.
    QCOMPARE(stroke.rgb(), dot.ink().rgb());
    QCOMPARE(picture.pixelColor(12, 12).alpha(), 0);
    QCOMPARE(picture.pixelColor(4, 4).alpha(), 0);
  }

  // The file dialogs of saving and of "Add a sound" answer the one file chosen, or none, and go.
  void aFileDialogAnswersTheChosenFileOrNone() {
    // Removed with its contents when the test returns.
    QTemporaryDir folder;
    // Qt's own dialog reads quotes typed into its name field as a list of names, so none here.
    const QString file = folder.filePath("Talk $(x) ü.m4a");
    // The file must exist for ExistingFile mode to accept it; its spaces, dollar sign, brackets
    // and non-ASCII letter have to come back unchanged.
    QVERIFY(QFile(file).open(QIODevice::WriteOnly));
    // First accepted, then rejected, each time with a fresh dialog.
    for (const bool accepted : {true, false}) {
      auto* dialog = new QFileDialog(_window.get(), QStringLiteral("Choose"), folder.path());
      // Qt's widget-based dialog, so the test can drive it inside the process.
      dialog->setOption(QFileDialog::DontUseNativeDialog);
      dialog->setFileMode(QFileDialog::ExistingFile);
      // Tracks the dialog's deletion; the last check needs it gone once it has answered.
      QPointer<QFileDialog> open(dialog);
      QCoro::Task<std::optional<QString>> asking = chosenFile(dialog);
      // The test waits for the dialog to show before selecting the file in it.
      QTRY_VERIFY(dialog->isVisible());
      dialog->selectFile(file);
      // done() ends the dialog with the chosen result, as Open or Cancel would.
      static_cast<QDialog*>(dialog)->done(accepted ? QDialog::Accepted : QDialog::Rejected);
      QTRY_VERIFY(asking.isReady());
      // Accepted gives the selected path unchanged, and rejected gives nullopt.
      QCOMPARE(awaitTask(std::move(asking)), accepted ? std::optional<QString>(file) : std::nullopt);
      QTRY_VERIFY(!open);
    }
  }

private:
  // Scans every widget under the navigator that belongs to the route and keeps one that encloses
  // the one found so far, giving the route's outer widget, which the tests click as the dimmed
  // area; null when no widget belongs to the route.
  QWidget* hostOf(Route* route) const {
    QWidget* found = nullptr;
    for (QWidget* w : _navigator->findChildren<QWidget*>()) {
      if (Route::of(w) == route && (!found || w->isAncestorOf(found))) found = w;
    }
    return found;
  }

  // The host itself when it is a T, otherwise the first T below it; null when the route has no
  // widget.
  template <typename T>
  T* popupChild() const {
    QWidget* host = hostOf(_navigator->currentRoute());
    if (auto* self = qobject_cast<T*>(host)) return self;
    return host ? host->findChild<T*>() : nullptr;
  }

  // The first push button under the current route whose text matches exactly; null when there is
  // none.
  QPushButton* button(const QString& label) const {
    for (QPushButton* b : hostOf(_navigator->currentRoute())->findChildren<QPushButton*>()) {
      if (b->text() == label) return b;
    }
    return nullptr;
  }

  // Owns the whole widget tree, so resetting it in cleanup or in a test also deletes the
  // navigator.
  std::unique_ptr<QWidget> _window;
  // A child of _window, which deletes it.
  Navigator* _navigator = nullptr;
  // Set by the page builder in init; every dialog in these tests is opened from it.
  QPushButton* _caller = nullptr;
  QLineEdit* _pageField = nullptr;
};

// Starts a full QApplication, since these tests create and show widgets and initTestCase casts the
// instance to one.
QTEST_MAIN(DialogsTest)
#include "dialogs_test.moc"
