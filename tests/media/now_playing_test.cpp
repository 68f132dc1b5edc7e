#include "media/now_playing.h"
#include "media/inline_player.h"
#include "media/one_playing.h"
#include "platform/audio/audio_engine.h"
#include "platform/audio/audio_player.h"
#include "support/await_task.h"
#include "support/media_fixtures.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <qcoro/qcorotimer.h>

using namespace std::chrono_literals;

namespace {
QCoro::Task<std::optional<QString>> fileAt(QString path) { co_return path; }

// The file a card plays, handed over after a short wait, as a real lookup may
// take; counts how often it was asked.
struct SlowPath {
  QString path;
  int asked = 0;
  InlinePlayer::AudioPath function() {
    return [this] {
      ++asked;
      return later(path);
    };
  }
  static QCoro::Task<std::optional<QString>> later(QString path) {
    QTimer timer;
    timer.start(100ms);
    co_await timer;
    co_return path;
  }
};
}  // namespace

// The now-playing service and the cards' players over the real audio player.
// The engine plays against its clock, so nothing is heard and these tests may
// run beside the ones that listen to the private audio server.
class NowPlayingTest : public QObject {
  Q_OBJECT
private:
  QTemporaryDir _folder;
  QString _long;  // 3 s
  QString _short;  // 0.6 s

  struct Rig {
    AudioEngine engine{AudioEngine::Output::clockOnly};
    OnePlaying registry;
    NowPlaying service{&engine, &registry};
  };

private slots:
  void initTestCase() {
    _long = _folder.filePath("Long talk.m4a");
    _short = _folder.filePath("Short \"note\" $(x).wav");
    QVERIFY(MediaFixtures::tone(_long, 3));
    QVERIFY(MediaFixtures::tone(_short, 0.6));
  }

  void playingBReplacesAAndTheEndClearsBeforeOnDone() {
    Rig rig;
    InlinePlayer a(
        _long, "Long talk", [this] { return fileAt(_long); }, rig.service);
    InlinePlayer b(
        _short, "Short", [this] { return fileAt(_short); }, rig.service);
    awaitTask(a.toggle());
    QTRY_VERIFY(a.playing());
    QSignalSpy aChanges(&a, &ChangeNotifier::changed);
    awaitTask(b.toggle());
    QVERIFY(!a.mine());
    QVERIFY(!a.playing());
    QCOMPARE(a.position(), 0ms);
    QVERIFY(aChanges.size() >= 1);  // told once more, to show itself stopped
    QTRY_VERIFY(b.playing());
    QCOMPARE(rig.service.title(), QStringLiteral("Short"));
    QCOMPARE(rig.registry.owner(), &rig.service);

    // To its end: the service is clear when onDone runs, and the card keeps the
    // length.
    std::optional<QString> loadedAtDone = QStringLiteral("not run");
    awaitTask(rig.service.play(
        _short, "Short", [&] { loadedAtDone = rig.service.current(); }, _short, 1.0));
    QTRY_VERIFY_WITH_TIMEOUT(!loadedAtDone || *loadedAtDone != "not run", 5000);
    QCOMPARE(loadedAtDone, std::nullopt);
    QCOMPARE(rig.registry.owner(), nullptr);
    QVERIFY(!b.playing());
    QCOMPARE(b.position(), 0ms);
    QVERIFY2(std::abs(b.length().count() - 600) < 50, qPrintable(QString::number(b.length().count())));
  }

  void eachPlayBringsItsOwnSpeed() {
    Rig rig;
    awaitTask(rig.service.setSpeed(1.5));  // nothing loaded: only remembered
    awaitTask(rig.service.play(_long, "Long", {}, _long, 1.0));
    QCOMPARE(rig.service.speed(), 1.0);
    QCOMPARE(rig.service.player()->rate(), 1.0);
    // A speed chosen on a card that is not playing changes only its label.
    InlinePlayer card(
        _short, "Short", [this] { return fileAt(_short); }, rig.service);
    awaitTask(card.nextSpeed());
    QCOMPARE(card.speed(), 1.25);
    QCOMPARE(rig.service.player()->rate(), 1.0);
    // ... and its next play starts at it.
    awaitTask(card.toggle());
    QCOMPARE(rig.service.speed(), 1.25);
    QCOMPARE(rig.service.player()->rate(), 1.25);
    // On the card that plays, a new speed applies at once and playback goes on.
    awaitTask(card.nextSpeed());
    QCOMPARE(rig.service.player()->rate(), 1.5);
    QVERIFY(card.playing());
  }

