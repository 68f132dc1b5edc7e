/*
 * Tests naming rules in `RecordingPlace` and the keep, rename and remove operations of
 * `RecordingStorage`. Each test gets a fresh temporary folder from `init`, with recordings under
 * Documents/recordings. Coroutine results are taken through `awaitTask`, and failures are expected
 * as `FileError` exceptions. `otherFileSystem` and `SmallFileSystem` force a move across devices
 * and a copy that runs out of room; the tests that need them skip when the machine cannot provide
 * them.
 */
#include "base/file_error.h"
#include "chunked_transcriber/transcript_shelf.h"
#include "platform/file_moves.h"
#include "platform/standard_folders.h"
#include "sound_recorder/recording_place.h"
#include "sound_recorder/recording_storage.h"
#include "support/await_task.h"
#include "support/media_fixtures.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <QProcess>

#include <sys/stat.h>
#include <unistd.h>

using MediaFixtures::bytes;

namespace {
// Returns an empty string for a file that cannot be opened, so a missing file fails a comparison
// rather than throwing.
QString read(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Hidden files are included so that a leftover dot-named partial copy would show up. Sorting by
// name keeps comparisons stable.
QStringList entries(const QString& folder) {
  return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// Compares `st_dev` from stat. It returns false if either path cannot be stat'ed.
bool sameDevice(const QString& a, const QString& b) {
  struct stat first {}, second {};
  return ::stat(a.toLocal8Bit().constData(), &first) == 0 && ::stat(b.toLocal8Bit().constData(), &second) == 0 &&
         first.st_dev == second.st_dev;
}

// A folder on a file system of its own: a writable tmpfs at /dev/shm, or none.
std::optional<QTemporaryDir> otherFileSystem(const QString& than) {
  const QString shm = QStringLiteral("/dev/shm");
  // Making `than` first matters: stat on a missing folder fails, `sameDevice` would return false,
  // and /dev/shm would wrongly pass as another file system.
  QDir().mkpath(than);
  if (!QFileInfo(shm).isWritable() || sameDevice(shm, than)) return std::nullopt;
  // `QTemporaryDir` is built inside the optional; its XXXXXX template is replaced with a unique
  // suffix.
  return std::optional<QTemporaryDir>(std::in_place, shm + QStringLiteral("/kelvo-XXXXXX"));
}

// A small file system mounted on `folder` (as root), so that a large copy runs out of room;
// unmounted when it goes.
struct SmallFileSystem {
  QString folder;
  bool mounted = false;
  // The folder is always made, but mounting is tried only when the effective uid is 0. Otherwise
  // `mounted` stays false and the test skips.
  SmallFileSystem(QString where, const QString& size) : folder(std::move(where)) {
    QDir().mkpath(folder);
    if (::geteuid() != 0) return;
    mounted = QProcess::execute(QStringLiteral("mount"), {"-t", "tmpfs", "-o", "size=" + size, "tmpfs", folder}) == 0;
  }
  // Unmounts only what this object mounted.
  ~SmallFileSystem() {
    if (mounted) QProcess::execute(QStringLiteral("umount"), {folder});
  }
};
}  // namespace

class RecordingStorageTest : public QObject {
  Q_OBJECT
private slots:
  // `init` runs before each test function. `emplace` destroys the previous temporary folder and
  // its files first. `_folder` itself is not created here, so `keep` must make it.
  void init() {
    _temp.emplace();
    _folder = _temp->path() + QStringLiteral("/Documents/recordings");
  }

  // An extension includes its dot. A lone leading dot, as in ".hidden", or a dot only in a folder
  // name counts as no extension.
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
    // The clock name drops the milliseconds: 14:07:09.123 gives "14.07.09". The new path goes
    // under the support folder's "recording" subfolder as audio_<milliseconds since epoch>.m4a,
    // and that subfolder is created.
    const QDateTime when(QDate(2024, 3, 5), QTime(14, 7, 9, 123));
    QCOMPARE(RecordingPlace::clockName(when), QStringLiteral("Recording 2024-03-05 14.07.09"));
    const StandardFolders folders(_temp->path() + "/Documents", _temp->path() + "/tmp", _temp->path() + "/support");
    const QString path = RecordingPlace::newRecordingPath(folders, QStringLiteral("recording"), when);
    QCOMPARE(path, _temp->path() + "/support/recording/audio_" + QString::number(when.toMSecsSinceEpoch()) + ".m4a");
    QVERIFY(QFileInfo(_temp->path() + "/support/recording").isDir());
  }

  // Keeping the same name three times gives "name", "name 2" and "name 3". Each source holds its
  // expected name as bytes, so the check shows which take landed under which name.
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
    // A source without an extension is kept under the given name with .m4a added.
    QCOMPARE(awaitTask(storage.keep(bare, QStringLiteral("Bare"))), QStringLiteral("Bare"));
    QVERIFY(QFile::exists(_folder + "/Bare.m4a"));
  }

