#include "base/debug_log.h"
#include "media/audio_save_quality.h"
#include "media/save_to_device.h"
#include "media/saved_recordings.h"
#include "media/share_folder.h"
#include "platform/preferences.h"
#include "support/await_task.h"
#include "support/media_fixtures.h"
#include "support/unwritable.h"

#include <QDir>
#include <QProcess>
#include <QSemaphore>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtConcurrent>
#include <QtTest>

#include <qcoro/qcorofuture.h>

#include <sys/stat.h>
#include <unistd.h>

using MediaFixtures::bytes;

namespace {
QByteArray contentOf(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

// Keeps every worker of the global pool busy until let go: work queued meanwhile waits.
class BusyWorkers {
 public:
  BusyWorkers() : _count(QThreadPool::globalInstance()->maxThreadCount()) {
    for (int i = 0; i < _count; ++i) _waiting << QtConcurrent::run([this] { _busy.acquire(); });
  }
  ~BusyWorkers() {
    letGo();
    for (QFuture<void>& each : _waiting) each.waitForFinished();
  }
  void letGo() { _busy.release(std::exchange(_count, 0)); }

 private:
  int _count;
  QSemaphore _busy;
  QList<QFuture<void>> _waiting;
};

void waitForLoad(AudioSaveQuality& quality) {
  awaitTask([](QFuture<void> loading) -> QCoro::Task<> { co_await loading; }(quality.load()));
}

// Stands for the user in the file-save dialog: answers with a path (none: cancels) and keeps
// the name it was offered.
struct DialogAnswer {
  std::optional<QString> path;
  QString offered;
  AskWhereToSave function() {
    return [this](QString suggested) -> QCoro::Task<std::optional<QString>> {
      offered = suggested;
      co_return path;
    };
  }
};
}  // namespace

// The pieces of saving and sharing that touch files and settings: the save quality, the list
// of saved recordings, the copy to a place the user chose and the folder shared files go to.
class SavingTest : public QObject {
  Q_OBJECT
 private slots:
  void cleanup() { setDebugLogSink(nullptr); }

  void theQualityIsStoredAndReadOnce() {
    QTemporaryDir temp;
    const QString file = temp.filePath("preferences.json");
    {
      Preferences preferences(file);
      AudioSaveQuality quality(preferences);
      waitForLoad(quality);
      QCOMPARE(quality.bitsPerSecond(), 0);  // as recorded until chosen
      QSignalSpy changes(&quality, &ChangeNotifier::changed);
      quality.set(32000);
      quality.set(32000);
      QCOMPARE(changes.size(), 1);
    }
    // A value that matches no step (written by an older or newer version) is still used.
    QVERIFY(bytes(file, "{\"kelvo_media.audio_save_quality\": 20000}"));
    Preferences preferences(file);
    AudioSaveQuality quality(preferences);
    QSignalSpy changes(&quality, &ChangeNotifier::changed);
    QFuture<void> first = quality.load();
    QCOMPARE(quality.bitsPerSecond(), 0);  // read on a later turn, never while starting up
    waitForLoad(quality);
    QVERIFY(first.isFinished());
    QCOMPARE(quality.bitsPerSecond(), 20000);
    QCOMPARE(changes.size(), 1);
  }

  void aQualityThatCannotBeStoredStillHoldsForTheRun() {
    QTemporaryDir temp;
    // A file where the store's folder belongs: nothing can be written there, not even by root.
    QVERIFY(bytes(temp.filePath("locked"), "a file"));
    Preferences preferences(temp.filePath("locked/preferences.json"));
    AudioSaveQuality quality(preferences);
    waitForLoad(quality);
    QStringList logged;
    setDebugLogSink([&logged](const QString& line) { logged << line; });
    quality.set(16000);
    QCOMPARE(quality.bitsPerSecond(), 16000);
    QCOMPARE(logged.size(), 1);
    QVERIFY2(logged.first().startsWith("audio save quality: "), qPrintable(logged.first()));
  }

