/*
 * Tests Preferences, a store of typed values kept in a JSON file at a given path. Values set
 * through one instance are read back by a new instance on the same path. A getter gives nullopt
 * for a value stored as another type. A damaged or oversized file yields no values, one log line
 * and a ".damaged" file beside it, while later sets still write a usable file. A JSON array yields
 * no keys. A failed write throws PreferencesError. Each slot works in its own QTemporaryDir.
 */
#include "base/debug_log.h"
#include "platform/preferences.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class PreferencesTest : public QObject {
  Q_OBJECT
private slots:
  void typedValuesSurviveARestart() {
    QTemporaryDir folder;
    const QString path = folder.filePath("preferences.json");
    {
      // The inner scope ends this instance before `again` opens the same path, so `again` can only
      // see what reached the file.
      Preferences preferences(path);
      preferences.setBool("kelvo.fold.a", true);
      preferences.setInt("count", 42);
      preferences.setDouble("ratio", 0.25);
      preferences.setString("kelvo_ui.text_size", "larger");
    }
    Preferences again(path);
    QCOMPARE(again.boolValue("kelvo.fold.a"), std::optional<bool>(true));
    QCOMPARE(again.intValue("count"), std::optional<qint64>(42));
    QCOMPARE(again.doubleValue("ratio"), std::optional<double>(0.25));
    QCOMPARE(again.stringValue("kelvo_ui.text_size"), std::optional<QString>("larger"));
    // A value of another type is absent, never converted.
    QCOMPARE(again.boolValue("count"), std::nullopt);
    QCOMPARE(again.intValue("ratio"), std::nullopt);
    QCOMPARE(again.stringValue("kelvo.fold.a"), std::nullopt);
    again.remove("count");
    // A fresh instance on the path shows that remove also reaches the file, not just memory.
    QCOMPARE(Preferences(path).intValue("count"), std::nullopt);
  }

  void damagedFileGivesDefaultsAndIsKeptAside_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addRow("cut short") << QByteArray("{\"kelvo_ui.text_size\": \"lar");
    // Whole JSON, but no file this program writes: held, it would stay in memory all along.
    QTest::addRow("over a megabyte") << "{\"kelvo_ui.text_size\": \"large\", \"x\": \"" +
                                            QByteArray(Preferences::kMaxFileBytes, 'x') + "\"}";
  }
  void damagedFileGivesDefaultsAndIsKeptAside() {
    QFETCH(QByteArray, content);
    QTemporaryDir folder;
    const QString path = folder.filePath("preferences.json");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();
    QStringList lines;
    // The sink gathers log lines so they can be counted; it is set back to nullptr before the
    // checks so later tests log as usual.
    setDebugLogSink([&](const QString& line) { lines << line; });
    Preferences preferences(path);
    QCOMPARE(preferences.stringValue("kelvo_ui.text_size"), std::nullopt);
    setDebugLogSink(nullptr);
    // Exactly one line: the damage is reported once while loading, not again on the read that
    // follows.
    QCOMPARE(lines.size(), 1);
    QVERIFY(lines.first().startsWith("preferences damaged: "));
    QVERIFY(QFile::exists(path + ".damaged"));
    // After a damaged load, a set still writes a new file, and a new instance reads the value back
    // from it.
    preferences.setString("kelvo_ui.text_size", "large");
    QCOMPARE(Preferences(path).stringValue("kelvo_ui.text_size"), std::optional<QString>("large"));
  }

  void aJsonArrayIsNotASettingsFile() {
    QTemporaryDir folder;
    const QString path = folder.filePath("preferences.json");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[1, 2]");
    file.close();
    // A sink that drops every line keeps the expected damage message out of the test output.
    setDebugLogSink([](const QString&) {});
    Preferences preferences(path);
    QVERIFY(preferences.keys().isEmpty());
    setDebugLogSink(nullptr);
  }

  void failedWriteReachesTheCallerAndKeepsTheValueInMemory() {
    QTemporaryDir folder;
    // A folder where the file should be: no write can succeed.
    const QString path = folder.filePath("preferences.json");
    QVERIFY(QDir().mkpath(path));
    Preferences preferences(path);
    // With a folder at the path the write fails and setBool throws, yet the next check shows the
    // value was already stored in memory.
    QVERIFY_THROWS_EXCEPTION(PreferencesError, preferences.setBool("kelvo.fold.x", true));
    QCOMPARE(preferences.boolValue("kelvo.fold.x"), std::optional<bool>(true));
  }
};

// Returns the result of QTest::qExec, which is zero only when every test function passed; main
// adds it to the other suite's.
int runPreferencesTest(int argc, char** argv) {
  PreferencesTest test;
  return QTest::qExec(&test, argc, argv);
}
#include "preferences_test.moc"
