#include "host/running_copy.h"
#include "support/media_fixtures.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include <chrono>
#include <csignal>
#include <memory>

using namespace std::chrono_literals;

namespace {
constexpr int kStartTimeout = 120000;

// The real program, started offscreen with the test's own private home and runtime folder.
std::unique_ptr<QProcess> startProgram(const QStringList& arguments = {}, const QString& folder = {}) {
  auto program = std::make_unique<QProcess>();
  program->setProgram(QStringLiteral(KELVO_PROGRAM));
  program->setArguments(arguments);
  if (!folder.isEmpty()) program->setWorkingDirectory(folder);
  program->setProcessChannelMode(QProcess::SeparateChannels);
  program->start();
  return program;
}

// True once a copy listens at the name. Connecting without asking for anything is ignored by
// the copy, so this looks without handing over.
bool someoneListens(const QString& name) {
  QLocalSocket socket;
  socket.connectToServer(name);
  return socket.waitForConnected(1000);
}

void stop(QProcess& program) {
  program.kill();
  program.waitForFinished(kStartTimeout);
}
}  // namespace

class RunningCopyTest : public QObject {
  Q_OBJECT
private slots:
  void init() { QLocalServer::removeServer(RunningCopy().serverName()); }

  void aSecondStartHandsOverToTheFirst() {
    const QString name = RunningCopy().serverName();
    const auto first = startProgram();
    QTRY_VERIFY_WITH_TIMEOUT(someoneListens(name), kStartTimeout);

    const auto second = startProgram();
    QVERIFY(second->waitForFinished(kStartTimeout));
    QCOMPARE(second->exitStatus(), QProcess::NormalExit);
    QCOMPARE(second->exitCode(), 0);
    QVERIFY2(second->readAllStandardOutput().contains("already running; its window is in front now"),
             "the second start says where the window is");
    QCOMPARE(first->state(), QProcess::Running);
    stop(*first);
  }

  void twoStartsAtOnceLeaveOneCopy() {
    const auto one = startProgram();
    const auto other = startProgram();
    QTRY_VERIFY_WITH_TIMEOUT(one->state() == QProcess::NotRunning || other->state() == QProcess::NotRunning,
                             kStartTimeout);
    QProcess& ended = one->state() == QProcess::NotRunning ? *one : *other;
    QProcess& running = one->state() == QProcess::NotRunning ? *other : *one;
    QCOMPARE(ended.exitCode(), 0);
    QCOMPARE(running.state(), QProcess::Running);
    stop(running);
  }

  void aCopyThatCrashedDoesNotBlockTheNextStart() {
    const QString name = RunningCopy().serverName();
    const auto crashed = startProgram();
    QTRY_VERIFY_WITH_TIMEOUT(someoneListens(name), kStartTimeout);
    stop(*crashed);  // killed: its socket stays behind
    QVERIFY(!someoneListens(name));

    const auto next = startProgram();
    QTRY_VERIFY_WITH_TIMEOUT(someoneListens(name), kStartTimeout);
    QCOMPARE(next->state(), QProcess::Running);
    const auto later = startProgram();
    QVERIFY(later->waitForFinished(kStartTimeout));
    QCOMPARE(later->exitCode(), 0);
    QCOMPARE(next->state(), QProcess::Running);
    stop(*next);
  }

  // SIGTERM and SIGINT end the program as its own Quit does: it cleans up (its socket goes)
  // and ends with 0, rather than dying where it stands.
  void aSignalEndsTheProgramCleanly_data() {
    QTest::addColumn<int>("signalNumber");
    QTest::addRow("SIGTERM") << SIGTERM;
    QTest::addRow("SIGINT") << SIGINT;
  }
  void aSignalEndsTheProgramCleanly() {
    QFETCH(int, signalNumber);
    const QString name = RunningCopy().serverName();
    const auto program = startProgram();
    QTRY_VERIFY_WITH_TIMEOUT(someoneListens(name), kStartTimeout);
    QCOMPARE(::kill(pid_t(program->processId()), signalNumber), 0);
    QVERIFY(program->waitForFinished(kStartTimeout));
    QCOMPARE(program->exitStatus(), QProcess::NormalExit);
    QCOMPARE(program->exitCode(), 0);
    QVERIFY(!QFile::exists(name));
  }

