/*
 * Tests KelvoFolds, which keeps open or closed states for fold keys as booleans in Preferences
 * under the "kelvo.fold." prefix and reads them asynchronously through the QFuture returned by
 * load(). It also tests MotionValue and the global Motion switch. Each KelvoFolds test works on
 * preferences.json in one temporary folder shared by the test object, and cleanup removes whatever
 * the test left there. main runs both test objects under one QCoreApplication and returns their
 * summed failure counts.
 */
#include "base/debug_log.h"
#include "platform/preferences.h"
#include "support/await_task.h"
#include "ui/kit/kelvo_folds.h"
#include "ui/kit/motion.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <qcoro/qcorofuture.h>

namespace {
// Wraps the future in a coroutine so awaitTask can drive the event loop until the load completes.
QCoro::Task<> finished(QFuture<void> loading) { co_await loading; }

// Blocks until the stored states have arrived; isOpen reflects stored keys only after this.
void load(KelvoFolds& folds) { awaitTask(finished(folds.load())); }

// Lets a test place raw bytes, including malformed JSON, where Preferences will read them.
void writeFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  // QVERIFY inside a helper returns only from the helper, but the failure is still recorded for
  // the running test.
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}
}  // namespace

class KelvoFoldsTest : public QObject {
  Q_OBJECT
private slots:
  void init() { QVERIFY(_folder.isValid()); }
  // Runs after every test, because all tests share one file path inside the same folder.
  void cleanup() {
    // The sink lambda captures a local list by reference, so it must be dropped before that list
    // is gone.
    setDebugLogSink(nullptr);
    QFile::remove(path());
    QFile::remove(path() + ".damaged");
    // Removes the directory that the folder-in-place case creates at the file's path.
    QDir(path()).removeRecursively();
  }

  void aKeyNeverToggledIsClosed() {
    Preferences preferences(path());
    // Stored before KelvoFolds is built; "other" reading as open proves that the load did read the
    // store, so "never.toggled" being closed is a real result.
    preferences.setBool("kelvo.fold.other", true);
    KelvoFolds folds(preferences);
    QVERIFY(!folds.isOpen("never.toggled"));
    load(folds);
    QVERIFY(folds.isLoaded());
    QVERIFY(!folds.isOpen("never.toggled"));
    QVERIFY(folds.isOpen("other"));
  }

  // The inner scope destroys the first Preferences and KelvoFolds, so the second pair reads only
  // what reached the file.
  void toggledStatesSurviveARestart() {
    {
      Preferences preferences(path());
      KelvoFolds folds(preferences);
      load(folds);
      folds.set("soundrecorder.settings.text_size", true);
      folds.set("audio_edit.tools.edit", true);
      // True and then false leaves the key closed after the restart, so the last set wins.
      folds.set("audio_edit.tools.edit", false);
      QVERIFY(folds.isOpen("soundrecorder.settings.text_size"));
      // set writes through to Preferences at once, with the full key after the prefix.
      QCOMPARE(preferences.boolValue("kelvo.fold.soundrecorder.settings.text_size"), std::optional<bool>(true));
    }
    Preferences preferences(path());
    KelvoFolds folds(preferences);
    // Nothing is known before the stored states have arrived.
    QVERIFY(!folds.isLoaded());
    QVERIFY(!folds.isOpen("soundrecorder.settings.text_size"));
    load(folds);
    QVERIFY(folds.isOpen("soundrecorder.settings.text_size"));
    QVERIFY(!folds.isOpen("audio_edit.tools.edit"));
    QVERIFY(!folds.isOpen("audio_edit.tools.output"));
  }

