/*
 * Publishes the media-player interface for a NowPlaying on the session bus, then drives and reads
 * it from outside with playerctl and dbus-send. initTestCase skips everything when no session bus
 * address is set, writes a 20-second tone and creates the bus object. All slots share the same
 * engine, player and bus, and QtTest runs them in the order they are declared.
 * theNameIsOnTheBusWithWhoItIs expects "Stopped" because nothing has played yet, and each later
 * slot ends with playback stopped.
 */
#include "app/recordings_library.h"
#include "media/media_player_bus.h"
#include "media/now_playing.h"
#include "media/one_playing.h"
#include "platform/audio/audio_engine.h"
#include "platform/child_process.h"
#include "support/await_task.h"
#include "support/media_fixtures.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace std::chrono_literals;
using Ms = std::chrono::milliseconds;

namespace {
// Passed to the library as its length source; it reports no length for any file.
QCoro::Task<std::optional<double>> noLength(QString) { co_return std::nullopt; }

// A real client of the media-player interface, as media keys and sound menus are. It runs
// while this test's event loop goes on, so the program can answer it.
QString playerctl(const QStringList& arguments) {
  const ChildResult result = awaitTask(ChildProcess::run(
      QStringLiteral("playerctl"), QStringList{QStringLiteral("--player=kelvo_suite_sound_recorder")} + arguments));
  // Errors are joined to the output, so a playerctl failure comes back as its message and fails
  // the comparison.
  return QString::fromUtf8(result.output + result.errors).trimmed();
}

QString busProperty(const QString& name) {
  const ChildResult result = awaitTask(ChildProcess::run(
      QStringLiteral("dbus-send"),
      {"--session", "--print-reply", "--dest=" + MediaPlayerBus::kServiceName, "/org/mpris/MediaPlayer2",
       "org.freedesktop.DBus.Properties.Get", "string:org.mpris.MediaPlayer2.Player", "string:" + name}));
  // section drops the reply's first line and simplified collapses whitespace, so a reply reads
  // e.g. "variant boolean false".
  return QString::fromUtf8(result.output).section(QLatin1Char('\n'), 1).simplified();
}
}  // namespace

// The media-player interface on this test's own session bus (the test runs under
// dbus-run-session), answered to playerctl and dbus-send. The engine plays against its clock,
// so nothing is heard.
class MediaPlayerBusTest : public QObject {
  Q_OBJECT
private:
  QTemporaryDir _folder;
  AudioEngine _engine{AudioEngine::Output::clockOnly};
  OnePlaying _registry;
  // Takes pointers to _engine and _registry; they are declared above it and so are built first.
  NowPlaying _playing{&_engine, &_registry};
  // Created only in initTestCase, after the bus check, so a test run without a session bus never
  // creates it.
  std::unique_ptr<MediaPlayerBus> _bus;
  int _raised = 0;

