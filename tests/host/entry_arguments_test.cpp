/*
 * Tests the conversion of UTF-16 command line arguments to UTF-8. argumentToUtf8 cuts an argument
 * at kMaxArgumentUnits UTF-16 units, then turns the whole result empty if it holds any unpaired
 * surrogate. entryArguments drops the first entry and converts each of the others on its own,
 * keeping their order. Each case is a data row fed through QFETCH.
 */
#include "host/entry_arguments.h"

#include <QtTest>

#include <string>
#include <vector>

namespace {
using Units = std::u16string;
using CommandLine = std::vector<std::u16string>;
using Arguments = QList<QByteArray>;

// Compared as Qt types, so a failure prints both sides.
Arguments toList(const std::vector<std::string>& arguments) {
  Arguments list;
  for (const std::string& argument : arguments) list << QByteArray::fromStdString(argument);
  return list;
}
}  // namespace

// Without these declarations std::u16string and the vector of them could not be held in QTest data
// columns or read back by QFETCH, and the file would not compile.
Q_DECLARE_METATYPE(Units)
Q_DECLARE_METATYPE(CommandLine)

class EntryArgumentsTest : public QObject {
  Q_OBJECT
private slots:
  void oneArgument_data() {
    QTest::addColumn<Units>("argument");
    QTest::addColumn<QByteArray>("utf8");

    QTest::addRow("plain") << Units(u"--quiet") << QByteArray("--quiet");
    QTest::addRow("empty") << Units() << QByteArray();
    QTest::addRow("two-byte letters") << Units(u"Grüße")
                                      << QByteArray(
                                             "Gr\xC3\xBC\xC3\x9F"
                                             "e");
    QTest::addRow("three-byte letters") << Units(u"録音") << QByteArray("\xE9\x8C\xB2\xE9\x9F\xB3");
    QTest::addRow("surrogate pair") << Units(u"a\U0001F3A4b")
                                    << QByteArray(
                                           "a\xF0\x9F\x8E\xA4"
                                           "b");
    QTest::addRow("highest code point") << Units(u"\U0010FFFF") << QByteArray("\xF4\x8F\xBF\xBF");
    QTest::addRow("quotes, spaces and $()")
        << Units(u"\"my file\" $(rm -rf ~)") << QByteArray("\"my file\" $(rm -rf ~)");
    // One unpaired surrogate empties the whole argument: the valid letters around it are lost too,
    // not just the bad unit.
    QTest::addRow("lone high surrogate") << Units{u'a', char16_t(0xD83C), u'b'} << QByteArray();
    QTest::addRow("lone low surrogate") << Units{u'a', char16_t(0xDFA4)} << QByteArray();
    QTest::addRow("high surrogate at the end") << Units{u'a', char16_t(0xD83C)} << QByteArray();
    QTest::addRow("pair in the wrong order") << Units{char16_t(0xDFA4), char16_t(0xD83C)} << QByteArray();

    // With plain ASCII each unit becomes one byte, so kMaxArgumentUnits units give exactly
    // kMaxArgumentUnits bytes.
    QTest::addRow("exactly the limit") << Units(kMaxArgumentUnits, u'x')
                                       << QByteArray(qsizetype(kMaxArgumentUnits), 'x');
    QTest::addRow("longer than the limit is cut")
        << Units(kMaxArgumentUnits + 100, u'x') << QByteArray(qsizetype(kMaxArgumentUnits), 'x');
    // The invalid low surrogate sits at index kMaxArgumentUnits, just past the cut, so it is never
    // examined and the result stays full length.
    Units badAfterLimit(kMaxArgumentUnits, u'x');
    badAfterLimit += char16_t(0xDC00);
    QTest::addRow("a bad unit past the limit is never read")
        << badAfterLimit << QByteArray(qsizetype(kMaxArgumentUnits), 'x');
    // For example, kMaxArgumentUnits - 1 letters plus a two-unit pair make kMaxArgumentUnits + 1
    // units. The cut keeps only the pair's high half, which is then unpaired, so the result is
    // empty.
    Units pairAcrossLimit(kMaxArgumentUnits - 1, u'x');
    pairAcrossLimit += u"\U0001F3A4";
    QTest::addRow("a pair cut by the limit leaves a lone surrogate") << pairAcrossLimit << QByteArray();
  }
  void oneArgument() {
    QFETCH(Units, argument);
    QFETCH(QByteArray, utf8);
    QCOMPARE(QByteArray::fromStdString(argumentToUtf8(argument)), utf8);
  }

  void commandLine_data() {
    QTest::addColumn<CommandLine>("commandLine");
    QTest::addColumn<Arguments>("arguments");

    QTest::addRow("nothing split") << CommandLine{} << Arguments{};
    // The first entry is dropped whatever it holds, so a command line of only the program gives no
    // arguments, and an empty one gives none either.
    QTest::addRow("only the program") << CommandLine{u"C:\\Kelvo\\kelvo.exe"} << Arguments{};
    QTest::addRow("program dropped, the rest kept in order") << CommandLine{u"kelvo.exe", u"first", u"Grüße", u""}
                                                             << Arguments{"first",
                                                                          "Gr\xC3\xBC\xC3\x9F"
                                                                          "e",
                                                                          ""};
    // A bad argument keeps its place as an empty string, so the positions of the arguments after
    // it do not shift.
    QTest::addRow("a bad argument is empty, its neighbours are not")
        << CommandLine{u"kelvo.exe", u"before", Units{char16_t(0xD800)}, u"after"} << Arguments{"before", "", "after"};
  }
  void commandLine() {
    QFETCH(CommandLine, commandLine);
    QFETCH(Arguments, arguments);
    QCOMPARE(toList(entryArguments(commandLine)), arguments);
  }
};

QTEST_GUILESS_MAIN(EntryArgumentsTest)
#include "entry_arguments_test.moc"
