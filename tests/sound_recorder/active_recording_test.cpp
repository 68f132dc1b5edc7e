#include "sound_recorder/active_recording.h"
#include "sound_recorder/mic_recording.h"
#include "sound_recorder/record_looks.h"
#include "support/await_task.h"
#include "support/scripted_mic_recorder.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotimer.h>

using namespace std::chrono_literals;
using std::chrono::milliseconds;
using Script = ScriptedMicRecorder::Script;

namespace {
// An active recording over a scripted microphone, a hand-moved clock and takes in a folder
// of the test's own.
struct Rig {
  QTemporaryDir folder;
  std::shared_ptr<Script> script = std::make_shared<Script>();
  milliseconds now{1'000'000};
  int takes = 0;
  int mics = 0;
  QPointer<ScriptedMicRecorder> recorder;  // the latest take's, owned by its MicRecording
  std::unique_ptr<ActiveRecording> recording;

  explicit Rig(milliseconds startLimit = 12s) {
    ActiveRecording::Parts parts;
    parts.makeMic = [this](std::shared_ptr<LiveRecordingTranscript> transcript) {
      ++mics;
      auto made = std::make_unique<ScriptedMicRecorder>(script);
      recorder = made.get();
      return std::make_shared<MicRecording>(std::move(transcript), std::move(made));
    };
    parts.newPath = [this]() -> QCoro::Task<QString> {
      co_return folder.filePath(QStringLiteral("audio_%1.m4a").arg(++takes));
    };
    parts.clock = [this] { return now; };
    parts.startLimit = startLimit;
    recording = std::make_unique<ActiveRecording>(std::move(parts));
  }
  ActiveRecording& r() { return *recording; }
};

// The result once it has come; the test fails on the missing value when it never does.
template <typename T>
T resultOf(QFuture<T> future) {
  QDeadlineTimer deadline(10000);
  while (!future.isFinished() && !deadline.hasExpired()) QTest::qWait(10);
  return future.isFinished() ? future.result() : T{QStringLiteral("never came")};
}
}  // namespace

class ActiveRecordingTest : public QObject {
  Q_OBJECT
private slots:
  void beginTwiceStartsOneMicrophone() {
    Rig rig;
    rig.script->holdStart = true;
    QSignalSpy changes(&rig.r(), &ChangeNotifier::changed);
    const QFuture<ActiveRecording::Result> first = rig.r().begin(nullptr);
    const QFuture<ActiveRecording::Result> second = rig.r().begin(nullptr);
    QVERIFY(rig.r().starting());
    QVERIFY(!rig.r().started());
    rig.script->startGate.complete();
    QTRY_VERIFY(rig.r().started());
    QCOMPARE(rig.mics, 1);
    QCOMPARE(rig.script->starts, 1);
    QVERIFY(!rig.r().starting());
    QCOMPARE(changes.count(), 2);  // begun, then the microphone started

    awaitTask(rig.r().stop());
    QCOMPARE(resultOf(first), std::optional<QString>(rig.script->path));
    QCOMPARE(resultOf(second), resultOf(first));
    QVERIFY(rig.r().idle());
    QCOMPARE(rig.script->releases, 1);
  }

  void stopWhileStartingDiscardsTheTake() {
    Rig rig;
    rig.script->holdStart = true;
    const QFuture<ActiveRecording::Result> result = rig.r().begin(nullptr);
    QTRY_COMPARE(rig.script->starts, 1);
    awaitTask(rig.r().stop());
    QCOMPARE(resultOf(result), std::nullopt);
    QVERIFY(rig.r().idle());
    QVERIFY(!rig.r().error());
    // The microphone that starts late is ended and leaves no file.
    rig.script->startGate.complete();
    QTRY_COMPARE(rig.script->cancels, 1);
    QVERIFY(!QFile::exists(rig.script->path));
    QVERIFY(rig.r().idle());
  }