  QString recording(const QString& name) const { return _folder.filePath("recordings/" + name); }
  void play(const QString& path) {
    // The callback handed to play does nothing.
    awaitTask(_playing.play(path, RecordingsLibrary::nameOf(path), [] {}, path, 1.0));
    // Waits until playback has begun, so a status query from outside sees "Playing".
    QTRY_VERIFY(_playing.playing());
  }

private slots:
  void initTestCase() {
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) QSKIP("no session bus: run under dbus-run-session");
    QVERIFY2(ChildProcess::find("playerctl"), "playerctl is installed by scripts/setup.sh test");
    QVERIFY(MediaFixtures::tone(recording("Morning walk.m4a"), 20));
    // Every Raise request from the bus adds one to _raised.
    _bus = std::make_unique<MediaPlayerBus>(_playing, [this] { ++_raised; });
    QVERIFY(_bus->published());
  }

  void theNameIsOnTheBusWithWhoItIs() {
    QCOMPARE(_bus->serviceName(), MediaPlayerBus::kServiceName);
    const ChildResult names = awaitTask(ChildProcess::run(
        "dbus-send", {"--session", "--print-reply", "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
                      "org.freedesktop.DBus.ListNames"}));
    QVERIFY(names.output.contains(MediaPlayerBus::kServiceName.toUtf8()));
    QCOMPARE(playerctl({"status"}), QStringLiteral("Stopped"));
    QCOMPARE(busProperty("CanGoNext"), QStringLiteral("variant boolean false"));
    QCOMPARE(busProperty("CanGoPrevious"), QStringLiteral("variant boolean false"));
    QCOMPARE(busProperty("CanControl"), QStringLiteral("variant boolean true"));
    awaitTask(ChildProcess::run("dbus-send", {"--session", "--print-reply", "--dest=" + MediaPlayerBus::kServiceName,
                                              "/org/mpris/MediaPlayer2", "org.mpris.MediaPlayer2.Raise"}));
    // The call is handled on the event loop, so the count is polled.
    QTRY_COMPARE(_raised, 1);
  }

  void playPauseSeekAndStopFromOutside() {
    const QString walk = recording("Morning walk.m4a");
    play(walk);
    QCOMPARE(playerctl({"status"}), QStringLiteral("Playing"));
    QCOMPARE(playerctl({"metadata", "xesam:title"}), QStringLiteral("Morning walk"));
    QCOMPARE(playerctl({"metadata", "xesam:url"}), QUrl::fromLocalFile(walk).toString(QUrl::FullyEncoded));
    QTRY_VERIFY(_playing.duration() > Ms(0));
    // mpris:length is in microseconds: a duration of 20000 ms is reported as 20000000.
    QCOMPARE(playerctl({"metadata", "mpris:length"}), QString::number(qint64(_playing.duration().count()) * 1000));

    playerctl({"pause"});
    QTRY_VERIFY(!_playing.playing());
    QCOMPARE(playerctl({"status"}), QStringLiteral("Paused"));
    playerctl({"position", "12"});  // SetPosition
    QTRY_VERIFY(std::chrono::abs(_playing.position() - Ms(12s)) < Ms(300));
    QVERIFY(qAbs(playerctl({"position"}).toDouble() - 12.0) < 0.3);
    // "5-" seeks back five seconds from 12 s, to about 7 s; 300 ms of slack covers the clock
    // running between steps.
    playerctl({"position", "5-"});  // Seek back
    QTRY_VERIFY(std::chrono::abs(_playing.position() - Ms(7s)) < Ms(300));
    playerctl({"play-pause"});
    QTRY_VERIFY(_playing.playing());
    playerctl({"next"});  // there is no next: nothing changes
    QCOMPARE(_playing.current(), std::optional<QString>(walk));
    playerctl({"stop"});
    QTRY_VERIFY(!_playing.current());
    QCOMPARE(playerctl({"status"}), QStringLiteral("Stopped"));
  }

  // The desktop hears of changes as they happen, without asking.
  void changesAreToldAsTheyHappen() {
    // --follow prints each new status until killed; its task starts here and is awaited only after
    // kill.
    ChildProcess follow("playerctl", {"--player=kelvo_suite_sound_recorder", "--follow", "status"});
    QCoro::Task<ChildResult> following = follow.run();
    QTest::qWait(500);  // it has subscribed
    play(recording("Morning walk.m4a"));
    awaitTask(_playing.pause());
    awaitTask(_playing.stop());
    QTest::qWait(500);
    follow.kill();
    const QString told = QString::fromUtf8(awaitTask(std::move(following)).output);
    // The three states must come in this order, separated only by whitespace.
    QVERIFY2(told.contains(QRegularExpression("Playing\\s+Paused\\s+Stopped")), qPrintable(told));
  }

  // A rename stops the recording it plays; played again, the desktop shows its new name.
  void aRenamedRecordingIsShownByItsNewName() {
    // Given _playing, so a rename can stop the recording being played.
    RecordingsLibrary library(RecordingsLibrary::Parts{_folder.filePath("recordings"), noLength, nullptr, &_playing});
    awaitTask(library.read());
    const QString walk = recording("Morning walk.m4a");
    play(walk);
    QCOMPARE(playerctl({"metadata", "xesam:title"}), QStringLiteral("Morning walk"));
    const RenameOutcome outcome = awaitTask(library.renameFile(walk, QStringLiteral("Evening walk")));
    QVERIFY(outcome.renamedTo);
    QCOMPARE(playerctl({"status"}), QStringLiteral("Stopped"));
    QVERIFY(!playerctl({"metadata", "xesam:title"}).contains(QStringLiteral("Morning walk")));
    play(*outcome.renamedTo);
    QCOMPARE(playerctl({"metadata", "xesam:title"}), QStringLiteral("Evening walk"));
    playerctl({"stop"});
    QTRY_VERIFY(!_playing.current());
  }
};

QTEST_GUILESS_MAIN(MediaPlayerBusTest)
#include "media_player_bus_test.moc"