  // Only a JSON boolean under a key that begins with "kelvo.fold." counts, and everything after
  // the prefix is kept as the fold key, so "kelvo.fold.kelvo.fold.a" opens fold "kelvo.fold.a".
  void onlyBooleansUnderThePrefixCount_data() {
    QTest::addColumn<QString>("storedKey");
    QTest::addColumn<QJsonValue>("storedValue");
    QTest::addColumn<QString>("foldKey");
    QTest::addColumn<bool>("open");
    QTest::addRow("boolean true") << "kelvo.fold.a" << QJsonValue(true) << "a" << true;
    QTest::addRow("boolean false") << "kelvo.fold.a" << QJsonValue(false) << "a" << false;
    QTest::addRow("text \"true\"") << "kelvo.fold.a" << QJsonValue("true") << "a" << false;
    QTest::addRow("number 1") << "kelvo.fold.a" << QJsonValue(1) << "a" << false;
    QTest::addRow("object") << "kelvo.fold.a" << QJsonValue(QJsonObject{{"open", true}}) << "a" << false;
    QTest::addRow("other prefix") << "kelvo.folds.a" << QJsonValue(true) << "a" << false;
    QTest::addRow("prefix in the middle") << "x.kelvo.fold.a" << QJsonValue(true) << "a" << false;
    QTest::addRow("whole key kept after the prefix") << "kelvo.fold.kelvo.fold.a" << QJsonValue(true)
                                                     << "kelvo.fold.a" << true;
  }
  void onlyBooleansUnderThePrefixCount() {
    QFETCH(QString, storedKey);
    QFETCH(QJsonValue, storedValue);
    QFETCH(QString, foldKey);
    QFETCH(bool, open);
    // The file holds one member, for example {"kelvo.fold.a": "true"} in the text row, which must
    // read as closed.
    writeFile(path(), QJsonDocument(QJsonObject{{storedKey, storedValue}}).toJson());
    Preferences preferences(path());
    KelvoFolds folds(preferences);
    load(folds);
    QCOMPARE(folds.isOpen(foldKey), open);
  }

  // A truncated file still accepts writes, so it logs nothing. A directory at the path makes every
  // save fail.
  void anUnusableStoreLeavesEverythingClosedAndTogglingWorks_data() {
    QTest::addColumn<bool>("folderInPlace");
    QTest::addColumn<bool>("writeFails");
    QTest::addRow("damaged file") << false << false;
    QTest::addRow("a folder where the file should be") << true << true;
  }
  void anUnusableStoreLeavesEverythingClosedAndTogglingWorks() {
    QFETCH(bool, folderInPlace);
    QFETCH(bool, writeFails);
    if (folderInPlace) {
      QVERIFY(QDir().mkpath(path()));
    } else {
      // JSON cut off in the middle of a literal; neither "a" nor "b" may come back open.
      writeFile(path(), "{\"kelvo.fold.a\": true, \"kelvo.fold.b\": tr");
    }
    QStringList lines;
    setDebugLogSink([&](const QString& line) { lines << line; });
    Preferences preferences(path());
    KelvoFolds folds(preferences);
    load(folds);
    QVERIFY(folds.isLoaded());
    QVERIFY(!folds.isOpen("a"));
    QVERIFY(!folds.isOpen("b"));

    // The state in memory changes even when the store cannot be written, so toggling still works.
    folds.set("a", true);
    QVERIFY(folds.isOpen("a"));
    folds.set("a", false);
    QVERIFY(!folds.isOpen("a"));
    folds.set("b", true);
    QVERIFY(folds.isOpen("b"));
    // The failing store logs once per set call, which gives three lines for the three calls above.
    QCOMPARE(lines.filter(QRegularExpression("^fold state not saved: ")).size(), writeFails ? 3 : 0);
  }