  void pausesAreLeftOutOfTheClock() {
    Rig rig;
    rig.r().begin(nullptr);
    QTRY_VERIFY(rig.r().started());
    rig.now += 5s;
    QTRY_COMPARE(rig.r().elapsed().value(), milliseconds(5s));
    awaitTask(rig.r().pause());
    awaitTask(rig.r().pause());  // a second pause changes nothing
    QCOMPARE(rig.script->pauses, 1);
    QVERIFY(rig.r().paused());
    rig.now += 10s;
    QTest::qWait(3 * int(ActiveRecording::kTick.count()));
    QCOMPARE(rig.r().elapsed().value(), milliseconds(5s));
    awaitTask(rig.r().resume());
    rig.now += 2s;
    // 17 s on the wall clock, 10 of them paused.
    QTRY_COMPARE(rig.r().elapsed().value(), milliseconds(7s));
    awaitTask(rig.r().cancel());
  }

  void failuresWhileStarting_data() {
    QTest::addColumn<bool>("permission");
    QTest::addColumn<bool>("hang");
    QTest::addColumn<QString>("startError");
    QTest::addColumn<QString>("message");
    QTest::addRow("no microphone") << false << false << QString()
                                   << "No microphone was found. Connect one, or choose one in your system's sound "
                                      "settings.";
    QTest::addRow("microphone never starts") << true << true << QString() << ActiveRecording::kDidNotStart;
    QTest::addRow("microphone fails") << true << false << QStringLiteral("There is no microphone.")
                                      << QStringLiteral("Could not record: There is no microphone.");
  }
  void failuresWhileStarting() {
    QFETCH(bool, permission);
    QFETCH(bool, hang);
    QFETCH(QString, startError);
    QFETCH(QString, message);
    Rig rig(300ms);
    rig.script->permission = permission;
    rig.script->holdStart = hang;
    if (!startError.isEmpty()) rig.script->startError = startError;
    const QFuture<ActiveRecording::Result> result = rig.r().begin(nullptr);
    QCOMPARE(resultOf(result), std::nullopt);
    QVERIFY(rig.r().idle());
    QVERIFY(!rig.r().starting());
    QCOMPARE(rig.r().error(), std::optional<QString>(message));
    QCOMPARE(RecordLooks::barAreaOf(rig.r()), RecordLooks::BarArea::nothing);
    // A cancel clears the failure; the next begin starts afresh.
    awaitTask(rig.r().cancel());
    QVERIFY(!rig.r().error());
    if (hang) {
      // The microphone that never started does start in the end: nothing comes back to life,
      // and the waits that gave up on it all finish.
      rig.script->startGate.complete();
      QTest::qWait(100);
      QVERIFY(rig.r().idle());
      QVERIFY(!rig.r().starting());
      QVERIFY(!rig.r().started());
    }
  }

  // A second Stop or a Cancel while the first stop finishes waits for it: the result is
  // completed once, with the take, and nothing is discarded.
  void endingAgainWhileAStopFinishes_data() {
    QTest::addColumn<bool>("cancel");
    QTest::addRow("stop again") << false;
    QTest::addRow("cancel") << true;
  }
  void endingAgainWhileAStopFinishes() {
    QFETCH(bool, cancel);
    Rig rig;
    rig.script->holdStop = true;
    const QFuture<ActiveRecording::Result> result = rig.r().begin(nullptr);
    QTRY_VERIFY(rig.r().started());
    QSignalSpy changes(&rig.r(), &ChangeNotifier::changed);
    auto firstStop = [](ActiveRecording& r) -> QCoro::Task<> { co_await r.stop(); };
    auto again = [](ActiveRecording& r, bool cancel) -> QCoro::Task<> {
      if (cancel) {
        co_await r.cancel();
      } else {
        co_await r.stop();
      }
    };
    QCoro::Task<> first = firstStop(rig.r());
    QCoro::Task<> second = again(rig.r(), cancel);
    QVERIFY(rig.r().stopping());
    QVERIFY(rig.r().saving().value());
    rig.script->stopGate.complete();
    awaitTask(std::move(second));
    QVERIFY(result.isFinished());
    QCOMPARE(result.result(), std::optional<QString>(rig.script->path));
    QVERIFY(QFile::exists(rig.script->path));
    QCOMPARE(rig.script->stops, 1);
    QCOMPARE(rig.script->cancels, 0);
    QCOMPARE(changes.count(), 1);
    awaitTask(std::move(first));
    QVERIFY(rig.r().idle());
  }