  void aRecordingCountsAsSavedWhileItsNameAndSizeAreTheSame() {
    QTemporaryDir temp;
    const QString list = temp.filePath("support/saved_to_phone.txt");
    QVERIFY(QDir().mkpath(temp.filePath("support")));
    SavedRecordings saved(list);
    const QString talk = temp.filePath("Talk.m4a");
    const QString notes = temp.filePath("Notes | 2.m4a");
    QVERIFY(bytes(talk, QByteArray(512, 'a')));
    QVERIFY(bytes(notes, QByteArray(7, 'n')));
    QCOMPARE(awaitTask(saved.wasSaved(talk)), false);  // no list yet

    awaitTask(saved.markSaved(talk));
    awaitTask(saved.markSaved(notes));
    awaitTask(saved.markSaved(talk));
    QCOMPARE(contentOf(list), QByteArray("Talk.m4a|512\nNotes | 2.m4a|7"));
    QCOMPARE(awaitTask(saved.wasSaved(talk)), true);

    QVERIFY(bytes(talk, QByteArray(513, 'a')));  // changed since
    QCOMPARE(awaitTask(saved.wasSaved(talk)), false);
    QVERIFY(QFile::rename(notes, temp.filePath("Renamed.m4a")));
    QCOMPARE(awaitTask(saved.wasSaved(temp.filePath("Renamed.m4a"))), false);
  }

  // A save finishes after its screen has gone: the list's object may go before the mark it
  // started reaches a worker, and the mark still lands. Every worker is kept busy until then.
  void aMarkOutlivesTheListsObject() {
    QTemporaryDir temp;
    const QString list = temp.filePath("saved_to_phone.txt");
    const QString talk = temp.filePath("Talk.m4a");
    QVERIFY(bytes(talk, QByteArray(512, 'a')));
    BusyWorkers workers;
    auto saved = std::make_unique<SavedRecordings>(list);
    QCoro::Task<void> marking = saved->markSaved(talk);
    saved.reset();
    workers.letGo();
    awaitTask(std::move(marking));
    QCOMPARE(contentOf(list), QByteArray("Talk.m4a|512"));
  }

  // The same for a share: the words and the copy land in the folder its object named.
  void aShareOutlivesTheFoldersObject() {
    QTemporaryDir temp;
    const QString recording = temp.filePath("Talk.m4a");
    QVERIFY(bytes(recording, "the recording"));
    BusyWorkers workers;
    auto folder = std::make_unique<ShareFolder>(temp.filePath("shared"));
    QCoro::Task<QString> words = folder->put("Hello words", "Talk.txt");
    QCoro::Task<QString> copy = folder->putCopy(recording, "Talk copy.m4a");
    folder.reset();
    workers.letGo();
    QCOMPARE(awaitTask(std::move(words)), temp.filePath("shared/Talk.txt"));
    QCOMPARE(awaitTask(std::move(copy)), temp.filePath("shared/Talk copy.m4a"));
    QCOMPARE(contentOf(temp.filePath("shared/Talk.txt")), QByteArray("Hello words"));
    QCOMPARE(contentOf(temp.filePath("shared/Talk copy.m4a")), QByteArray("the recording"));
  }

  void aListThatCannotBeReadCountsAsSavedAndOneThatCannotBeWrittenIsLeft() {
    QTemporaryDir temp;
    const QString talk = temp.filePath("Talk.m4a");
    QVERIFY(bytes(talk, "sound"));
    // A folder where the list belongs: it can be neither read nor written.
    QVERIFY(QDir().mkpath(temp.filePath("saved_to_phone.txt")));
    SavedRecordings saved(temp.filePath("saved_to_phone.txt"));
    QStringList logged;
    setDebugLogSink([&logged](const QString& line) { logged << line; });
    awaitTask(saved.markSaved(talk));
    QCOMPARE(awaitTask(saved.wasSaved(talk)), true);
    QVERIFY(!logged.isEmpty());
    QVERIFY(QFileInfo(temp.filePath("saved_to_phone.txt")).isDir());
  }

