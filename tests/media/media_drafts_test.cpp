#include "media/media_drafts.h"

#include "media/editor_files.h"

#include "base/debug_log.h"
#include "support/await_task.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtTest>

#include <atomic>

namespace {
// Stands for the disk: writes as the real writer does, but each write first waits until the
// test lets it go, and every write is counted with the draft it wrote.
struct HeldDisk {
  QSemaphore gate;
  std::atomic<int> writes = 0;
  QMutex mutex;
  QList<QJsonObject> written;

  // A failing test must not leave a write held on a worker that outlives this object.
  ~HeldDisk() {
    gate.release(1000);
    QThreadPool::globalInstance()->waitForDone();
  }

  MediaDrafts::Writer writer() {
    return [this](const QString& file, const QByteArray& bytes, const QString& temporaryFile) {
      gate.acquire();
      {
        QMutexLocker lock(&mutex);
        written.append(QJsonDocument::fromJson(bytes).object());
      }
      QFile temporary(temporaryFile);
      if (!temporary.open(QIODevice::WriteOnly) || temporary.write(bytes) != bytes.size())
        throw std::runtime_error("could not write");
      temporary.close();
      QFile::remove(file);
      if (!QFile::rename(temporaryFile, file)) throw std::runtime_error("could not rename");
      ++writes;
    };
  }
};

QJsonObject draft(const QString& work) { return {{"work", work}, {"volume", 1.0}}; }

bool touch(const QString& path) {
  QDir().mkpath(QFileInfo(path).path());
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write("wav") == 3;
}

QCoro::Task<> clearThenMark(MediaDrafts& drafts, QString path, bool& cleared) {
  co_await drafts.clear(std::move(path));
  cleared = true;
}
}  // namespace

class MediaDraftsTest : public QObject {
  Q_OBJECT
 private:
  QTemporaryDir _folder;

 private slots:
  void keysAndFingerprints() {
    const QString key = MediaDrafts::keyOf("/home/ann/Documents/recordings/Talk.m4a");
    QCOMPARE(key.size(), 31);
    QVERIFY(key.startsWith("audio_edit-"));
    QCOMPARE(MediaDrafts::keyOf("/home/ann/Documents/recordings/Talk.m4a"), key);
    QVERIFY(MediaDrafts::keyOf("/home/ann/Documents/recordings/Talk 2.m4a") != key);
    // SHA-1 of "a" is 86f7e437faa5a7fce15d1ddcb9eaeaea377667b8.
    QCOMPARE(MediaDrafts::keyOf("a"), QString("audio_edit-86f7e437faa5a7fce15d"));
    QCOMPARE(MediaDrafts::fingerprint(""), QString("cbf29ce484222325"));
    QCOMPARE(MediaDrafts::fingerprint("a"), QString("af63dc4c8601ec8c"));
    // FNV-1a of "aa" is 089c4307b54596b7: the leading zero is left out.
    QCOMPARE(MediaDrafts::fingerprint("aa"), QString("89c4307b54596b7"));
  }