  // Whoever waits for the result keeps the file while the saving notice is still up: from
  // the stop to the end of the keeping, saving never drops in between.
  void savingShowsWithoutAGap() {
    Rig rig;
    QList<bool> seen;
    connect(&rig.r().saving(), &ChangeNotifier::changed, this, [&] { seen << rig.r().saving().value(); });
    auto page = [](ActiveRecording& r) -> QCoro::Task<bool> {
      const std::optional<QString> path = co_await r.begin(nullptr);
      if (!path) co_return false;
      auto keep = []() -> QCoro::Task<bool> {
        co_await QCoro::sleepFor(300ms);
        co_return true;
      };
      co_return co_await r.whileSaving(keep());
    };
    QCoro::Task<bool> keeping = page(rig.r());
    QTRY_VERIFY(rig.r().started());
    QCoro::Task<> stopping = rig.r().stop();
    QVERIFY(awaitTask(std::move(keeping)));
    awaitTask(std::move(stopping));
    QCOMPARE(seen, QList<bool>({true, false}));
    QVERIFY(!rig.r().saving().value());
  }

  // A take that ends by itself (the device went away, the disk filled) is kept as Stop keeps
  // it, and tells once why it ended; one the user stops tells nothing.
  void aTakeThatEndsByItselfIsKeptAndSaysWhy_data() {
    QTest::addColumn<CaptureEnd>("cause");
    QTest::addColumn<bool>("whileStarting");
    QTest::addColumn<QString>("why");
    QTest::addRow("microphone lost") << CaptureEnd::microphoneLost << false << ActiveRecording::kMicrophoneLost;
    QTest::addRow("disk full") << CaptureEnd::diskFull << false << ActiveRecording::kDiskFull;
    QTest::addRow("write failed") << CaptureEnd::failed << false << ActiveRecording::kCaptureFailed;
    QTest::addRow("lost as it started") << CaptureEnd::microphoneLost << true << ActiveRecording::kMicrophoneLost;
  }
  void aTakeThatEndsByItselfIsKeptAndSaysWhy() {
    QFETCH(CaptureEnd, cause);
    QFETCH(bool, whileStarting);
    QFETCH(QString, why);
    Rig rig;
    rig.script->holdStart = whileStarting;
    const QFuture<ActiveRecording::Result> result = rig.r().begin(nullptr);
    if (whileStarting) {
      QTRY_COMPARE(rig.script->starts, 1);
      rig.recorder->sayInterrupted(QStringLiteral("gone"), cause);
      rig.script->startGate.complete();
    } else {
      QTRY_VERIFY(rig.r().started());
      rig.recorder->sayInterrupted(QStringLiteral("gone"), cause);
    }
    QCOMPARE(resultOf(result), std::optional<QString>(rig.script->path));
    QVERIFY(rig.r().idle());
    QCOMPARE(rig.script->stops, 1);
    QCOMPARE(rig.r().takeEndedByItself(rig.script->path), std::optional<QString>(why));
    QCOMPARE(rig.r().takeEndedByItself(rig.script->path), std::nullopt);

    const QFuture<ActiveRecording::Result> next = rig.r().begin(nullptr);
    rig.script->holdStart = false;
    if (whileStarting) rig.script->startGate.complete();
    QTRY_VERIFY(rig.r().started());
    awaitTask(rig.r().stop());
    QCOMPARE(resultOf(next), std::optional<QString>(rig.script->path));
    QCOMPARE(rig.r().takeEndedByItself(rig.script->path), std::nullopt);
  }