  void aSaveCopiesToTheChosenPlaceReplacingAFileThere() {
    QTemporaryDir temp;
    const QString recording = temp.filePath("recordings/Talk \"one\" $(x) ünï.m4a");
    const QByteArray sound = QByteArray(3 * 1024 * 1024 + 17, 's');
    QVERIFY(bytes(recording, sound));
    const QString chosen = temp.filePath("phone/Talk.m4a");
    QVERIFY(bytes(chosen, "an older file"));
    DialogAnswer dialog{chosen, {}};
    QCOMPARE(awaitTask(saveFileToDevice(recording, "Talk \"one\" $(x) ünï.m4a", dialog.function())),
             std::optional<QString>(chosen));
    QCOMPARE(savedToWords(chosen), "Saved to " + QDir::toNativeSeparators(temp.filePath("phone")));
    QCOMPARE(dialog.offered, QStringLiteral("Talk \"one\" $(x) ünï.m4a"));
    QCOMPARE(contentOf(chosen), sound);
    QCOMPARE(contentOf(recording), sound);
    QCOMPARE(QDir(temp.filePath("phone")).entryList(QDir::Files | QDir::Hidden), QStringList{"Talk.m4a"});

    DialogAnswer cancelled{std::nullopt, {}};
    QCOMPARE(awaitTask(saveFileToDevice(recording, "Talk.m4a", cancelled.function())), std::nullopt);
  }

  // A private file stays private when a save replaces it.
  void aSaveOverAFileKeepsWhoMayReadIt_data() {
    QTest::addColumn<int>("mode");
    QTest::addRow("owner only") << 0600;
    QTest::addRow("owner and group") << 0640;
    QTest::addRow("read-only for all") << 0444;
  }
  void aSaveOverAFileKeepsWhoMayReadIt() {
    QFETCH(int, mode);
    QTemporaryDir temp;
    const QString recording = temp.filePath("Talk.m4a");
    QVERIFY(bytes(recording, "new sound"));
    QVERIFY(::chmod(QFile::encodeName(recording).constData(), 0644) == 0);
    const QString chosen = temp.filePath("phone/Talk.m4a");
    QVERIFY(bytes(chosen, "the user's own file"));
    QVERIFY(::chmod(QFile::encodeName(chosen).constData(), mode_t(mode)) == 0);
    copyFileReplacing(recording, chosen);
    struct stat after {};
    QVERIFY(::stat(QFile::encodeName(chosen).constData(), &after) == 0);
    QCOMPARE(int(after.st_mode & 0777), mode);
    QCOMPARE(contentOf(chosen), QByteArray("new sound"));
  }

  // A save that was killed left its half copy beside the file it was making. The next save to
  // that name removes it, and nothing else: not another file's, not one a save of this run is
  // writing, not a name that is not the program's, not a link.
  void aSaveRemovesTheHalfCopyAKilledSaveToThatNameLeft() {
    QTemporaryDir temp;
    const QString recording = temp.filePath("Talk.m4a");
    QVERIFY(bytes(recording, "new sound"));
    const QString folder = temp.filePath("phone");
    const QDateTime longAgo = QDateTime::currentDateTime().addDays(-1);
    const auto put = [&](const QString& name, const QDateTime& when) {
      QVERIFY(bytes(folder + "/" + name, "half"));
      QFile file(folder + "/" + name);
      QVERIFY(file.open(QIODevice::ReadWrite));
      QVERIFY(file.setFileTime(when, QFileDevice::FileModificationTime));
    };
    put("Talk.m4a.1a2b3c4d.part", longAgo);                // killed: goes
    put("Talk.m4a.9f8e7d6c.part", QDateTime::currentDateTime());  // being written now
    put("Other.m4a.1a2b3c4d.part", longAgo);               // another file's
    put("Talk.m4a.part", longAgo);                         // not the program's name
    const QString precious = temp.filePath("precious.m4a");
    QVERIFY(bytes(precious, "precious"));
    QVERIFY(QFile::link(precious, folder + "/Talk.m4a.deadbeef.part"));
    DialogAnswer dialog{folder + "/Talk.m4a", {}};
    QCOMPARE(awaitTask(saveFileToDevice(recording, "Talk.m4a", dialog.function())),
             std::optional<QString>(folder + "/Talk.m4a"));
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             QStringList({"Other.m4a.1a2b3c4d.part", "Talk.m4a", "Talk.m4a.9f8e7d6c.part", "Talk.m4a.deadbeef.part",
                          "Talk.m4a.part"}));
    QCOMPARE(contentOf(precious), QByteArray("precious"));
  }