  void aCopyThatDoesNotAnswerIsReported() {
    // Stands in for a running copy that hangs: it listens, so connections are made, but it
    // never reads or answers.
    RunningCopy copy(RunningCopy::defaultFolder(), 300ms);
    QLocalServer hung;
    QVERIFY(hung.listen(copy.serverName()));
    QCOMPARE(copy.start(), RunningCopy::Start::unanswered);
  }

  // Files opened from the file manager: the first start adds those it is given, a later one
  // hands its own (named from its own working folder) to the first.
  void filesGivenToEitherStartAreAdded() {
    QTemporaryDir outside;
    QVERIFY(MediaFixtures::tone(outside.filePath("First.wav"), 0.3));
    QVERIFY(MediaFixtures::tone(outside.filePath("sub/Se\u00e7ond take.wav"), 0.3));
    const QString recordings =
        QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + QStringLiteral("/recordings");
    QDir(recordings).removeRecursively();
    const QString name = RunningCopy().serverName();
    const auto first = startProgram({outside.filePath("First.wav")});
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(recordings + "/First.wav"), kStartTimeout);
    QVERIFY(someoneListens(name));

    const auto second = startProgram({QStringLiteral("sub/Se\u00e7ond take.wav")}, outside.path());
    QVERIFY(second->waitForFinished(kStartTimeout));
    QCOMPARE(second->exitCode(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(recordings + "/Se\u00e7ond take.wav"), 30000);
    QVERIFY(QFile::exists(outside.filePath("sub/Se\u00e7ond take.wav")));
    QCOMPARE(first->state(), QProcess::Running);
    stop(*first);
  }

  void filesComeWithTheRequestForTheWindow() {
    RunningCopy first;
    QCOMPARE(first.start(), RunningCopy::Start::first);
    QSignalSpy files(&first, &RunningCopy::filesHandedOver);
    QSignalSpy asked(&first, &RunningCopy::frontRequested);
    QLocalSocket later;
    later.connectToServer(first.serverName());
    QVERIFY(later.waitForConnected(5000));
    const QString odd = QStringLiteral("/tmp/two\nlines $(x) \u00fc.wav");
    later.write("open " + QUrl::fromLocalFile("/tmp/a b.wav").toEncoded() + "\n");
    later.write("open " + QUrl::fromLocalFile(odd).toEncoded() + "\n");
    later.write("open https://example.org/c.wav\n");
    later.write("front\n");
    QTRY_VERIFY_WITH_TIMEOUT(later.canReadLine(), 30000);
    QCOMPARE(later.readLine(), QByteArray("shown\n"));
    QCOMPARE(files.count(), 1);
    QCOMPARE(files.first().first().toStringList(), QStringList({"/tmp/a b.wav", odd}));
    QCOMPARE(asked.count(), 1);
    // A later request on the same connection brings no files of the one before.
    later.write("front\n");
    QTRY_COMPARE_WITH_TIMEOUT(asked.count(), 2, 30000);
    QCOMPARE(files.count(), 1);
  }

  void aLaterStartAsksForTheWindowAndIsAnswered() {
    RunningCopy first;
    QCOMPARE(first.start(), RunningCopy::Start::first);
    QSignalSpy asked(&first, &RunningCopy::frontRequested);
    QLocalSocket later;
    later.connectToServer(first.serverName());
    QVERIFY(later.waitForConnected(5000));
    later.write("front\n");
    QTRY_VERIFY_WITH_TIMEOUT(later.canReadLine(), 30000);
    QCOMPARE(later.readLine(), QByteArray("shown\n"));
    QCOMPARE(asked.count(), 1);
  }
};

QTEST_GUILESS_MAIN(RunningCopyTest)
#include "running_copy_test.moc"