  // As the program ends, a take is stopped and the end waits until whoever keeps it has.
  void theEndWaitsUntilTheTakeIsKept() {
    Rig rig;
    bool kept = false;
    auto page = [](ActiveRecording& r, bool& kept) -> QCoro::Task<> {
      const std::optional<QString> path = co_await r.begin(nullptr);
      if (!path) co_return;
      auto keep = [](bool& kept) -> QCoro::Task<> {
        co_await QCoro::sleepFor(300ms);
        kept = true;
      };
      co_await r.whileSaving(keep(kept));
    };
    QCoro::Task<> keeping = page(rig.r(), kept);
    QTRY_VERIFY(rig.r().started());
    awaitTask(rig.r().finishForClosing());
    QVERIFY(kept);
    QVERIFY(rig.r().idle());
    QVERIFY(!rig.r().saving().value());
    QCOMPARE(rig.script->stops, 1);
    awaitTask(std::move(keeping));

    // A take still starting has nothing to keep; a keep that never ends holds the end only
    // for the time it is given.
    rig.script->holdStart = true;
    const QFuture<ActiveRecording::Result> starting = rig.r().begin(nullptr);
    QTRY_COMPARE(rig.script->starts, 2);
    awaitTask(rig.r().finishForClosing());
    QCOMPARE(resultOf(starting), std::nullopt);
    OneShot<void> never;
    auto waitFor = [](QFuture<void> gate) -> QCoro::Task<> { co_await gate; };
    QCoro::Task<> stuck = rig.r().whileSaving(waitFor(never.future()));
    QElapsedTimer clock;
    clock.start();
    awaitTask(rig.r().finishForClosing(200ms));
    QVERIFY(clock.elapsed() >= 200);
    QVERIFY(rig.r().saving().value());
    // The keep ends while the recording is still there to be told, and the end that stopped
    // waiting in time hears it too (a queued signal, lost once the recording has gone).
    never.complete();
    awaitTask(std::move(stuck));
    QVERIFY(!rig.r().saving().value());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
  }

  void whileSavingPassesFailuresOnAndLetsGo() {
    Rig rig;
    auto failing = []() -> QCoro::Task<int> {
      throw StateError(QStringLiteral("No room."));
      co_return 0;
    };
    QVERIFY_THROWS_EXCEPTION(StateError, awaitTask(rig.r().whileSaving(failing())));
    QVERIFY(!rig.r().saving().value());
  }

  void recordingScreensAreCounted() {
    Rig rig;
    rig.r().pageClosed();  // without a matching open
    QCOMPARE(rig.r().openPages(), 0);
    QVERIFY(!rig.r().pageOpen().value());
    rig.r().pageOpened();
    rig.r().pageOpened();
    rig.r().pageClosed();
    QVERIFY(rig.r().pageOpen().value());
    rig.r().pageClosed();
    QVERIFY(!rig.r().pageOpen().value());
  }

  void levelFollowsTheMicrophone() {
    auto script = std::make_shared<Script>();
    auto* recorder = new ScriptedMicRecorder(script);
    QTemporaryDir folder;
    MicRecording mic(nullptr, std::unique_ptr<MicRecorder>(recorder));
    QCOMPARE(mic.level().value(), -60.0);
    awaitTask(mic.start(folder.filePath("a.m4a")));
    recorder->sayLevel(-12.5);
    QCOMPARE(mic.level().value(), -12.5);
    // A take holds its lock while it is written, and lets go once it is whole.
    QVERIFY(QFile::exists(folder.filePath("a.m4a.lock")));
    QCOMPARE(awaitTask(mic.stop()), std::optional<QString>(folder.filePath("a.m4a")));
    QVERIFY(!QFile::exists(folder.filePath("a.m4a.lock")));
    QCOMPARE(awaitTask(mic.stop()), std::nullopt);
    awaitTask(mic.cancel());
    QCOMPARE(script->cancels, 0);
    QVERIFY(QFile::exists(folder.filePath("a.m4a")));
  }

  void aFileAddressBecomesAPath() {
    auto script = std::make_shared<Script>();
    QTemporaryDir folder;
    const QString path = folder.filePath("odd $(name) ä.m4a");
    script->stopAnswer = QUrl::fromLocalFile(path).toString();
    MicRecording mic(nullptr, std::make_unique<ScriptedMicRecorder>(script));
    awaitTask(mic.start(path));
    QCOMPARE(awaitTask(mic.stop()), std::optional<QString>(path));
  }