  void keepAcrossFileSystemsCopiesThenDeletes() {
    std::optional<QTemporaryDir> other = otherFileSystem(_folder);
    if (!other) QSKIP("No second file system (a writable tmpfs at /dev/shm) on this machine");
    const QString source = other->path() + "/audio_1.m4a";
    QVERIFY(bytes(source, QByteArray(200000, 'a')));
    const QDateTime recorded(QDate(2024, 3, 5), QTime(14, 7, 9));
    {
      QFile file(source);
      QVERIFY(file.open(QIODevice::ReadWrite));
      QVERIFY(file.setFileTime(recorded, QFileDevice::FileModificationTime));
    }
    RecordingStorage storage(_folder);
    QCOMPARE(awaitTask(storage.keep(source, QStringLiteral("Moved"))), QStringLiteral("Moved"));
    QVERIFY(!QFile::exists(source));
    QCOMPARE(QFileInfo(_folder + "/Moved.m4a").size(), 200000);
    QCOMPARE(QFileInfo(_folder + "/Moved.m4a").lastModified(), recorded);  // still sorts as it was made
    QCOMPARE(entries(_folder), QStringList{"Moved.m4a"});

    // A name that appears while the bytes are copied is skipped, not replaced.
    QVERIFY(bytes(source, "second take"));
    QVERIFY(bytes(_folder + "/Taken.m4a", "already here"));
    // `moveWithoutReplacing` reports `nameTaken` and leaves both the existing file and the source
    // unchanged.
    QCOMPARE(FileMoves::moveWithoutReplacing(source, _folder + "/Taken.m4a"), FileMoves::Moved::nameTaken);
    QCOMPARE(read(_folder + "/Taken.m4a"), QStringLiteral("already here"));
    QCOMPARE(read(source), QStringLiteral("second take"));
    QCOMPARE(entries(_folder), QStringList({"Moved.m4a", "Taken.m4a"}));
  }

  void aCopyThatRunsOutOfRoomKeepsTheTakeWhereItWas() {
    std::optional<QTemporaryDir> other = otherFileSystem(_folder);
    if (!other) QSKIP("No second file system (a writable tmpfs at /dev/shm) on this machine");
    // A 256k file system on the destination folder cannot hold the 1 MiB take, so the copy must
    // fail partway.
    SmallFileSystem full(_folder, QStringLiteral("256k"));
    if (!full.mounted) QSKIP("Mounting a small file system needs root");
    const QString source = other->path() + "/audio_1.m4a";
    const QByteArray take(1024 * 1024, 't');
    QVERIFY(bytes(source, take));
    RecordingStorage storage(_folder);
    // After the failure, the source keeps its full size and the destination holds no file under
    // any name.
    QVERIFY_THROWS_EXCEPTION(FileError, awaitTask(storage.keep(source, QStringLiteral("Too big"))));
    QCOMPARE(QFileInfo(source).size(), take.size());
    QCOMPARE(entries(_folder), QStringList());  // no half copy, under any name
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
    // Renaming to the current name is neither a rename nor a refusal.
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
    RenameOutcome out = awaitTask(storage.renameFile(_folder + "/c.wav", QStringLiteral("../out")));
    QVERIFY(!out.renamedTo);
    QCOMPARE(out.refusal, QStringLiteral("A recording's name cannot hold / or \\."));
    QVERIFY(QFile::exists(_folder + "/c.wav"));
  }

