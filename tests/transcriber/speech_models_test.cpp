/*
 * Checks the model table SpeechModels: the built-in table's address, names, sizes and checksums,
 * and those checksums against whisper.cpp's models README when its sources sit in .deps. It also
 * checks the exact error for each kind of malformed table line, and the environment variable that
 * swaps in a table file. Malformed text is expected to throw a StateError naming the line.
 * TranscriberSetup::labelOf, which turns a name and byte count into a label, is checked from data
 * rows.
 */
#include "base/state_error.h"
#include "support/media_fixtures.h"
#include "transcriber/speech_models.h"
#include "transcriber/transcriber_setup.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

class SpeechModelsTest : public QObject {
  Q_OBJECT
private slots:
  // The pinned table offers the three sizes, each also English-only, from whisper.cpp's own
  // address, with the sizes and checksums its model table publishes.
  void theBuiltInTableOffersSixModels() {
    const SpeechModels& table = SpeechModels::builtIn();
    QCOMPARE(table.address(), QUrl("https://huggingface.co/ggerganov/whisper.cpp/resolve/main/"));
    QStringList names;
    for (const SpeechModel& model : table.models()) names << model.name;
    QCOMPARE(names, QStringList({"tiny", "tiny.en", "base", "base.en", "small", "small.en"}));
    // Dereferenced unchecked: the names comparison just above has already shown "base" is listed.
    const SpeechModel base = *table.find("base");
    QCOMPARE(base.bytes, 147951465);
    QCOMPARE(base.sha1, QByteArray("465707469ff3a37a2b9b8d8f89f2f99de7299dac"));
    QCOMPARE(table.urlOf(*table.find("small.en")),
             QUrl("https://huggingface.co/ggerganov/whisper.cpp/resolve/main/ggml-small.en.bin"));
    QVERIFY(!table.find("medium"));
    // problem() stays empty for the built-in table, unlike the unreadable file in the variable
    // test.
    QVERIFY(!table.problem());
  }

  // Every pinned checksum is the one whisper.cpp's own model table publishes for that file.
  void theChecksumsAreWhisperCppsOwn() {
    QFile readme(QStringLiteral(KELVO_SOURCE_DIR "/.deps/whisper.cpp/models/README.md"));
    // Skipped, not failed, since an installed whisper.cpp leaves no README to compare with.
    if (!readme.open(QIODevice::ReadOnly)) QSKIP("whisper.cpp's sources are not in .deps (an installed whisper.cpp)");
    QHash<QString, QByteArray> published;
    // Matches a markdown table row whose first cell is the model name and whose third cell is a
    // backquoted 40-digit lowercase hex SHA-1; the second cell is ignored.
    static const QRegularExpression row(QStringLiteral("^\\|\\s*(\\S+)\\s*\\|[^|]*\\|\\s*`([0-9a-f]{40})`\\s*\\|"));
    for (const QString& line : QString::fromUtf8(readme.readAll()).split('\n')) {
      const auto match = row.match(line);
      if (match.hasMatch()) published.insert(match.captured(1), match.captured(2).toLatin1());
    }
    // Guards against the pattern matching too few rows to cover the six built-in models.
    QVERIFY(published.size() >= 6);
    for (const SpeechModel& model : SpeechModels::builtIn().models()) {
      QVERIFY2(published.contains(model.name), qPrintable(model.name));
      QCOMPARE(model.sha1, published.value(model.name));
    }
  }

