/*
 * Data-driven Qt tests of the dialogs' pure logic, run without widgets: the emoji colouring of
 * symbols, how the text filter shifts carets and ranges, TextQuestion's trimming, touched state,
 * error and first selection, the rules each text kind sets for lines and emoji, and the rectangles
 * and action arrangement that popup_placement computes. Each pair of slots follows the QtTest
 * pattern: the _data slot adds columns and named rows, and the slot of the same name fetches one
 * row at a time and compares. The helpers u() and edit() build the inputs, so expected values are
 * written as code points and UTF-16 positions.
 */
#include "ui/dialogs/kelvo_emoji.h"
#include "ui/dialogs/popup_placement.h"
#include "ui/dialogs/text_question.h"

#include <QtTest>

// Registering these types lets them be table columns and pass through QFETCH; addColumn and QFETCH
// need a metatype for each custom type.
Q_DECLARE_METATYPE(TextEditValue)
Q_DECLARE_METATYPE(KelvoTextKind)
Q_DECLARE_METATYPE(popup_placement::ActionsArrangement)

namespace {
// Appends each code point through fromUcs4, so a code point above 0xFFFF becomes a surrogate pair
// of two UTF-16 units, and the positions in the filter rows count those units.
QString u(std::initializer_list<char32_t> codePoints) {
  QString text;
  for (char32_t c : codePoints) text.append(QString::fromUcs4(&c, 1));
  return text;
}

// kEmoji and kText are the selectors that ask for emoji and text presentation; the colouring
// appends kEmoji after a bare symbol.
constexpr char32_t kSun = 0x2600;
constexpr char32_t kStar = 0x2B50;
constexpr char32_t kHand = 0x270B;
constexpr char32_t kEmoji = 0xFE0F;
constexpr char32_t kText = 0xFE0E;

// The composing bounds default to -1, which the rows use for no position.
TextEditValue edit(QString text, int base, int extent, int composingStart = -1, int composingEnd = -1) {
  return {std::move(text), base, extent, composingStart, composingEnd};
}
}  // namespace

