/*
 * Tests the card's rules that need no widgets. menuRows builds the "More" menu from a
 * RecordingWords (optional text, queued flag) and a RecordingCardFlows of six switches,
 * copiedMessage builds the notice shown after copying, and groupedNumber formats counts with
 * commas. The labels helper flattens a menu to strings so each whole menu is checked in one
 * comparison, and the data tables feed several cases through one test body.
 */
#include "app/recording_card_rules.h"

#include <QtTest>

using namespace RecordingCardRules;

namespace {
// Appends " (off)" to disabled rows, so one string list shows both the order of the rows and which
// are disabled.
QStringList labels(const QList<RecordingMenuRow>& rows) {
  QStringList shown;
  for (const RecordingMenuRow& row : rows) shown << row.label + (row.enabled ? "" : " (off)");
  return shown;
}
}  // namespace

// What a recording's card decides without its widgets: its menu and what copying the words
// reports.
class RecordingCardRulesTest : public QObject {
  Q_OBJECT
private slots:
  void theMenuFollowsTheWordsAndTheFlows_data() {
    QTest::addColumn<std::optional<QString>>("text");
    QTest::addColumn<bool>("queued");
    QTest::addColumn<bool>("allFlows");
    QTest::addColumn<QStringList>("rows");
    // An empty optional means a recording with no transcript yet, which gets plain "Transcribe"
    // and no copy row.
    const std::optional<QString> none;
    QTest::addRow("no words yet") << none << false << false << QStringList{"Transcribe", "Rename", "Delete"};
    // Queued, the transcribe row stays listed but disabled, and having text adds "Copy all the
    // text".
    QTest::addRow("waiting in the queue")
        << std::optional<QString>("Hello there") << true << false
        << QStringList{"Transcribe again (off)", "Copy all the text", "Rename", "Delete"};
    // Whitespace-only text still counts as having words for "Transcribe again", yet offers nothing
    // to copy.
    QTest::addRow("blank words") << std::optional<QString>(" \n ") << false << false
                                 << QStringList{"Transcribe again", "Rename", "Delete"};
    QTest::addRow("every flow there, no times")
        << std::optional<QString>("Hello") << false << true
        << QStringList{"Transcribe again", "Copy all the text", "Export as text", "Transcribe again to get times",
                       "Edit", "Rename", "Save a copy…", "Save a smaller copy…", "Share", "Delete"};
  }
  void theMenuFollowsTheWordsAndTheFlows() {
    QFETCH(std::optional<QString>, text);
    QFETCH(bool, queued);
    QFETCH(bool, allFlows);
    QFETCH(QStringList, rows);
    RecordingWords words;
    words.text = text;
    words.queued = queued;
    // All six flows take the same switch, so the last row shows the full order with every flow on.
    const RecordingCardFlows flows{allFlows, allFlows, allFlows, allFlows, allFlows, allFlows};
    const QList<RecordingMenuRow> menu = menuRows(words, flows);
    QCOMPARE(labels(menu), rows);
    // In every case Delete is the last row and is marked destructive.
    QCOMPARE(menu.last().value, QStringLiteral("delete"));
    QVERIFY(menu.last().destructive);
  }

  void aTranscriptWithTimesExportsSubtitles() {
    RecordingWords words;
    words.text = QStringLiteral("Hello.");
    RecordingCardFlows flows;
    flows.exportWords = true;
    flows.timed = true;
    QList<RecordingMenuRow> exports;
    for (const RecordingMenuRow& row : menuRows(words, flows)) {
      // Only rows whose value starts with "export-" are kept, so the rest of the menu does not
      // affect this check.
      if (row.value.startsWith("export-")) exports.append(row);
    }
    QCOMPARE(labels(exports),
             QStringList({"Export as text", "Export as subtitles (SRT)", "Export as subtitles (WebVTT)"}));
    // A second way to transcribe again shows only while there are no times to export.
    words.queued = true;
    flows.timed = false;
    const QList<RecordingMenuRow> untimed = menuRows(words, flows);
    // Rows 0 to 2 are Transcribe again, Copy all the text and Export as text, so index 3 is the
    // times row, disabled because the words are queued.
    QCOMPARE(untimed[3].label, QStringLiteral("Transcribe again to get times"));
    QVERIFY(!untimed[3].enabled);
  }

  void copyingCountsTheWords_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::addRow("one word") << "  hello\n"
                              << "Copied the whole transcription: 1 word";
    // A thousand words also checks that the count in the message goes through the comma grouping.
    QTest::addRow("a thousand words") << QString("word ").repeated(1000)
                                      << "Copied the whole transcription: 1,000 words";
    QTest::addRow("runs of white space") << "a \t\n b   c"
                                         << "Copied the whole transcription: 3 words";
    // Whitespace alone counts as 0 words and takes the plural, while exactly 1 takes the singular
    // "word".
    QTest::addRow("nothing") << "  "
                             << "Copied the whole transcription: 0 words";
  }
  void copyingCountsTheWords() {
    QFETCH(QString, text);
    QFETCH(QString, message);
    QCOMPARE(copiedMessage(text), message);
  }

  void numbersAreGroupedByThousands() {
    QCOMPARE(groupedNumber(0), QStringLiteral("0"));
    QCOMPARE(groupedNumber(999), QStringLiteral("999"));
    QCOMPARE(groupedNumber(1000), QStringLiteral("1,000"));
    QCOMPARE(groupedNumber(1234567), QStringLiteral("1,234,567"));
  }
};

QTEST_GUILESS_MAIN(RecordingCardRulesTest)
#include "recording_card_rules_test.moc"
