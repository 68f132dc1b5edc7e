/*
 * Tests the atomic file write and the private scratch-folder helpers against real folders made
 * under QTemporaryDir. Atomic writes must replace the target whole and leave no temporary behind.
 * They must refuse to write through a planted link and keep the file's permissions. On failure
 * they must throw a FileError naming the path and leave the folder as it was. The scratch-folder
 * tests check that each private folder is new and owner-only, that ScratchFolder::path gives one
 * folder until remove takes it away, and that removeLeftBehind chooses folders by name, lock state
 * and change time.
 */
#include "base/atomic_write.h"
#include "base/file_error.h"
#include "base/scratch_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
QByteArray contentOf(const QString& path) {
  QFile file(path);
  // Gives a marker instead of empty bytes when the file can't be opened, so a failed comparison
  // shows a missing file apart from an empty one.
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

bool put(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  // Succeeds only if the file opens for writing, which truncates any old content, and every byte
  // is written; a short write counts as failure.
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QStringList entriesOf(const QString& folder) {
  // Hidden and system entries are listed too, so a dot-named temporary or a dangling link left by
  // a write still shows up; . and .. are dropped, so an untouched empty folder lists nothing.
  return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// Sets when a folder or file was last changed, without following a link.
bool setChanged(const QString& path, qint64 secondsAgo) {
  const timespec when{::time(nullptr) - secondsAgo, 0};
  // Access and modification time get the same moment with no fraction; e.g. secondsAgo 3600 stamps
  // the path one hour before now.
  const timespec times[2] = {when, when};
  // AT_SYMLINK_NOFOLLOW stamps a link itself rather than its target, which the test on
  // scratch-named links relies on.
  return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW) == 0;
}

bool isPrivateFolder(const QString& path) {
  const QFileInfo info(path);
  // Needs a real folder, not a link to one, whose mode is exactly rwx for its owner and nothing
  // for group or others; Qt reports the owner bits again as User bits when the current user owns
  // the path, so both sets are expected.
  return info.isDir() && !info.isSymLink() &&
         info.permissions() == (QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser |
                                QFile::WriteUser | QFile::ExeUser);
}
}  // namespace

// Each private slot is one test run by QtTest; a slot with a _data twin runs once for each row
// added there.
class FileHelpersTest : public QObject {
  Q_OBJECT
private slots:
  // Whatever was there, the file ends up whole with the new bytes and nothing else is left.
  void atomicWritesReplaceWholly_data() {
    QTest::addColumn<QByteArray>("before");  // "(none)": no file
    QTest::addColumn<QString>("temporaryName");
    QTest::addColumn<QByteArray>("staleTemporary");  // a temporary file a crash left behind
    QTest::addRow("a new file") << QByteArray("(none)") << QString() << QByteArray();
    QTest::addRow("over an older file") << QByteArray("old words, longer than the new") << QString() << QByteArray();
    // This row and the next name the temporary file themselves; the first two pass an empty string
    // for it.
    QTest::addRow("through the name a format gives")
        << QByteArray("old") << QStringLiteral("notes.txt.part") << QByteArray();
    QTest::addRow("over a temporary file a crash left")
        << QByteArray("old") << QStringLiteral("notes.txt.part") << QByteArray("half of a");
  }
  void atomicWritesReplaceWholly() {
    QFETCH(QByteArray, before);
    QFETCH(QString, temporaryName);
    QFETCH(QByteArray, staleTemporary);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("notes.txt"));
    // The "(none)" row starts with no file at all, so the write must create it.
    if (before != "(none)") QVERIFY(put(path, before));
    const QString temporary = temporaryName.isEmpty() ? QString() : folder.filePath(temporaryName);
    // Only the last row plants a stale temporary, holding partial bytes that the write must not
    // leave behind or mix into the result.
    if (!staleTemporary.isEmpty()) QVERIFY(put(temporary, staleTemporary));
    writeFileAtomically(path, "new words", temporary);
    QCOMPARE(contentOf(path), QByteArray("new words"));
    // A single entry proves that the temporary, stale or fresh, was renamed into place or removed.
    QCOMPARE(entriesOf(folder.path()), QStringList{QStringLiteral("notes.txt")});
  }

  // Whatever stands at a temporary file's name, as a link someone planted there, the write
  // never goes through it.
  void aLinkAtTheTemporaryNameIsNeverWrittenThrough() {
    QTemporaryDir folder;
    QTemporaryDir elsewhere;
    const QString precious = elsewhere.filePath(QStringLiteral("precious.m4a"));
    QVERIFY(put(precious, "a recording"));
    const QString path = folder.filePath(QStringLiteral("notes.txt"));
    // The link sits at the exact temporary name the write is told to use, so opening that name in
    // the ordinary way would reach precious.
    QVERIFY(QFile::link(precious, path + QStringLiteral(".part")));
    writeFileAtomically(path, "new words", path + QStringLiteral(".part"));
    // The target keeps its bytes and notes.txt is a plain file, not the planted link moved into
    // place.
    QCOMPARE(contentOf(precious), QByteArray("a recording"));
    QVERIFY(!QFileInfo(path).isSymLink());
    QCOMPARE(contentOf(path), QByteArray("new words"));
    QCOMPARE(entriesOf(folder.path()), QStringList{QStringLiteral("notes.txt")});
  }

  void atomicWritesKeepWhoMayReadTheFile() {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("private.json"));
    QVERIFY(put(path, "{}"));
    // Read and write for the owner only, with no execute bit; both Owner and User flags are listed
    // for the same reason as in isPrivateFolder.
    const QFile::Permissions ownerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser;
    QVERIFY(QFile::setPermissions(path, ownerOnly));
    writeFileAtomically(path, "{\"a\":1}");
    // The replaced file must carry its old mode, not the default a newly created file would get.
    QCOMPARE(QFile::permissions(path), ownerOnly);
  }

  void failedAtomicWritesLoseNothing_data() {
    QTest::addColumn<QString>("relative");
    // Each row names a target the write cannot create: its parent is missing, its parent is a
    // plain file, or the target is an existing folder.
    QTest::addRow("missing folder") << "no/such/folder/notes.txt";
    QTest::addRow("folder is a file") << "a-file/notes.txt";
    QTest::addRow("the name is a folder") << "a-folder";
  }
  void failedAtomicWritesLoseNothing() {
    QFETCH(QString, relative);
    QTemporaryDir folder;
    // A file and a non-empty folder are made in every row so the checks at the end can show that
    // neither was touched.
    QVERIFY(put(folder.filePath(QStringLiteral("a-file")), "kept"));
    QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("a-folder")));
    QVERIFY(put(folder.filePath(QStringLiteral("a-folder/inside")), "kept too"));
    const QStringList before = entriesOf(folder.path());
    const QString path = folder.filePath(relative);
    try {
      writeFileAtomically(path, "new words");
      // Reaching this line means no FileError was thrown.
      QFAIL("the write was reported done");
    } catch (const FileError& error) {
      // The message must name the full path; when it doesn't, it is printed with the failure.
      QVERIFY2(error.message().contains(path), qPrintable(error.message()));
    }
    // No temporary or partial file may remain after the failed write.
    QCOMPARE(entriesOf(folder.path()), before);
    QCOMPARE(contentOf(folder.filePath(QStringLiteral("a-file"))), QByteArray("kept"));
    QCOMPARE(contentOf(folder.filePath(QStringLiteral("a-folder/inside"))), QByteArray("kept too"));
  }

  // Names in the temporary folder can be guessed and taken first: the scratch folder is
  // always a new one, of this user's alone.
  void privateFoldersAreNewAndClosedToOthers() {
    QTemporaryDir parent;
    const QString first = ScratchFolder::makePrivate(parent.path());
    const QString second = ScratchFolder::makePrivate(parent.path());
    // Two calls on the same parent must give two distinct folders, each lying directly inside that
    // parent.
    QVERIFY(first != second);
    for (const QString& made : {first, second}) {
      QCOMPARE(QFileInfo(made).absolutePath(), QDir(parent.path()).absolutePath());
      QVERIFY2(isPrivateFolder(made), qPrintable(made));
    }
    // A parent that doesn't exist throws instead of being created.
    QVERIFY_THROWS_EXCEPTION(FileError, ScratchFolder::makePrivate(parent.filePath(QStringLiteral("missing"))));
  }

  void theScratchFolderGoesWithWhatItHolds() {
    const QString scratch = ScratchFolder::path();
    // Repeated calls give the same folder, made directly in the system temporary folder.
    QCOMPARE(ScratchFolder::path(), scratch);
    QCOMPARE(QFileInfo(scratch).absolutePath(), QDir(QDir::tempPath()).absolutePath());
    QVERIFY(isPrivateFolder(scratch));
    // A link inside (as ffmpeg would follow) is taken away, never what it points at.
    QTemporaryDir elsewhere;
    const QString precious = elsewhere.filePath(QStringLiteral("precious.m4a"));
    QVERIFY(put(precious, "a recording"));
    // A link to a file, a link to a folder and a plain file: remove must unlink the links without
    // entering what they point at.
    QVERIFY(QFile::link(precious, scratch + QStringLiteral("/piece.wav")));
    QVERIFY(QFile::link(elsewhere.path(), scratch + QStringLiteral("/camera")));
    QVERIFY(put(scratch + QStringLiteral("/whisper_1_0.wav"), "a copy"));
    ScratchFolder::remove();
    QVERIFY(!QFileInfo::exists(scratch));
    QCOMPARE(contentOf(precious), QByteArray("a recording"));
    // The linked folder still holds only precious.m4a, so nothing was deleted through the camera
    // link.
    QCOMPARE(entriesOf(elsewhere.path()), QStringList{QStringLiteral("precious.m4a")});
    // Made again when asked for again.
    const QString again = ScratchFolder::path();
    QVERIFY(isPrivateFolder(again));
    // After remove, the next call makes a new folder instead of reusing the old name.
    QVERIFY(again != scratch);
  }

  // Scratch folders that killed programs left go at the next start; one that a live program
  // holds, or that is not the program's, stays.
  void leftBehindScratchFoldersGo_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("lock");  // "free", "held" or "none"
    QTest::addColumn<qint64>("changedSecondsAgo");
    QTest::addColumn<bool>("goes");
    // Rows change one thing at a time. A free lock lets even a just-changed folder go, and a held
    // lock keeps an hour-old one. With no lock file, age decides: an hour old goes, just changed
    // stays. A shorter suffix or another prefix keeps the folder whatever its state.
    QTest::addRow("left by a killed program") << "kelvo-scratch-Ab12Cd" << "free" << qint64(0) << true;
    QTest::addRow("in use by a live program") << "kelvo-scratch-Ab12Cd" << "held" << qint64(3600) << false;
    QTest::addRow("from before locks") << "kelvo-scratch-Ab12Cd" << "none" << qint64(3600) << true;
    QTest::addRow("just made, not locked yet") << "kelvo-scratch-Ab12Cd" << "none" << qint64(0) << false;
    QTest::addRow("another name") << "kelvo-scratch-Ab12" << "free" << qint64(3600) << false;
    QTest::addRow("another program's") << "other-scratch-Ab12Cd" << "none" << qint64(3600) << false;
  }
  void leftBehindScratchFoldersGo() {
    QFETCH(QString, name);
    QFETCH(QString, lock);
    QFETCH(qint64, changedSecondsAgo);
    QFETCH(bool, goes);
    QTemporaryDir parent;
    const QString folder = parent.filePath(name);
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(put(folder + QStringLiteral("/open.wav"), "a big conversion"));
    // -1 means no descriptor is open; only the "held" row opens one.
    int held = -1;
    if (lock != "none") {
      QVERIFY(put(folder + QStringLiteral("/lock"), ""));
      if (lock == "held") {
        held = ::open(QFile::encodeName(folder + QStringLiteral("/lock")).constData(), O_RDWR | O_CLOEXEC);
        // LOCK_NB makes the call fail at once instead of blocking if the lock is already taken;
        // this descriptor keeps LOCK_EX until after removeLeftBehind has run.
        QVERIFY(held >= 0 && ::flock(held, LOCK_EX | LOCK_NB) == 0);
      }
    }
    // Stamped after the files are made, because creating them changes the folder's time again.
    QVERIFY(setChanged(folder, changedSecondsAgo));
    const QStringList removed = ScratchFolder::removeLeftBehind(parent.path());
    // Released only after the scan so the folder counts as in use throughout it, then closed so
    // QTemporaryDir can clean up.
    if (held >= 0) ::close(held);
    // removeLeftBehind returns the full paths it removed, and an empty list when it removes
    // nothing.
    QCOMPARE(removed, goes ? QStringList{folder} : QStringList());
    QCOMPARE(QFileInfo::exists(folder), !goes);
  }

  // The program's own folder is never taken, and a link with a scratch folder's name is
  // neither followed nor removed.
  void theOwnFolderAndLinksStay() {
    const QString own = ScratchFolder::path();
    // The own folder is aged an hour, so only being this program's folder can keep it.
    QVERIFY(setChanged(own, 3600));
    QTemporaryDir elsewhere;
    QVERIFY(put(elsewhere.filePath(QStringLiteral("precious.m4a")), "a recording"));
    // A link named like a scratch folder, in the same system temporary folder, pointing at a
    // folder that holds a file; setChanged ages the link itself.
    const QString link = QDir::tempPath() + QStringLiteral("/kelvo-scratch-Zz99Zz");
    QVERIFY(QFile::link(elsewhere.path(), link));
    QVERIFY(setChanged(link, 3600));
    // With no parent given, the scan covers the system temporary folder, where both the own folder
    // and the link lie; it must remove nothing.
    QCOMPARE(ScratchFolder::removeLeftBehind(), QStringList());
    // The lock file inside shows that the own folder survived with its contents.
    QVERIFY(QFileInfo::exists(own + QStringLiteral("/lock")));
    QCOMPARE(contentOf(elsewhere.filePath(QStringLiteral("precious.m4a"))), QByteArray("a recording"));
    // Removed by hand, since no temporary folder object owns this link.
    QVERIFY(QFile::remove(link));
  }
};

QTEST_GUILESS_MAIN(FileHelpersTest)
#include "file_helpers_test.moc"