  void aFailedCopyLeavesTheFileThereAsItWas_data() {
    QTest::addColumn<QString>("why");
    QTest::addRow("read-only folder") << "read-only";
    QTest::addRow("the recording is gone") << "missing";
    QTest::addRow("a folder of that name") << "folder";
    QTest::addRow("the recording cannot be read") << "unreadable";
  }
  void aFailedCopyLeavesTheFileThereAsItWas() {
    QFETCH(QString, why);
    QTemporaryDir temp;
    const QString recording = temp.filePath("Talk.m4a");
    if (why == "unreadable") {
      QVERIFY(QDir().mkpath(recording));  // opens, but gives no bytes
    } else if (why != "missing") {
      QVERIFY(bytes(recording, "new sound"));
    }
    const QString folder = temp.filePath("phone");
    const QString chosen = folder + "/Talk.m4a";
    if (why == "folder") {
      QVERIFY(QDir().mkpath(chosen + "/inside"));
    } else {
      QVERIFY(bytes(chosen, "the user's own file"));
    }
    if (why == "read-only") QVERIFY(setUnwritable(folder, true));
    DialogAnswer dialog{chosen, {}};
    QString error;
    try {
      awaitTask(saveFileToDevice(recording, "Talk.m4a", dialog.function()));
    } catch (const std::exception& failure) {
      error = QString::fromUtf8(failure.what());
    }
    if (why == "read-only") QVERIFY(setUnwritable(folder, false));
    QVERIFY2(error.startsWith("Could not"), qPrintable(error));
    if (why == "folder") {
      QVERIFY(QFileInfo(chosen + "/inside").isDir());
    } else {
      QCOMPARE(contentOf(chosen), QByteArray("the user's own file"));
    }
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"Talk.m4a"});
  }

  void sharedCopiesLiveUntilTheNextStart() {
    QTemporaryDir temp;
    ShareFolder folder(temp.filePath("cache/Kelvo/shared"));
    const QString first = awaitTask(folder.put("Hello words", "Talk.txt"));
    QCOMPARE(first, temp.filePath("cache/Kelvo/shared/Talk.txt"));
    QCOMPARE(contentOf(first), QByteArray("Hello words"));

    const QString recording = temp.filePath("Talk.m4a");
    QVERIFY(bytes(recording, QByteArray(100000, 'r')));
    const QString second = awaitTask(folder.putCopy(recording, "Talk smaller.m4a"));
    QCOMPARE(contentOf(second), QByteArray(100000, 'r'));
    QCOMPARE(contentOf(first), QByteArray("Hello words"));  // the earlier share is still there
    // The same name again replaces what it named.
    QCOMPARE(awaitTask(folder.put("New words", "Talk.txt")), first);
    QCOMPARE(contentOf(first), QByteArray("New words"));

    // A name never leads out of the folder.
    QCOMPARE(ShareFolder::safeName("../../etc/passwd"), QStringLiteral("passwd"));
    QCOMPARE(ShareFolder::safeName("a\\b.txt"), QStringLiteral("b.txt"));
    QCOMPARE(ShareFolder::safeName(".."), QStringLiteral("shared"));
    QCOMPARE(awaitTask(folder.put("x", "../escape.txt")), temp.filePath("cache/Kelvo/shared/escape.txt"));

    // The next start clears it.
    awaitTask(folder.clear());
    QVERIFY(!QFileInfo::exists(temp.filePath("cache/Kelvo/shared")));
    QVERIFY(QFile::exists(recording));
  }

  void theProgramsShareFolderIsTheUsersAlone() {
    ShareFolder& folder = ShareFolder::instance();
    const QString path = awaitTask(folder.put("words", "Talk.txt"));
    QCOMPARE(QFileInfo(path).absolutePath(),
             QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + "/Kelvo/shared");
    struct stat status {};
    QCOMPARE(::lstat(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), &status), 0);
    QCOMPARE(status.st_mode & 0077, 0u);
    QCOMPARE(status.st_uid, ::geteuid());
    awaitTask(folder.clear());
    // A link planted where the folder belongs is never written through.
    const QString elsewhere = QFileInfo(path).absolutePath() + "-elsewhere";
    QVERIFY(QDir().mkpath(elsewhere));
    QVERIFY(QFile::link(elsewhere, QFileInfo(path).absolutePath()));
    QVERIFY_THROWS_EXCEPTION(std::exception, awaitTask(folder.put("words", "Talk.txt")));
    QVERIFY(QDir(elsewhere).isEmpty());
    awaitTask(folder.clear());
    QVERIFY(QFileInfo(elsewhere).isDir());
  }
};

QTEST_GUILESS_MAIN(SavingTest)
#include "saving_test.moc"
