#include "base/file_error.h"
#include "chunked_transcriber/transcript_shelf.h"
#include "platform/standard_folders.h"
#include "sound_recorder/recording_place.h"
#include "sound_recorder/recording_storage.h"
#include "support/await_task.h"
#include "support/media_fixtures.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using MediaFixtures::bytes;

namespace {
QString read(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QStringList entries(const QString& folder) {
  return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

bool sameDevice(const QString& a, const QString& b) {
  struct stat first {}, second {};
  return ::stat(a.toLocal8Bit().constData(), &first) == 0 && ::stat(b.toLocal8Bit().constData(), &second) == 0 &&
         first.st_dev == second.st_dev;
}
}  // namespace

class RecordingStorageTest : public QObject {
  Q_OBJECT
private slots:
  void init() {
    _temp.emplace();
    _folder = _temp->path() + QStringLiteral("/Documents/recordings");
  }

  void namesAndExtensions_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("extension");  // empty: none
    QTest::addRow("m4a") << "/r/Talk.m4a" << "Talk" << ".m4a";
    QTest::addRow("two dots") << "/r/a.b.wav" << "a.b" << ".wav";
    QTest::addRow("hidden") << "/r/.hidden" << ".hidden" << "";
    QTest::addRow("no extension") << "/r/Notes" << "Notes" << "";
    QTest::addRow("dot in folder only") << "/r.x/Notes" << "Notes" << "";
    QTest::addRow("non-ASCII and emoji") << "/r/Grüße 🎤.m4a" << "Grüße 🎤" << ".m4a";
  }
  void namesAndExtensions() {
    QFETCH(QString, path);
    QFETCH(QString, name);
    QFETCH(QString, extension);
    QCOMPARE(RecordingPlace::displayNameOf(path), name);
    QCOMPARE(RecordingPlace::extensionOf(path).value_or(QString()), extension);
  }

  void clockNameAndNewRecordingPath() {
    const QDateTime when(QDate(2024, 3, 5), QTime(14, 7, 9, 123));
    QCOMPARE(RecordingPlace::clockName(when), QStringLiteral("Recording 2024-03-05 14.07.09"));
    const StandardFolders folders(_temp->path() + "/Documents", _temp->path() + "/tmp", _temp->path() + "/support");
    const QString path = RecordingPlace::newRecordingPath(folders, QStringLiteral("recording"), when);
    QCOMPARE(path, _temp->path() + "/tmp/recording/audio_" + QString::number(when.toMSecsSinceEpoch()) + ".m4a");
    QVERIFY(QFileInfo(_temp->path() + "/tmp/recording").isDir());
  }

  void keepNumbersClashesAndAddsTheDefaultExtension() {
    RecordingStorage storage(_folder);
    const QString name = QStringLiteral("Recording 2024-03-05 14.07.09");
    for (const QString& expected : {name, name + " 2", name + " 3"}) {
      const QString source = _temp->path() + "/staging/audio.m4a";
      QVERIFY(bytes(source, expected.toUtf8()));
      QCOMPARE(awaitTask(storage.keep(source, name)), expected);
      QVERIFY(!QFile::exists(source));
      QCOMPARE(read(_folder + "/" + expected + ".m4a"), expected);
    }
    const QString bare = _temp->path() + "/staging/no_extension";
    QVERIFY(bytes(bare, "x"));
    QCOMPARE(awaitTask(storage.keep(bare, QStringLiteral("Bare"))), QStringLiteral("Bare"));
    QVERIFY(QFile::exists(_folder + "/Bare.m4a"));
  }

  void keepAcrossFileSystemsCopiesThenDeletes() {
    const QString shm = QStringLiteral("/dev/shm");
    QDir().mkpath(_folder);
    if (!QFileInfo(shm).isWritable() || sameDevice(shm, _folder)) {
      QSKIP("No second file system (a writable tmpfs at /dev/shm) on this machine");
    }
    QTemporaryDir other(shm + QStringLiteral("/kelvo-XXXXXX"));
    const QString source = other.path() + "/audio_1.m4a";
    QVERIFY(bytes(source, QByteArray(200000, 'a')));
    RecordingStorage storage(_folder);
    QCOMPARE(awaitTask(storage.keep(source, QStringLiteral("Moved"))), QStringLiteral("Moved"));
    QVERIFY(!QFile::exists(source));
    QCOMPARE(QFileInfo(_folder + "/Moved.m4a").size(), 200000);
  }

  void keepThatCannotMoveLeavesTheSource() {
    const QString source = _temp->path() + "/staging/audio.m4a";
    QVERIFY(bytes(source, "take"));
    // A file where the folder should be: the folder cannot be made.
    QVERIFY(bytes(_folder, "in the way"));
    RecordingStorage storage(_folder);
    QVERIFY_THROWS_EXCEPTION(FileError, awaitTask(storage.keep(source, QStringLiteral("Talk"))));
    QCOMPARE(read(source), QStringLiteral("take"));
  }

  void renameRules() {
    RecordingStorage storage(_folder);
    QVERIFY(bytes(_folder + "/a.b.wav", "ab"));
    QVERIFY(bytes(_folder + "/Taken.wav", "taken"));
    QVERIFY(bytes(_folder + "/Plain", "plain"));

    // The same name changes nothing.
    RenameOutcome same = awaitTask(storage.renameFile(_folder + "/a.b.wav", QStringLiteral("a.b")));
    QVERIFY(!same.renamedTo && same.refusal.isEmpty());

    // A taken name is refused and touches nothing.
    RenameOutcome taken = awaitTask(storage.renameFile(_folder + "/a.b.wav", QStringLiteral("Taken")));
    QVERIFY(!taken.renamedTo);
    QCOMPARE(taken.refusal, QStringLiteral("There is already a recording called Taken."));
    QCOMPARE(read(_folder + "/Taken.wav"), QStringLiteral("taken"));
    QCOMPARE(read(_folder + "/a.b.wav"), QStringLiteral("ab"));

    // The extension stays; a file without one keeps having none.
    RenameOutcome renamed = awaitTask(storage.renameFile(_folder + "/a.b.wav", QStringLiteral("c")));
    QCOMPARE(renamed.renamedTo.value_or(QString()), _folder + "/c.wav");
    QCOMPARE(read(_folder + "/c.wav"), QStringLiteral("ab"));
    RenameOutcome plain = awaitTask(storage.renameFile(_folder + "/Plain", QStringLiteral("Still plain")));
    QCOMPARE(plain.renamedTo.value_or(QString()), _folder + "/Still plain");

    // A name that would leave the folder is refused.
    QVERIFY_THROWS_EXCEPTION(FileError, awaitTask(storage.renameFile(_folder + "/c.wav", QStringLiteral("../out"))));
    QVERIFY(QFile::exists(_folder + "/c.wav"));
  }

  void renameAndDeleteCarryTheTranscriptAndStopPlayingFirst() {
    RecordingStorage storage(_folder);
    QStringList steps;
    // Stands in for the now-playing service: records which recording it was asked to stop.
    storage.setStopPlaying([&steps](QString path) -> QCoro::Task<void> {
      steps << "stop " + QFileInfo(path).fileName() + (QFile::exists(path) ? " (still there)" : "");
      co_return;
    });
    const QString odd = _folder + "/Talk \"$(touch x)\"; ü 🎤.m4a";
    QVERIFY(bytes(odd, "talk"));
    QVERIFY(bytes(_folder + "/Other.m4a", "other"));
    awaitTask(FileTranscriptShelf::instance.write(odd, QStringLiteral("words")));
    awaitTask(FileTranscriptShelf::instance.write(_folder + "/Other.m4a", QStringLiteral("other words")));

    const RenameOutcome renamed = awaitTask(storage.renameFile(odd, QStringLiteral("New 'name'")));
    const QString moved = _folder + "/New 'name'.m4a";
    QCOMPARE(renamed.renamedTo.value_or(QString()), moved);
    QCOMPARE(FileTranscriptShelf::instance.read(moved).value_or(QString()), QStringLiteral("words"));
    QVERIFY(!QFile::exists(FileTranscriptShelf::fileOf(odd)));

    awaitTask(storage.remove(moved));
    QVERIFY(!QFile::exists(moved));
    QVERIFY(!QFile::exists(FileTranscriptShelf::fileOf(moved)));
    QCOMPARE(FileTranscriptShelf::instance.read(_folder + "/Other.m4a").value_or(QString()), QStringLiteral("other words"));
    QCOMPARE(steps, QStringList({"stop Talk \"$(touch x)\"; ü 🎤.m4a (still there)", "stop New 'name'.m4a (still there)"}));
    QVERIFY(!QFile::exists(QDir::current().filePath("x")));
    QCOMPARE(entries(_folder), QStringList{"Other.m4a"});
  }

  void deletingAMissingFileFails() {
    RecordingStorage storage(_folder);
    QVERIFY_THROWS_EXCEPTION(FileError, awaitTask(storage.remove(_folder + "/gone.m4a")));
  }

private:
  std::optional<QTemporaryDir> _temp;
  QString _folder;
};

QTEST_GUILESS_MAIN(RecordingStorageTest)
#include "recording_storage_test.moc"