  // Three load() calls made before the event loop runs must share one read, and each of them must
  // still finish.
  void loadRunsOnceForEveryCaller() {
    Preferences preferences(path());
    preferences.setBool("kelvo.fold.early", true);
    KelvoFolds folds(preferences);
    int done = 0;
    auto waiter = [](QFuture<void> loading, int* done) -> QCoro::Task<> {
      co_await loading;
      ++*done;
    };
    // Creating the tasks starts no reading; the read needs the event loop.
    QCoro::Task<> first = waiter(folds.load(), &done);
    QCoro::Task<> second = waiter(folds.load(), &done);
    QCoro::Task<> third = waiter(folds.load(), &done);
    // Asynchronous: nothing is read before the event loop runs.
    QVERIFY(!folds.isLoaded());
    QCOMPARE(done, 0);
    auto all = [](QCoro::Task<> a, QCoro::Task<> b, QCoro::Task<> c) -> QCoro::Task<> {
      co_await std::move(a);
      co_await std::move(b);
      co_await std::move(c);
    };
    // Each waiter adds 1 only when its future finishes, so 3 means every caller was released.
    awaitTask(all(std::move(first), std::move(second), std::move(third)));
    QCOMPARE(done, 3);
    QVERIFY(folds.isOpen("early"));

    // A later call gets the finished operation; the store is not read again.
    preferences.setBool("kelvo.fold.late", true);
    // "late" was written after the only read, so it stays closed: load() returns the finished
    // operation and does not read again.
    const QFuture<void> again = folds.load();
    QVERIFY(again.isFinished());
    load(folds);
    QVERIFY(!folds.isOpen("late"));
  }

  // A fold set before the load is not lost when the stored states arrive.
  void aFoldSetBeforeTheLoadIsKept() {
    Preferences preferences(path());
    KelvoFolds folds(preferences);
    folds.set("early", true);
    load(folds);
    QVERIFY(folds.isOpen("early"));
  }

private:
  // The same path in every test; the folder lives as long as the test object.
  QString path() const { return _folder.filePath("preferences.json"); }
  QTemporaryDir _folder;
};

// Motion::setEnabled is global, so cleanup turns motion back on for later tests and for the other
// suites.
class MotionTest : public QObject {
  Q_OBJECT
private slots:
  void cleanup() { Motion::setEnabled(true); }

  // With motion off, animateTo jumps to its target, is not running, and emits finished exactly
  // once.
  void withMotionOffAMoveArrivesAtOnce() {
    Motion::setEnabled(false);
    MotionValue value(0);
    QSignalSpy finished(&value, &MotionValue::finished);
    value.animateTo(1);
    QCOMPARE(value.value(), 1.0);
    QVERIFY(!value.isRunning());
    QCOMPARE(finished.size(), 1);
  }

  void switchingMotionOffEndsRunningMoves() {
    Motion::setEnabled(true);
    MotionValue value(0);
    QSignalSpy finished(&value, &MotionValue::finished);
    value.animateTo(0.5);
    QVERIFY(value.isRunning());
    // A value below 0.5 proves the move was still under way when motion was switched off.
    QVERIFY(value.value() < 0.5);
    Motion::setEnabled(false);
    // Switching motion off lands a running move at its target and emits finished exactly once.
    QVERIFY(!value.isRunning());
    QCOMPARE(value.value(), 0.5);
    QCOMPARE(finished.size(), 1);
  }

  void aNewMoveStartsWhereTheLastOneLanded() {
    Motion::setEnabled(true);
    MotionValue value(0);
    QSignalSpy finished(&value, &MotionValue::finished);
    value.animateTo(1, 1);
    // wait() spins the event loop until the first move reports finished, or until its default
    // timeout.
    QVERIFY(finished.wait());
    QCOMPARE(value.value(), 1.0);
    QSignalSpy changes(&value, &MotionValue::valueChanged);
    value.animateTo(0);
    QVERIFY(value.isRunning());
    // The new move starts from 1, where the last one landed; no valueChanged has fired yet.
    QCOMPARE(value.value(), 1.0);
    QVERIFY(changes.isEmpty());
  }
};

// Needs a QCoreApplication for the event loop. The exit code is 0 only when both suites pass.
int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  int failures = 0;
  {
    KelvoFoldsTest test;
    failures += QTest::qExec(&test, argc, argv);
  }
  {
    MotionTest test;
    failures += QTest::qExec(&test, argc, argv);
  }
  return failures;
}

#include "kelvo_folds_test.moc"
