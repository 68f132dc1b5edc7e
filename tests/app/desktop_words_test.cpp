#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QtTest>

namespace {
// Words that belong on a phone: "phone", "tap" and their forms.
const QRegularExpression kPhoneWords(QStringLiteral("\\b(phones?|tap|taps|tapped|tapping)\\b"),
                                     QRegularExpression::CaseInsensitiveOption);

// The string literals of C++ source, comments left out. Adjacent pieces stay apart, which is
// enough: no piece ends inside a word here.
QStringList literalsOf(const QString& source) {
  QStringList found;
  for (qsizetype at = 0; at < source.size(); ++at) {
    const QChar c = source.at(at);
    if (c == '/' && source.mid(at, 2) == "//") {
      at = source.indexOf('\n', at);
      if (at < 0) break;
    } else if (c == '/' && source.mid(at, 2) == "/*") {
      at = source.indexOf("*/", at + 2);
      if (at < 0) break;
      ++at;
    } else if (c == '\'') {
      at += source.mid(at, 4).startsWith("'\\") ? 3 : 2;  // a character, such as '"'
    } else if (c == 'R' && source.mid(at, 2) == "R\"") {
      const qsizetype open = source.indexOf('(', at);
      const QString close = ")" + source.mid(at + 2, open - at - 2) + "\"";
      const qsizetype end = source.indexOf(close, open);
      if (end < 0) break;
      found << source.mid(open + 1, end - open - 1);
      at = end + close.size() - 1;
    } else if (c == '"') {
      QString literal;
      for (++at; at < source.size() && source.at(at) != '"'; ++at) {
        if (source.at(at) == '\\') ++at;
        literal += source.at(at);
      }
      found << literal;
    }
  }
  return found;
}
}  // namespace

// No text the program can show speaks of a phone or of tapping: every string literal of the
// program's sources is read, whatever screen, dialog or message it ends up in. Stored file
// names stay as they are (they are data), and so do the debug log's contexts, which no user
// reads as words on a screen.
class DesktopWordsTest : public QObject {
  Q_OBJECT
private slots:
  void theReaderFindsLiteralsAndSkipsComments_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<QStringList>("literals");
    QTest::addRow("plain") << "f(\"Tap here\");" << QStringList{"Tap here"};
    QTest::addRow("escaped quote") << "f(\"say \\\"hi\\\"\", \"b\");" << QStringList{"say \"hi\"", "b"};
    QTest::addRow("line comment") << "// \"tap\"\nf(\"x\");" << QStringList{"x"};
    QTest::addRow("block comment") << "/* \"tap\" */ f(\"y\");" << QStringList{"y"};
    QTest::addRow("a quote character") << "c == '\"' ? \"z\" : \"\"" << QStringList{"z", ""};
    QTest::addRow("raw string") << "R\"re(a \"tap\" b)re\"" << QStringList{"a \"tap\" b"};
  }
  void theReaderFindsLiteralsAndSkipsComments() {
    QFETCH(QString, source);
    QFETCH(QStringList, literals);
    QCOMPARE(literalsOf(source), literals);
  }

  void noLiteralSpeaksOfAPhoneOrATap() {
    // Data and debug-log contexts, not words on a screen.
    const QStringList notShown{"saved_to_phone.txt", "/saved_to_phone.txt", "recording tap"};
    // Its words are being rewritten with the speech model's download.
    const QStringList rewrittenElsewhere{"transcriber/transcriber_card.h", "transcriber/transcriber_card.cpp"};
    QStringList spoken;
    int files = 0;
    QDirIterator it(QStringLiteral(KELVO_SOURCE_DIR), {"*.h", "*.cpp"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString path = it.next();
      const QString relative = QDir(QStringLiteral(KELVO_SOURCE_DIR)).relativeFilePath(path);
      if (rewrittenElsewhere.contains(relative)) continue;
      QFile file(path);
      QVERIFY(file.open(QIODevice::ReadOnly));
      ++files;
      for (const QString& literal : literalsOf(QString::fromUtf8(file.readAll()))) {
        if (kPhoneWords.match(literal).hasMatch() && !notShown.contains(literal)) spoken << relative + ": " + literal;
      }
    }
    QVERIFY(files > 100);
    QVERIFY2(spoken.isEmpty(), qPrintable(spoken.join('\n')));
  }
};

QTEST_GUILESS_MAIN(DesktopWordsTest)
#include "desktop_words_test.moc"
