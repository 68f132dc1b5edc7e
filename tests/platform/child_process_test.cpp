#include "base/scratch_folder.h"
#include "platform/child_process.h"
#include "support/await_task.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtConcurrent>
#include <QtTest>

#include <csignal>

namespace {
// Whether a process still runs; a zombie waiting for its new parent to reap it counts as gone.
bool runs(qint64 pid) {
  QFile status(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!status.open(QIODevice::ReadOnly)) return false;
  const QByteArray line = status.readAll();
  const qsizetype afterName = line.lastIndexOf(')');
  return afterName > 0 && line.mid(afterName + 2, 1) != "Z";
}
}  // namespace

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

  // A killed program runs no cleaning of its own: its ffmpeg must die with it, and the next
  // start must find the scratch folder it left and remove it with what ffmpeg wrote.
  void aKilledProgramLeavesNeitherChildrenNorScratchBehind() {
    QProcess worker;
    worker.start(WORK_UNTIL_KILLED, {});
    QVERIFY(worker.waitForStarted(5000));
    QTRY_VERIFY_WITH_TIMEOUT(worker.canReadLine() || worker.state() != QProcess::Running, 20000);
    const QList<QByteArray> told = worker.readLine().trimmed().split('\t');
    QVERIFY2(told.size() == 2, worker.readAllStandardError().constData());
    const QString scratch = QString::fromUtf8(told[0]);
    const qint64 ffmpeg = told[1].toLongLong();
    QVERIFY(runs(ffmpeg));
    // A scratch folder of this program's, alive, is never taken for a leftover.
    QCOMPARE(ScratchFolder::removeLeftBehind(QFileInfo(scratch).absolutePath()), QStringList());
    QVERIFY(QFileInfo::exists(scratch + "/open.wav"));

    worker.kill();
    QVERIFY(worker.waitForFinished(5000));
    QTRY_VERIFY_WITH_TIMEOUT(!runs(ffmpeg), 5000);
    QCOMPARE(ScratchFolder::removeLeftBehind(QFileInfo(scratch).absolutePath()), QStringList{scratch});
    QVERIFY(!QFileInfo::exists(scratch));
  }

  // The kernel ends a child when the thread that started it ends: a start from a worker that
  // the pool lets go would kill the child early, so only the main thread starts children.
  void childrenAreStartedOnTheMainThreadOnly() {
    QString failure;
    QtConcurrent::run([&failure] {
      try {
        awaitTask(ChildProcess::run("sleep", {"0"}));
      } catch (const ChildProcessError& error) {
        failure = QString::fromUtf8(error.what());
      }
    }).waitForFinished();
    QVERIFY2(failure.contains("main thread"), qPrintable(failure));
  }
};

int runChildProcessTest(int argc, char** argv) {
  ChildProcessTest test;
  return QTest::qExec(&test, argc, argv);
}
#include "child_process_test.moc"