  void pressingPlayTwiceAsksForTheFileOnce() {
    Rig rig;
    SlowPath slow{_long};
    InlinePlayer card(_long, "Long", slow.function(), rig.service);
    QCoro::Task<> first = card.toggle();
    QVERIFY(card.loading());
    awaitTask(card.toggle());  // while loading: nothing
    awaitTask(std::move(first));
    QCOMPARE(slow.asked, 1);
    QTRY_VERIFY(card.playing());
    // Once known, the file is not asked for again.
    awaitTask(rig.service.stop());
    awaitTask(card.toggle());
    QCOMPARE(slow.asked, 1);
    QVERIFY(card.mine());
  }

  void theCardPausesResumesAndSeeksItsOwnRecording() {
    Rig rig;
    InlinePlayer card(
        _long, "Long", [this] { return fileAt(_long); }, rig.service);
    QVERIFY(!card.canSeek());
    awaitTask(card.toggle());
    QTRY_VERIFY(card.playing());
    QVERIFY(card.canSeek());
    awaitTask(card.toggle());
    QVERIFY(!card.playing());
    QVERIFY(card.mine());
    awaitTask(card.seek(2000ms));
    QCOMPARE(card.position(), 2000ms);
    awaitTask(card.toggle());
    QVERIFY(card.playing());
    QTRY_VERIFY(rig.service.position() > 2000ms);
  }

  void stoppingLeavesNothingALateEventCanBringBack() {
    Rig rig;
    InlinePlayer card(
        _long, "Long", [this] { return fileAt(_long); }, rig.service);
    awaitTask(card.toggle());
    QTRY_VERIFY(rig.service.position() > 0ms);
    AudioPlayer* player = rig.service.player();
    awaitTask(rig.service.stop());
    QVERIFY(!card.playing());
    QCOMPARE(card.position(), 0ms);
    QVERIFY(card.length() > 0ms);
    QCOMPARE(rig.registry.owner(), nullptr);
    emit player->positionChanged(1500);
    emit player->stateChanged(true);
    QCOMPARE(rig.service.current(), std::nullopt);
    QCOMPARE(rig.service.position(), 0ms);
    QVERIFY(!rig.service.playing());
    // With nothing loaded these do nothing and do not fail.
    awaitTask(rig.service.pause());
    awaitTask(rig.service.resume());
    awaitTask(rig.service.seek(100ms));
    awaitTask(rig.service.stop());
    QCOMPARE(rig.service.position(), 0ms);
  }

  void anotherSoundPausesThePlayback() {
    Rig rig;
    awaitTask(rig.service.play(_long, "Long", {}, _long, 1.0));
    QTRY_VERIFY(rig.service.playing());
    const int editor = 0;
    rig.registry.take(&editor, {});
    QTRY_VERIFY(!rig.service.playing());
    QVERIFY(rig.service.isFor(_long));
    awaitTask(rig.service.resume());  // takes the sound back
    QVERIFY(rig.service.playing());
    QCOMPARE(rig.registry.owner(), &rig.service);
  }

  void aFailureShowsOnTheCardUntilItPlays() {
    Rig rig;
    const QString path = _folder.filePath("damaged.m4a");
    QVERIFY(MediaFixtures::bytes(path, QByteArray("not a sound at all").repeated(100)));
    InlinePlayer card(
        path, "damaged", [path] { return fileAt(path); }, rig.service);
    QVERIFY_THROWS_EXCEPTION(std::exception, awaitTask(rig.service.play(path, "damaged", {}, path, 1.0)));
    QCOMPARE(rig.service.current(), std::nullopt);
    awaitTask(card.toggle());
    QVERIFY2(card.error().value_or(QString()).startsWith("Could not play it: "), qPrintable(card.error().value_or("")));
    QVERIFY(!card.loading());
    QCOMPARE(rig.service.current(), std::nullopt);
    QCOMPARE(rig.registry.owner(), nullptr);
    // The button stays usable; once the file plays, the message goes.
    QVERIFY(QFile::remove(path));
    QVERIFY(MediaFixtures::tone(path, 1));
    awaitTask(card.toggle());
    QVERIFY(card.mine());
    QCOMPARE(card.error(), std::nullopt);
  }

  void aLookupThatFailsSaysWhy() {
    Rig rig;
    auto failing = []() -> QCoro::Task<std::optional<QString>> {
      throw std::runtime_error("The recording is gone.");
      co_return std::nullopt;
    };
    InlinePlayer card("gone", "gone", failing, rig.service);
    awaitTask(card.toggle());
    QCOMPARE(card.error(), std::optional<QString>("Could not play it: The recording is gone."));
    QVERIFY(!card.loading());
    QCOMPARE(rig.service.current(), std::nullopt);
  }
};

QTEST_GUILESS_MAIN(NowPlayingTest)
#include "now_playing_test.moc"