  void wrongTablesNameTheLine_data() {
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("error");
    const QString address = "address https://mirror.example/models\n";
    QTest::addRow("no address") << "model tiny 10 " + QString(40, 'a') << "The model table has no address.";
    QTest::addRow("not a web address") << "address /srv/models\n" << "Line 1 of the model table has no web address.";
    // A name with .. and slashes is refused, since the name becomes part of a file name.
    QTest::addRow("a name that climbs out") << address + "model ../../x 10 " + QString(40, 'a')
                                            << "Line 2 of the model table has a name that cannot be a file name.";
    QTest::addRow("no size") << address + "model tiny ten " + QString(40, 'a')
                             << "Line 2 of the model table has no size in bytes.";
    QTest::addRow("a short checksum") << address + "model tiny 10 abc"
                                      << "Line 2 of the model table has no SHA-1 of 40 hex digits.";
    QTest::addRow("a model twice") << address + "model tiny 10 " + QString(40, 'a') + "\nmodel tiny 10 " +
                                          QString(40, 'b')
                                   << "Line 3 of the model table names a model twice.";
    // Any first word other than address or model is refused.
    QTest::addRow("something else") << address + "mirror yes" << "Line 2 of the model table is neither an address "
                                                                 "nor a model.";
  }
  void wrongTablesNameTheLine() {
    QFETCH(QString, table);
    QFETCH(QString, error);
    try {
      SpeechModels::parse(table);
      QFAIL("a wrong table was taken");
    } catch (const StateError& failure) {
      QCOMPARE(failure.message(), error);
    }
  }

  // One variable replaces the address and its models together; a table that cannot be read
  // downloads nothing and says why.
  void theVariableReplacesTheWholeTable() {
    QTemporaryDir dir;
    const QString file = dir.filePath("mirror.txt");
    // The # line is skipped as a comment, and the uppercase checksum comes back lowercased, as
    // checked below.
    QVERIFY(MediaFixtures::bytes(file, "# a mirror\naddress http://127.0.0.1:8080/m\nmodel tiny 5 " +
                                           QByteArray(40, 'C') + "\n"));
    qputenv(SpeechModels::kVariable, file.toLocal8Bit());
    const SpeechModels mirror = SpeechModels::fromEnvironment();
    QCOMPARE(mirror.urlOf(*mirror.find("tiny")), QUrl("http://127.0.0.1:8080/m/ggml-tiny.bin"));
    // The file's table replaces the built-in one outright; no built-in model is merged in.
    QCOMPARE(mirror.models().size(), 1);
    QCOMPARE(mirror.find("tiny")->sha1, QByteArray(40, 'c'));

    qputenv(SpeechModels::kVariable, dir.filePath("missing.txt").toLocal8Bit());
    const SpeechModels missing = SpeechModels::fromEnvironment();
    // An unreadable file yields a table whose problem names the file, rather than a throw.
    QVERIFY(missing.problem());
    QVERIFY2(missing.problem()->contains("missing.txt"), qPrintable(*missing.problem()));
    // Unsetting the variable brings back the six built-in models and leaves the environment as it
    // was for whatever runs next.
    qunsetenv(SpeechModels::kVariable);
    QCOMPARE(SpeechModels::fromEnvironment().models().size(), 6);
  }

  void labelsSaySizeAndUse_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("label");
    // Sizes are rounded down to whole megabytes of 1,000,000: 77691713 gives 77 MB; tiny adds
    // "fastest" and small "more accurate".
    QTest::addRow("tiny") << "tiny" << qint64(77691713) << "Tiny (77 MB, fastest)";
    // A .en suffix becomes ", English only", and base carries no note.
    QTest::addRow("base, English only") << "base.en" << qint64(147964211) << "Base, English only (147 MB)";
    QTest::addRow("small") << "small" << qint64(487601967) << "Small (487 MB, more accurate)";
    // An unknown name is capitalised and gets no note; 3095033483 bytes gives 3095 MB, more than
    // an int holds, hence qint64.
    QTest::addRow("a name of a mirror's own") << "large-v3" << qint64(3'095'033'483) << "Large-v3 (3095 MB)";
    // Zero bytes drops the size altogether, leaving just the capitalised name.
    QTest::addRow("a model in place, not listed") << "custom" << qint64(0) << "Custom";
  }
  void labelsSaySizeAndUse() {
    QFETCH(QString, name);
    QFETCH(qint64, bytes);
    QFETCH(QString, label);
    QCOMPARE(TranscriberSetup::labelOf(name, bytes), label);
  }
};

QTEST_GUILESS_MAIN(SpeechModelsTest)
#include "speech_models_test.moc"