class DialogLogicTest : public QObject {
  Q_OBJECT
private slots:
  void symbolsGetTheirEmojiForm_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // Only a bare symbol gains kEmoji; a symbol already followed by either selector, by a
    // skin-tone modifier or by a keycap mark is left as it is.
    QTest::addRow("the sun gains the selector") << u({kSun}) << u({kSun, kEmoji});
    QTest::addRow("the sun asked for as text stays") << u({kSun, kText}) << u({kSun, kText});
    QTest::addRow("the sun already an emoji stays") << u({kSun, kEmoji}) << u({kSun, kEmoji});
    QTest::addRow("the star gains the selector") << u({kStar}) << u({kStar, kEmoji});
    QTest::addRow("a raised hand with a skin tone stays") << u({kHand, 0x1F3FD}) << u({kHand, 0x1F3FD});
    QTest::addRow("a symbol before a keycap stays") << u({0x2614, 0x20E3}) << u({0x2614, 0x20E3});
    QTest::addRow("words and other emoji are untouched")
        << u({'a', kSun, 'b', 0x1F600, kStar}) << u({'a', kSun, kEmoji, 'b', 0x1F600, kStar, kEmoji});
    // These two rows pin the range edges: each of the first four code points gains the selector,
    // and none of the three just beside them does.
    QTest::addRow("ends of the ranges count")
        << u({0x27BF, 0x2B07, 0x23FA, 0x3299}) << u({0x27BF, kEmoji, 0x2B07, kEmoji, 0x23FA, kEmoji, 0x3299, kEmoji});
    QTest::addRow("just outside the ranges does not") << u({0x25FF, 0x2B08, 0x23E8}) << u({0x25FF, 0x2B08, 0x23E8});
    QTest::addRow("plain words") << QStringLiteral("Hello") << QStringLiteral("Hello");
    QTest::addRow("empty") << QString() << QString();
  }
  void symbolsGetTheirEmojiForm() {
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(KelvoEmoji::colour(text), expected);
  }

  void theFilterKeepsPositionsBesideTheirCharacters_data() {
    QTest::addColumn<TextEditValue>("before");
    QTest::addColumn<TextEditValue>("after");
    // hiSun is four UTF-16 units, so index 4 is just after the symbol; coloured has the selector
    // inserted at index 4 and is five units long.
    const QString hiSun = QStringLiteral("Hi ") + u({kSun});
    const QString coloured = hiSun + u({kEmoji});
    // A position at or after the insertion point moves by one, so 4 becomes 5; 3 in the next row
    // lies before it and stays.
    QTest::addRow("a caret right after the symbol lands after the selector")
        << edit(hiSun, 4, 4) << edit(coloured, 5, 5);
    QTest::addRow("a caret before the symbol stays") << edit(hiSun, 3, 3) << edit(coloured, 3, 3);
    QTest::addRow("a selection over the symbol grows with it") << edit(hiSun, 0, 4) << edit(coloured, 0, 5);
    // The composing start 3 lies before the insertion and stays; its end 4 shifts to 5 along with
    // the caret.
    QTest::addRow("the composing range moves too") << edit(hiSun, 4, 4, 3, 4) << edit(coloured, 5, 5, 3, 5);
    QTest::addRow("positions that are none stay none") << edit(hiSun, -1, -1) << edit(coloured, -1, -1);
    // 9 is first clamped to the old length 4, then shifted to 5 like any caret after the symbol.
    QTest::addRow("a position past the end is clamped first") << edit(hiSun, 9, 9) << edit(coloured, 5, 5);
    // The leading code point takes units 0 and 1, so the star is unit 2 and 'x' is unit 3; the
    // selector goes in at 3, and the selection 3..4 becomes 4..5.
    QTest::addRow("a surrogate pair before the symbol")
        << edit(u({0x1F600, kStar, 'x'}), 3, 4) << edit(u({0x1F600, kStar, kEmoji, 'x'}), 4, 5);
    // With no symbol to colour, every field must come back equal, the composing range included.
    QTest::addRow("nothing to change leaves the edit as it was") << edit("Hi", 1, 2, 0, 1) << edit("Hi", 1, 2, 0, 1);
  }
  void theFilterKeepsPositionsBesideTheirCharacters() {
    QFETCH(TextEditValue, before);
    QFETCH(TextEditValue, after);
    QCOMPARE(KelvoEmoji::formatter(before), after);
  }

  void theAnswerIsTrimmedAndCheckedOnlyOnceTouched_data() {
    QTest::addColumn<QString>("initial");
    QTest::addColumn<bool>("allowEmpty");
    QTest::addColumn<QStringList>("edits");  // "<move>" moves the caret
    QTest::addColumn<bool>("touched");
    QTest::addColumn<QString>("shownError");  // empty: none
    QTest::addColumn<QVariant>("confirmed");  // invalid: stays open
    // The initial text is trimmed even when never edited, so '  Morning walk  ' confirms as
    // 'Morning walk'.
    QTest::addRow("unchanged words lose the spaces around them")
        << "  Morning walk  " << false << QStringList() << false << "" << QVariant("Morning walk");
    // Untouched emptiness hides the error yet refuses confirm; the refusal then marks the question
    // touched, which the else branch below checks.
    QTest::addRow("empty and untouched shows no error, yet cannot be confirmed")
        << "" << false << QStringList() << false << "" << QVariant();
    QTest::addRow("typing a letter and deleting it shows the error")
        << "" << false << QStringList{"a", ""} << true << "Type something." << QVariant();
    QTest::addRow("only spaces count as empty")
        << "" << false << QStringList{"   "} << true << "Type something." << QVariant();
    QTest::addRow("a caret move counts as touching")
        << "" << false << QStringList{"<move>"} << true << "Type something." << QVariant();
    QTest::addRow("empty allowed gives the empty text")
        << "" << true << QStringList() << false << "" << QVariant(QString(""));
    QTest::addRow("new words are trimmed too")
        << "Old" << false << QStringList{" New name\n"} << true << "" << QVariant("New name");
  }
  void theAnswerIsTrimmedAndCheckedOnlyOnceTouched() {
    QFETCH(QString, initial);
    QFETCH(bool, allowEmpty);
    QFETCH(QStringList, edits);
    QFETCH(bool, touched);
    QFETCH(QString, shownError);
    QFETCH(QVariant, confirmed);
    TextQuestion question(initial, KelvoTextKind::plain, {.allowEmpty = allowEmpty});
    // Edits apply in order and each replaces the whole text, so 'a' then '' ends empty, and ' New
    // name\n' replaces 'Old'.
    for (const QString& text : edits) {
      if (text == "<move>") {
        question.moveSelection();
      } else {
        question.edit(text);
      }
    }
    // The touched state and the error are read before confirm, because a refused confirm marks the
    // question touched and would change what these compare.
    QCOMPARE(question.isTouched(), touched);
    QCOMPARE(question.shownError().value_or(QString()), shownError);
    const std::optional<QString> answer = question.confirm();
    // An invalid QVariant in the row means refusal, so the presence of an answer must match its
    // validity.
    QCOMPARE(answer.has_value(), confirmed.isValid());
    if (answer) {
      QCOMPARE(*answer, confirmed.toString());
    } else {
      // A refused confirmation shows why.
      QVERIFY(question.isTouched());
      QCOMPARE(question.shownError(), std::optional<QString>(TextQuestion::kTypeSomething));
    }
  }

  void theFirstSelection_data() {
    QTest::addColumn<QString>("initial");
    QTest::addColumn<int>("selectTo");  // -2: not given
    QTest::addColumn<int>("anchor");
    QTest::addColumn<int>("caret");
    QTest::addRow("the whole text without selectTo") << "Recording" << -2 << 0 << 9;
    QTest::addRow("0 puts the caret at the start") << "Recording" << 0 << 0 << 0;
    QTest::addRow("up to selectTo") << "Recording" << 4 << 0 << 4;
    QTest::addRow("selectTo past the end is clamped") << "Recording" << 40 << 0 << 9;
    // -1 is a real input here, clamped to 0, which is why 'not given' is -2 in this table.
    QTest::addRow("a negative selectTo is clamped") << "Recording" << -1 << 0 << 0;
  }
  void theFirstSelection() {
    QFETCH(QString, initial);
    QFETCH(int, selectTo);
    QFETCH(int, anchor);
    QFETCH(int, caret);
    TextQuestionOptions options;
    // With selectTo unset the whole text is selected: for 'Recording', anchor 0 and caret 9.
    if (selectTo != -2) options.selectTo = selectTo;
    const TextQuestion question(initial, KelvoTextKind::plain, options);
    QCOMPARE(question.initialSelection(), std::make_pair(anchor, caret));
  }

  void kindsDecideLinesAndEmoji_data() {
    QTest::addColumn<KelvoTextKind>("kind");
    QTest::addColumn<bool>("multiline");
    QTest::addColumn<bool>("expectMultiline");
    QTest::addColumn<bool>("expectEmoji");
    QTest::addRow("plain") << KelvoTextKind::plain << false << false << false;
    QTest::addRow("plain, several lines asked for") << KelvoTextKind::plain << true << true << false;
    // message is multiline and shows emoji even with multiline false; plain follows the option and
    // shows no emoji in either of its rows.
    QTest::addRow("message") << KelvoTextKind::message << false << true << true;
  }
  void kindsDecideLinesAndEmoji() {
    QFETCH(KelvoTextKind, kind);
    QFETCH(bool, multiline);
    QFETCH(bool, expectMultiline);
    QFETCH(bool, expectEmoji);
    const TextQuestion question("", kind, {.multiline = multiline});
    QCOMPARE(question.isMultiline(), expectMultiline);
    QCOMPARE(question.showsEmoji(), expectEmoji);
  }

  void dialogsAreCentredWithinTheirGaps_data() {
    QTest::addColumn<QRect>("area");
    QTest::addColumn<int>("wish");
    QTest::addColumn<QRect>("expected");
    QTest::addColumn<int>("askedWidth");
    // Width min(460, 1280-48) = 460, so x = (1280-460)/2 = 410 and y = (720-300)/2 = 210.
    QTest::addRow("wide window: 460 wide, centred")
        << QRect(0, 0, 1280, 720) << 300 << QRect(410, 210, 460, 300) << 460;
    // Width 400-48 = 352 leaves 24 on each side, and y = (800-300)/2 = 250.
    QTest::addRow("narrow window: 24 from each side")
        << QRect(0, 0, 400, 800) << 300 << QRect(24, 250, 352, 300) << 352;
    // The height is capped at 720-48 = 672, so y = 24.
    QTest::addRow("too tall: 24 from top and bottom")
        << QRect(0, 0, 1280, 720) << 2000 << QRect(410, 24, 460, 672) << 460;
    // x = 100+(600-460)/2 = 170 and y = 50+(400-100)/2 = 200, so the result is offset by the
    // area's origin.
    QTest::addRow("an area that does not start at 0")
        << QRect(100, 50, 600, 400) << 100 << QRect(170, 200, 460, 100) << 460;
  }
  void dialogsAreCentredWithinTheirGaps() {
    QFETCH(QRect, area);
    QFETCH(int, wish);
    QFETCH(QRect, expected);
    QFETCH(int, askedWidth);
    int asked = -1;
    // The callback receives the chosen width and returns the height wanted at it; asked records
    // that width, proving the height is asked for at the final width.
    const QRect place = popup_placement::dialog(area, [&](int width) {
      asked = width;
      return wish;
    });
    QCOMPARE(place, expected);
    QCOMPARE(asked, askedWidth);
  }

  void sheetsRestOnTheBottomInset_data() {
    QTest::addColumn<QRect>("area");
    QTest::addColumn<int>("bottomInset");
    QTest::addColumn<int>("wish");
    QTest::addColumn<QRect>("expected");
    QTest::addRow("wide window: 640 wide, centred, on the bottom")
        << QRect(0, 0, 1280, 720) << 0 << 300 << QRect(320, 420, 640, 300);
    // y = 720-34-300 = 386.
    QTest::addRow("kept above the bottom inset") << QRect(0, 0, 1280, 720) << 34 << 300 << QRect(320, 386, 640, 300);
    QTest::addRow("narrow window: full width") << QRect(0, 0, 400, 720) << 0 << 300 << QRect(0, 420, 400, 300);
    // The height is capped at 720-20-56 = 644, so the top sits at 56 and the bottom at 700, just
    // above the 20 inset.
    QTest::addRow("too tall: some of the screen stays in view")
        << QRect(0, 0, 400, 720) << 20 << 5000 << QRect(0, 56, 400, 644);
  }
  void sheetsRestOnTheBottomInset() {
    QFETCH(QRect, area);
    QFETCH(int, bottomInset);
    QFETCH(int, wish);
    QFETCH(QRect, expected);
    // The callback ignores its width argument; only the height wish matters for a sheet here.
    QCOMPARE(popup_placement::sheet(area, bottomInset, [&](int) { return wish; }), expected);
  }

  void actionsShareARowOrStack_data() {
    using popup_placement::ActionsArrangement;
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("widestWish");
    QTest::addColumn<popup_placement::ActionsArrangement>("expected");
    QTest::addRow("one") << 1 << 100 << ActionsArrangement::row;
    // With 412 available and a 12 gap, each half is (412-12)/2 = 200, so 200 fits and 201 forces a
    // column.
    QTest::addRow("two that fit their halves") << 2 << 200 << ActionsArrangement::row;
    QTest::addRow("two, one too wide for its half") << 2 << 201 << ActionsArrangement::column;
    // Three actions stack even when each one is narrow.
    QTest::addRow("three") << 3 << 50 << ActionsArrangement::column;
  }
  void actionsShareARowOrStack() {
    QFETCH(int, count);
    QFETCH(int, widestWish);
    QFETCH(popup_placement::ActionsArrangement, expected);
    QCOMPARE(popup_placement::arrangeActions(count, widestWish, 412), expected);
  }
};

// Starts only a QCoreApplication, since none of this logic needs a window.
QTEST_GUILESS_MAIN(DialogLogicTest)
#include "dialog_logic_test.moc"