  void aSavedDraftLoadsBeforeAndAfterItReachesTheDisk() {
    HeldDisk disk;
    MediaDrafts drafts(_folder.filePath("first"), disk.writer());
    drafts.save("/r/Talk.m4a", draft("/w/one.wav"));
    // Still held on its way to the disk: the draft comes from memory.
    QCOMPARE(awaitTask(drafts.load("/r/Talk.m4a")), std::optional(draft("/w/one.wav")));
    disk.gate.release();
    QTRY_COMPARE_WITH_TIMEOUT(disk.writes.load(), 1, 10000);
    const QString file = drafts.fileOf(MediaDrafts::keyOf("/r/Talk.m4a"));
    QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(file + ".tmp") && QFile::exists(file), 10000);
    MediaDrafts again(_folder.filePath("first"));
    QCOMPARE(awaitTask(again.load("/r/Talk.m4a")), std::optional(draft("/w/one.wav")));
    QCOMPARE(awaitTask(again.load("/r/Other.m4a")), std::nullopt);
  }

  void savesDuringAWriteAreCoalescedIntoOneMore() {
    HeldDisk disk;
    MediaDrafts drafts(_folder.filePath("coalesced"), disk.writer());
    drafts.save("/r/Talk.m4a", draft("/w/1.wav"));
    QTest::qWait(50);  // the first write is under way, held
    drafts.save("/r/Talk.m4a", draft("/w/2.wav"));
    drafts.save("/r/Talk.m4a", draft("/w/3.wav"));
    disk.gate.release(10);
    QTRY_COMPARE_WITH_TIMEOUT(disk.writes.load(), 2, 10000);
    QTest::qWait(200);
    QCOMPARE(disk.writes.load(), 2);
    QCOMPARE(disk.written, (QList<QJsonObject>{draft("/w/1.wav"), draft("/w/3.wav")}));
    MediaDrafts reader(_folder.filePath("coalesced"));
    QCOMPARE(awaitTask(reader.load("/r/Talk.m4a")), std::optional(draft("/w/3.wav")));
  }

  void clearWaitsForTheRunningWrite() {
    HeldDisk disk;
    MediaDrafts drafts(_folder.filePath("cleared"), disk.writer());
    drafts.save("/r/Talk.m4a", draft("/w/1.wav"));
    QTest::qWait(50);
    drafts.save("/r/Talk.m4a", draft("/w/2.wav"));  // pending, dropped by clear
    bool cleared = false;
    QCoro::Task<> clearing = clearThenMark(drafts, "/r/Talk.m4a", cleared);
    QTest::qWait(100);
    QVERIFY(!cleared);  // the held write is still running
    disk.gate.release(10);
    QTRY_VERIFY_WITH_TIMEOUT(cleared, 10000);
    QCOMPARE(disk.writes.load(), 1);
    QVERIFY(!QFile::exists(drafts.fileOf(MediaDrafts::keyOf("/r/Talk.m4a"))));
    QCOMPARE(awaitTask(drafts.load("/r/Talk.m4a")), std::nullopt);
  }

  void filesThatHoldNoObjectLoadAsAbsent_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("logged");
    QTest::addRow("a list") << QByteArray("[1, 2]") << false;
    // Qt's reader takes only an object or a list at the top: a number is bad JSON to it.
    QTest::addRow("a number") << QByteArray("42") << true;
    QTest::addRow("not JSON") << QByteArray("work=/w/1.wav") << true;
    QTest::addRow("empty") << QByteArray() << true;
  }
  void filesThatHoldNoObjectLoadAsAbsent() {
    QFETCH(QByteArray, content);
    QFETCH(bool, logged);
    MediaDrafts drafts(_folder.filePath("damaged"));
    QDir().mkpath(drafts.folder());
    QFile file(drafts.fileOf(MediaDrafts::keyOf("/r/Talk.m4a")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();
    QStringList lines;
    setDebugLogSink([&](const QString& line) { lines << line; });
    QCOMPARE(awaitTask(drafts.load("/r/Talk.m4a")), std::nullopt);
    setDebugLogSink(nullptr);
    QCOMPARE(lines.size(), logged ? 1 : 0);
    if (logged) QVERIFY(lines.first().startsWith("drafts: "));
  }

  // A draft and its work folder go where their recording goes; while an editor has the
  // recording open they wait for it to let go.
  void editorFilesFollowTheirRecording() {
    QTemporaryDir temp;
    MediaDrafts drafts(temp.filePath("support/drafts"));
    EditorFiles files(drafts, temp.filePath("support"));
    const QString talk = "/r/Talk.m4a", meeting = "/r/Meeting.m4a", lecture = "/r/Lecture.m4a";
    QCOMPARE(files.workFolderOf(talk), temp.filePath("support/audio_edit/") + MediaDrafts::fingerprint(talk));
    const QString work = files.workFolderOf(talk);
    QVERIFY(touch(work + "/step-1-0.wav") && touch(work + "/clip-1-1.wav"));
    drafts.save(talk, {{"work", work + "/step-1-0.wav"}, {"clip", work + "/clip-1-1.wav"}, {"volume", 2.0}});
    // What a recording that is gone left at the new name does not stay.
    QVERIFY(touch(files.workFolderOf(meeting) + "/stale.wav"));
    drafts.save(meeting, draft("/stale.wav"));

    awaitTask(files.moved(talk, meeting));
    const QString moved = files.workFolderOf(meeting);
    const QJsonObject expected{{"work", moved + "/step-1-0.wav"}, {"clip", moved + "/clip-1-1.wav"}, {"volume", 2.0}};
    QCOMPARE(awaitTask(drafts.load(meeting)), std::optional(expected));
    QCOMPARE(QDir(moved).entryList(QDir::Files, QDir::Name), QStringList({"clip-1-1.wav", "step-1-0.wav"}));
    QCOMPARE(awaitTask(drafts.load(talk)), std::nullopt);
    QVERIFY(!QFileInfo::exists(work));
    QTRY_VERIFY(QFile::exists(drafts.fileOf(MediaDrafts::keyOf(meeting))));
    QVERIFY(!QFile::exists(drafts.fileOf(MediaDrafts::keyOf(talk))));

    // Renamed while open in the editor: moved when the editor lets go.
    files.hold(meeting);
    awaitTask(files.moved(meeting, lecture));
    QVERIFY(QFileInfo(moved).isDir());
    files.letGo(meeting, true);
    awaitTask(files.settled());
    QVERIFY(!QFileInfo::exists(moved));
    QVERIFY(QFile::exists(files.workFolderOf(lecture) + "/step-1-0.wav"));
    QCOMPARE(awaitTask(drafts.load(lecture)).value_or(QJsonObject()).value("volume"), QJsonValue(2.0));

    // An editor that leaves nothing unfinished keeps nothing.
    files.hold(lecture);
    files.letGo(lecture, false);
    awaitTask(files.settled());
    QVERIFY(!QFileInfo::exists(files.workFolderOf(lecture)));
    QCOMPARE(awaitTask(drafts.load(lecture)), std::nullopt);
    QCOMPARE(QDir(temp.filePath("support/drafts")).entryList(QDir::Files), QStringList());
  }
};

QTEST_GUILESS_MAIN(MediaDraftsTest)
#include "media_drafts_test.moc"
