#include "platform/child_process.h"
#include "support/await_task.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

class ChildProcessTest : public QObject {
  Q_OBJECT
private slots:
  void argumentsReachTheProgramVerbatim_data() {
    QTest::addColumn<QString>("argument");
    QTest::addRow("command substitution") << "$(touch pwned)";
    QTest::addRow("quotes and semicolon") << "it's \"a\"; touch pwned";
    QTest::addRow("spaces and non-ASCII") << "Grüße aus Köln 🎙";
    QTest::addRow("backticks and pipe") << "`touch pwned` | cat";
  }
  void argumentsReachTheProgramVerbatim() {
    QFETCH(QString, argument);
    QTemporaryDir folder;
    const QString before = QDir::currentPath();
    QDir::setCurrent(folder.path());
    const ChildResult result = awaitTask(ChildProcess::run("printf", {"%s", argument}));
    QDir::setCurrent(before);
    QVERIFY(result.succeeded());
    QCOMPARE(QString::fromUtf8(result.output), argument);
    QVERIFY(!QFile::exists(folder.filePath("pwned")));
  }

  void exitCodeAndErrorStreamAreKept() {
    const ChildResult result = awaitTask(ChildProcess::run("ls", {"/no/such/folder"}));
    QVERIFY(!result.succeeded());
    QVERIFY(result.exitCode != 0);
    QVERIFY(result.errors.contains("/no/such/folder"));
  }

  void aMissingProgramIsAnError() {
    QVERIFY_THROWS_EXCEPTION(ChildProcessError,
                             awaitTask(ChildProcess::run("kelvo-no-such-program", {})));
    QCOMPARE(ChildProcess::find("kelvo-no-such-program"), std::nullopt);
  }

  void killEndsARunWithoutSuccess() {
    ChildProcess sleeper("sleep", {"30"});
    QCoro::Task<ChildResult> running = sleeper.run();
    QTRY_VERIFY(sleeper.isRunning());
    sleeper.kill();
    const ChildResult result = awaitTask(std::move(running));
    QVERIFY(result.crashed);
    QVERIFY(!result.succeeded());
  }

  void killAllEndsEveryRunningChildAndReturnsWhenTheyAreGone() {
    QCoro::Task<ChildResult> first = ChildProcess::run("sleep", {"30"});
    ChildProcess second("sleep", {"31"});
    QCoro::Task<ChildResult> secondRun = second.run();
    QTRY_VERIFY(second.isRunning());
    ChildProcess::killAll();
    QVERIFY(!second.isRunning());
    QVERIFY(awaitTask(std::move(first)).crashed);
    QVERIFY(awaitTask(std::move(secondRun)).crashed);
  }
};

int runChildProcessTest(int argc, char** argv) {
  ChildProcessTest test;
  return QTest::qExec(&test, argc, argv);
}
#include "child_process_test.moc"