  // Shell characters and inner dots are ordinary characters in a name. Only empty or blank names,
  // control characters, slashes and all-dot names are refused, each with its own message.
  void namesThatCannotBeUsed_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("refusal");  // empty: the name can be used
    const QString control = QStringLiteral("A recording's name cannot hold line breaks or other control characters.");
    QTest::addRow("plain") << "My talk" << "";
    QTest::addRow("non-ASCII") << "Grüße 🎤 (edited)" << "";
    QTest::addRow("dots inside") << "a.b" << "";
    QTest::addRow("shell characters") << "Talk \"$(x)\" 'q'; `y`" << "";
    QTest::addRow("empty") << "" << "A recording needs a name.";
    QTest::addRow("blank") << "   " << "A recording needs a name.";
    QTest::addRow("NUL") << QStringLiteral("Talk") + QChar(0) + QStringLiteral("Other") << control;
    QTest::addRow("line break") << "Two\nlines" << control;
    QTest::addRow("tab") << "Tab\there" << control;
    QTest::addRow("line separator") << QStringLiteral("a") + QChar(QChar::LineSeparator) + "b" << control;
    QTest::addRow("slash") << "a/b" << "A recording's name cannot hold / or \\.";
    QTest::addRow("backslash") << "a\\b" << "A recording's name cannot hold / or \\.";
    QTest::addRow("dots only") << ".." << "A recording's name cannot be only dots.";
  }
  // Checks the static `nameRefusal` and `renameFile` together. An accepted name leaves only
  // "<name>.m4a". A refused one leaves Talk.m4a, and `keep` under that name also throws and leaves
  // the staging file in place.
  void namesThatCannotBeUsed() {
    QFETCH(QString, name);
    QFETCH(QString, refusal);
    QCOMPARE(RecordingPlace::nameRefusal(name).value_or(QString()), refusal);
    QVERIFY(bytes(_folder + "/Talk.m4a", "talk"));
    RecordingStorage storage(_folder);
    const RenameOutcome outcome = awaitTask(storage.renameFile(_folder + "/Talk.m4a", name));
    QCOMPARE(outcome.refusal, refusal);
    QCOMPARE(entries(_folder), QStringList{refusal.isEmpty() ? name + ".m4a" : "Talk.m4a"});
    if (!refusal.isEmpty()) {
      const QString staging = _temp->path() + "/staging/audio.m4a";
      QVERIFY(bytes(staging, "take"));
      QVERIFY_THROWS_EXCEPTION(FileError, awaitTask(storage.keep(staging, name)));
      QVERIFY(QFile::exists(staging));
    }
  }

  // The stop hook notes " (still there)" when the recording still exists at the moment it is
  // called. This shows that playback is stopped before the rename and before the delete.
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
    // Removing one recording deletes only its own transcript; Other.m4a keeps its words.
    QCOMPARE(FileTranscriptShelf::instance.read(_folder + "/Other.m4a").value_or(QString()), QStringLiteral("other words"));
    QCOMPARE(steps, QStringList({"stop Talk \"$(touch x)\"; ü 🎤.m4a (still there)", "stop New 'name'.m4a (still there)"}));
    QVERIFY(!QFile::exists(QDir::current().filePath("x")));
    QCOMPARE(entries(_folder), QStringList{"Other.m4a"});
  }

  void deletingAMissingFileFails() {
    RecordingStorage storage(_folder);
    // Removing a file that does not exist throws `FileError` rather than succeeding quietly.
    QVERIFY_THROWS_EXCEPTION(FileError, awaitTask(storage.remove(_folder + "/gone.m4a")));
  }

private:
  // Optional so that `init` can replace it with a fresh folder before every test.
  std::optional<QTemporaryDir> _temp;
  QString _folder;
};

QTEST_GUILESS_MAIN(RecordingStorageTest)
#include "recording_storage_test.moc"
