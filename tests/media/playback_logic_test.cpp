#include "media/one_playing.h"
#include "media/playback_words.h"

#include <QtTest>

#include <stdexcept>

using namespace std::chrono_literals;

// The speed cycle, the labels and the time format both players show, and the
// registry of the one party that may make sound.
class PlaybackLogicTest : public QObject {
  Q_OBJECT
private slots:
  void speedsCycleWithTheirLabels_data() {
    QTest::addColumn<double>("speed");
    QTest::addColumn<double>("next");
    QTest::addColumn<QString>("label");
    QTest::addRow("normal") << 1.0 << 1.25 << "1×";
    QTest::addRow("a quarter faster") << 1.25 << 1.5 << "1.25×";
    QTest::addRow("half faster") << 1.5 << 1.75 << "1.5×";
    QTest::addRow("three quarters faster") << 1.75 << 2.0 << "1.75×";
    QTest::addRow("double") << 2.0 << 0.75 << "2×";
    QTest::addRow("slower, back to normal") << 0.75 << 1.0 << "0.75×";
    QTest::addRow("outside the cycle") << 3.3 << 1.0 << "3.3×";
  }
  void speedsCycleWithTheirLabels() {
    QFETCH(double, speed);
    QFETCH(double, next);
    QFETCH(QString, label);
    QCOMPARE(nextPlaybackSpeed(speed), next);
    QCOMPARE(playbackSpeedLabel(speed), label);
  }

  void clockWritesMinutesAndSeconds_data() {
    QTest::addColumn<qint64>("ms");
    QTest::addColumn<QString>("shown");
    QTest::addRow("nothing") << qint64(0) << "0:00";
    QTest::addRow("nine seconds") << qint64(9'999) << "0:09";
    QTest::addRow("65 seconds") << qint64(65'000) << "1:05";
    QTest::addRow("an hour and five minutes") << qint64(65 * 60'000) << "65:00";
    QTest::addRow("over 100 minutes") << qint64(101 * 60'000 + 1'000) << "101:01";
  }
  void clockWritesMinutesAndSeconds() {
    QFETCH(qint64, ms);
    QFETCH(QString, shown);
    QCOMPARE(playbackClock(std::chrono::milliseconds(ms)), shown);
  }

  void whoeverTakesTheSoundPausesTheOneBefore() {
    OnePlaying registry;
    int a = 0, b = 0, bAgain = 0;
    const int ownerA = 0, ownerB = 0;
    registry.take(&ownerA, [&] { ++a; });
    registry.take(&ownerA, [&] { ++a; });  // the same owner again: nobody pauses
    QCOMPARE(a, 0);
    registry.take(&ownerB, [&] { ++b; });
    QCOMPARE(a, 1);
    QCOMPARE(registry.owner(), &ownerB);
    // Only its pause changes when the owner takes it again.
    registry.take(&ownerB, [&] { ++bAgain; });
    registry.release(&ownerA);  // not the owner: nothing happens
    QCOMPARE(registry.owner(), &ownerB);
    registry.take(&ownerA, [&] { ++a; });
    QCOMPARE(b, 0);
    QCOMPARE(bAgain, 1);
    registry.release(&ownerA);
    QCOMPARE(registry.owner(), nullptr);
    // A pause that fails does not keep the next owner from taking over.
    registry.take(&ownerB, [] { throw std::runtime_error("gone"); });
    registry.take(&ownerA, {});
    QCOMPARE(registry.owner(), &ownerA);
  }
};

QTEST_GUILESS_MAIN(PlaybackLogicTest)
#include "playback_logic_test.moc"