  void looks_data() {
    QTest::addColumn<qint64>("ms");
    QTest::addColumn<QString>("time");
    QTest::addRow("zero") << qint64(0) << "00:00";
    QTest::addRow("65 s") << qint64(65'999) << "01:05";
    QTest::addRow("59:59") << qint64(3'599'000) << "59:59";
    QTest::addRow("an hour") << qint64(3'600'000) << "1:00:00";
    QTest::addRow("3725 s") << qint64(3'725'000) << "1:02:05";
    QTest::addRow("11 hours") << qint64(39'600'000 + 61'000) << "11:01:01";
  }
  void looks() {
    QFETCH(qint64, ms);
    QFETCH(QString, time);
    QCOMPARE(RecordLooks::time(milliseconds(ms)), time);
    QCOMPARE(RecordLooks::barText(true, false, milliseconds(ms)), "Recording  ·  " + time);
  }

  // A take whose microphone gives nothing above the floor is told after five seconds of
  // recording (pauses left out), and no more once any sound came.
  void aMicrophoneThatHearsNothing() {
    Rig rig;
    auto noSound = [&rig] {
      return RecordLooks::showsNoSound(rig.r().started() && !rig.r().paused(), rig.r().heardSound(),
                                       rig.r().elapsed().value());
    };
    QVERIFY(!noSound());
    rig.r().begin(nullptr);
    QTRY_VERIFY(rig.r().started());
    rig.recorder->sayLevel(-60);
    rig.now += 4900ms;
    QTRY_COMPARE(rig.r().elapsed().value(), 4900ms);
    QVERIFY(!noSound());
    awaitTask(rig.r().pause());
    rig.now += 10s;  // paused time is no recording time
    awaitTask(rig.r().resume());
    QVERIFY(!noSound());
    rig.now += 100ms;
    QTRY_COMPARE(rig.r().elapsed().value(), 5000ms);
    QVERIFY(noSound());
    QVERIFY(rig.r().started());  // it only says so: the take goes on
    rig.recorder->sayLevel(-59.5);
    QVERIFY(rig.r().heardSound());
    QVERIFY(!noSound());
    rig.recorder->sayLevel(-60);
    rig.now += 20s;
    QTRY_COMPARE(rig.r().elapsed().value(), 25s);
    QVERIFY(!noSound());
    awaitTask(rig.r().cancel());
    // A new take starts deaf again.
    rig.r().begin(nullptr);
    QTRY_VERIFY(rig.r().started());
    QVERIFY(!rig.r().heardSound());
    awaitTask(rig.r().cancel());
  }

  void levelAndArea() {
    QCOMPARE(RecordLooks::levelFraction(-60, false), 0.0);
    QCOMPARE(RecordLooks::levelFraction(-30, false), 0.5);
    QCOMPARE(RecordLooks::levelFraction(3, false), 1.0);
    QCOMPARE(RecordLooks::levelFraction(-90, false), 0.0);
    QCOMPARE(RecordLooks::levelFraction(-6, true), 0.0);
    using RecordLooks::BarArea;
    // saving, under way, screen open, failed
    QCOMPARE(RecordLooks::barArea(true, false, true, false), BarArea::savingStrip);
    QCOMPARE(RecordLooks::barArea(false, true, false, false), BarArea::bar);
    QCOMPARE(RecordLooks::barArea(false, true, true, false), BarArea::nothing);
    QCOMPARE(RecordLooks::barArea(false, false, false, true), BarArea::nothing);
    QCOMPARE(RecordLooks::barArea(false, false, false, false), BarArea::nothing);
    QCOMPARE(RecordLooks::stateWord(false, false), QStringLiteral("Starting…"));
    QCOMPARE(RecordLooks::stateWord(true, true), QStringLiteral("Paused"));
  }
};

QTEST_GUILESS_MAIN(ActiveRecordingTest)
#include "active_recording_test.moc"
