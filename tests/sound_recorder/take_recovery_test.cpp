/*
 * Checks that leftover takes in a staging folder are moved into a recordings folder through the
 * real RecordingStorage, that takes without sound are deleted and logged, that a locked take is
 * skipped, and that a take marked as waiting is kept later under its marked name. Each test
 * function gets new staging and library folders under one temporary folder, and captures debug log
 * lines into `_log`.
 */
#include "base/debug_log.h"
#include "sound_recorder/recording_place.h"
#include "sound_recorder/recording_storage.h"
#include "sound_recorder/take_lock.h"
#include "sound_recorder/take_recovery.h"
#include "support/await_task.h"
#include "support/media_fixtures.h"
#include "support/unwritable.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

// Recovery over real files: takes made by ffmpeg in a staging folder of the test's own, moved
// into a recordings folder by the real storage. The kill of a recording program is in the
// start-up test; here a lock this process holds stands for a live writer.
class TakeRecoveryTest : public QObject {
  Q_OBJECT
private:
  // Lives as long as the test object; every test function's folders sit inside it, so nothing
  // remains after the run.
  QTemporaryDir _temp;
  QString _staging;
  QString _library;
  QStringList _log;

  // The file name holds the take's start in milliseconds since the epoch, which recovery turns
  // into the recording's name (see `startOf` below).
  QString take(qint64 ms) const { return _staging + QStringLiteral("/audio_%1.m4a").arg(ms); }
  // Captures `storage` by reference, so each TakeRecovery is used only within the expression that
  // awaits it, while the storage still exists.
  TakeRecovery recovery(RecordingStorage& storage) {
    return TakeRecovery([&storage](QString source, QString name) { return storage.keep(source, name); }, _staging);
  }

private slots:
  void init() {
    // A random folder name keeps one function's files away from the next one's. Only staging is
    // made; the library may stay absent, which the removal test allows.
    _staging = _temp.filePath(QString::number(QRandomGenerator::global()->generate()) + "/recording");
    _library = _temp.filePath(QString::number(QRandomGenerator::global()->generate()) + "/recordings");
    QVERIFY(QDir().mkpath(_staging));
    _log.clear();
    setDebugLogSink([this](const QString& line) { _log << line; });
  }
  // Removes the sink so no later log line reaches this object's `_log`.
  void cleanup() { setDebugLogSink(nullptr); }

  void takesWithSoundReachTheLibraryUnderTheirStart() {
    const QDateTime start(QDate(2024, 3, 5), QTime(14, 7, 9));
    const QDateTime later = start.addSecs(60);
    // Takes are written out of start order, so the expected list below shows the names are sorted
    // by start, not by file creation.
    QVERIFY(MediaFixtures::tone(take(later.toMSecsSinceEpoch()), 1.5));
    QVERIFY(MediaFixtures::tone(take(start.toMSecsSinceEpoch()), 2.0));
    // The same start twice: the second one gets the next free name.
    QVERIFY(MediaFixtures::tone(take(start.toMSecsSinceEpoch() + 400), 1.0));
    RecordingStorage storage(_library);
    const QStringList names = awaitTask(recovery(storage).recover());
    const QString first = RecordingPlace::clockName(start);
    // Sorted by start: start, start+400 ms (the same clock name, so " 2"), then start+60 s.
    QCOMPARE(names, QStringList({first, first + " 2", RecordingPlace::clockName(later)}));
    for (const QString& name : names) QVERIFY2(QFile::exists(_library + "/" + name + ".m4a"), qPrintable(name));
    // Every moved take is gone from staging.
    QCOMPARE(QDir(_staging).entryList(QDir::Files), QStringList());
    QCOMPARE(TakeRecovery::message({first}), "Recovered a recording that was cut short: " + first);
  }

  // One file with no bytes, and one whose leading bytes look like an M4A header but hold no audio.
  void leftoversWithoutSoundAreRemovedAndLogged_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addRow("empty") << QByteArray();
    QTest::addRow("damaged") << QByteArray("ftypM4A not really a recording");
  }
  void leftoversWithoutSoundAreRemovedAndLogged() {
    QFETCH(QByteArray, content);
    const QString path = take(1709647629123);
    QVERIFY(MediaFixtures::bytes(path, content));
    RecordingStorage storage(_library);
    QCOMPARE(awaitTask(recovery(storage).recover()), QStringList());
    QVERIFY(!QFile::exists(path));
    // The take's lock file is removed along with the take.
    QVERIFY(!QFile::exists(TakeLock::lockPathOf(path)));
    QVERIFY(!QDir(_library).exists() || QDir(_library).isEmpty());
    QVERIFY2(!_log.filter("recording recovery: removed audio_1709647629123.m4a").isEmpty(), qPrintable(_log.join('\n')));
  }

  void aTakeBeingWrittenIsLeftAlone() {
    const QString path = take(1709647629123);
    QVERIFY(MediaFixtures::tone(path, 1.0));
    // A lock held by this process marks the take as still being written.
    TakeLock writer(path);
    QVERIFY(writer.tryLock());
    RecordingStorage storage(_library);
    QCOMPARE(awaitTask(recovery(storage).recover()), QStringList());
    QVERIFY(QFile::exists(path));
    QVERIFY(writer.isLocked());
    writer.unlock();
    // Once the lock is released, the same take is recovered on the next pass.
    QCOMPARE(awaitTask(recovery(storage).recover()).size(), 1);
  }

  // A whole take the library could not take in waits under the name it was to have: never
  // called cut short, kept under that name once the folder takes it, waiting on until then.
  void aWholeTakeWaitsForItsFolderUnderItsName() {
    const QString whole = take(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)).toMSecsSinceEpoch());
    const QString cutShort = take(QDateTime(QDate(2024, 3, 5), QTime(15, 0, 0)).toMSecsSinceEpoch());
    QVERIFY(MediaFixtures::tone(whole, 1.0));
    QVERIFY(MediaFixtures::tone(cutShort, 1.0));
    // The marked name differs from the take's own clock name, so the kept file proves that the
    // marked name is used.
    TakeRecovery::markWaiting(whole, "Recording 2024-03-05 14.08.30");
    QVERIFY(QDir().mkpath(_library));
    RecordingStorage storage(_library);

    // With the library unwritable, keepWaiting keeps nothing and the take stays in staging.
    QVERIFY(setUnwritable(_library, true));
    const QStringList keptWhileUnwritable = awaitTask(recovery(storage).keepWaiting());
    QVERIFY(setUnwritable(_library, false));
    QCOMPARE(keptWhileUnwritable, QStringList());
    QVERIFY(QFile::exists(whole));
    // recover keeps only the cut-short take; the waiting take is left for keepWaiting.
    QCOMPARE(awaitTask(recovery(storage).recover()), QStringList{RecordingPlace::clockName(
                                                          *TakeRecovery::startOf(cutShort))});
    QVERIFY(QFile::exists(whole));

    // With the library writable again, the waiting take is kept under its marked name.
    QCOMPARE(awaitTask(recovery(storage).keepWaiting()), QStringList{"Recording 2024-03-05 14.08.30"});
    QVERIFY(QFile::exists(_library + "/Recording 2024-03-05 14.08.30.m4a"));
    QCOMPARE(QDir(_staging).entryList(QDir::Files), QStringList());
    QCOMPARE(TakeRecovery::waitedMessage({"Talk"}), "Kept the recording that waited for its folder: Talk");
  }
};

QTEST_GUILESS_MAIN(TakeRecoveryTest)
#include "take_recovery_test.moc"
