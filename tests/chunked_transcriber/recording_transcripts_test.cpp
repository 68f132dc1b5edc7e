/*
 * Tests a queue that writes down recordings one at a time through an injected transcribing
 * function, stores each result on a shelf beside its recording, and signals every stored
 * transcript through a change notifier. Each test drives a ScriptedTranscriber whose calls it
 * answers by hand, so it can step through queueing, progress, completion, failure and deletion in
 * a chosen order. Recordings that follow an earlier one hand only their changed stretches to a
 * second function. Saving a hand edit goes through the same queue object.
 */
#include "base/state_error.h"
#include "chunked_transcriber/recording_transcripts.h"
#include "support/await_task.h"
#include "support/media_fixtures.h"
#include "support/scripted_transcriber.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using MediaFixtures::bytes;

class RecordingTranscriptsTest : public QObject {
  Q_OBJECT
private slots:
  // Runs before every test slot, so each test gets a new folder with two small recordings. The
  // first name holds quotes, a shell-like expression and a non-ASCII letter, so every test also
  // runs with such a path.
  void init() {
    _folder = std::make_unique<QTemporaryDir>();
    QVERIFY(_folder->isValid());
    _a = _folder->path() + "/talk 'one' $(x) ü.m4a";
    _b = _folder->path() + "/b.m4a";
    bytes(_a, "a");
    bytes(_b, "b");
  }

  // An edited recording whose changed stretches cannot be written down (no speech model, say)
  // still keeps the words that came along from the recording it was edited from.
  void carriedWordsStayWhenTheChangedStretchesCannotBeWrittenDown() {
    using namespace std::chrono_literals;
    ScriptedTranscriber scripted;
    QList<PieceTime> asked;
    RecordingTranscripts transcripts(
        scripted.function(),
        [&asked](QString, QList<PieceTime> stretches, PercentCallback) -> QCoro::Task<QList<TimedWords>> {
          // Keeps the stretches it was asked for, then throws StateError. The unreachable
          // co_return is what makes the lambda a coroutine.
          asked = stretches;
          throw StateError(QStringLiteral("Download the base model first."));
          co_return QList<TimedWords>();
        });
    // Two carried pieces with a gap between 2 s and 5 s; only 2 s to 3 s is marked as changed.
    const QList<TimedWords> carried{TimedWords(0ms, 2s, "Kept words."), TimedWords(5s, 6s, "And more.")};
    // Expected after this call: the failing function was asked for exactly that stretch, the shelf
    // text joins the carried pieces with a space, the carried words are stored unchanged, and the
    // whole-recording transcriber is never called.
    transcripts.follow(_a, carried, {PieceTime{2s, 3s}});
    // The work runs asynchronously, so QTRY_VERIFY spins the event loop until the queue is idle.
    QTRY_VERIFY(!transcripts.busy());
    QCOMPARE(asked, QList<PieceTime>({PieceTime{2s, 3s}}));
    QCOMPARE(transcripts.shelf().read(_a).value_or(QString()), QStringLiteral("Kept words. And more."));
    QCOMPARE(transcripts.shelf().readWords(_a).value_or(QList<TimedWords>()), carried);
    QVERIFY(scripted.calls().isEmpty());
  }

  void writesDownOneAtATimeInTheOrderQueued() {
    ScriptedTranscriber scripted;
    RecordingTranscripts transcripts(scripted.function());
    QSignalSpy changes(&transcripts.changes(), &ChangeNotifier::changed);

    transcripts.queue({_a});
    transcripts.queue({_a, _b});  // a second tap on a waiting or running one changes nothing
    // Only one call starts even though b is queued: b waits until a is answered.
    QTRY_COMPARE(scripted.calls().size(), 1);
    QCOMPARE(transcripts.current().value(), std::optional<QString>(_a));
    QVERIFY(transcripts.queued(_a) && transcripts.queued(_b));
    // A recording queued this way reaches the transcriber with fresh set.
    QVERIFY(scripted.last().fresh);

    // The scripted call's progress callback feeds the queue's progress value directly.
    scripted.last().progress(42);
    QCOMPARE(transcripts.progress().value(), qint64(42));
    scripted.last().answer.complete(QStringLiteral("words of a"));
    QTRY_COMPARE(scripted.calls().size(), 2);
    QCOMPARE(scripted.last().path, _b);
    QCOMPARE(transcripts.progress().value(), qint64(0));  // every recording starts at 0
    QCOMPARE(transcripts.shelf().read(_a), std::optional<QString>("words of a"));
    // One change per stored transcript; progress updates are not counted by this spy.
    QCOMPARE(changes.count(), 1);
    QVERIFY(!transcripts.queued(_a));

    scripted.last().answer.complete(QStringLiteral("words of b"));
    QTRY_VERIFY(!transcripts.busy());
    QVERIFY(!transcripts.current().value());
    QCOMPARE(transcripts.shelf().read(_b), std::optional<QString>("words of b"));
    QCOMPARE(changes.count(), 2);
  }

  void aFailedOneStaysFailedUntilQueuedAgain() {
    ScriptedTranscriber scripted;
    RecordingTranscripts transcripts(scripted.function());
    transcripts.queue({_a});
    QTRY_COMPARE(scripted.calls().size(), 1);
    // A nullopt answer counts as a failure: nothing is stored and the recording leaves the queue
    // marked failed.
    scripted.last().answer.complete(std::nullopt);
    QTRY_VERIFY(!transcripts.busy());
    QVERIFY(transcripts.failed(_a));
    QVERIFY(!transcripts.queued(_a));
    QVERIFY(!transcripts.shelf().read(_a));

    // Queueing again clears the failed mark at once, before the new run starts.
    transcripts.queue({_a});
    QVERIFY(!transcripts.failed(_a));
    QVERIFY(transcripts.queued(_a));
    QTRY_COMPARE(scripted.calls().size(), 2);
    QVERIFY(scripted.last().fresh);
    // An empty string is a success, stored as empty text, not a failure.
    scripted.last().answer.complete(QString());
    QTRY_VERIFY(!transcripts.busy());
    QVERIFY(!transcripts.failed(_a));
    QCOMPARE(transcripts.shelf().read(_a), std::optional<QString>(""));
  }

  void deletedRecordingsLeaveTheQueueAndKeepNoWords() {
    ScriptedTranscriber scripted;
    RecordingTranscripts transcripts(scripted.function());
    const QString gone = _folder->path() + "/gone.m4a";  // never existed: skipped at its turn
    transcripts.queue({_a, _b, gone});
    QTRY_COMPARE(scripted.calls().size(), 1);

    // The waiting one leaves at once; the running one goes on but keeps nothing.
    QVERIFY(QFile::remove(_b));
    // awaitTask waits for the coroutine, so b is out of the queue by the next check.
    awaitTask(transcripts.deleted(_b));
    QVERIFY(!transcripts.queued(_b));
    QVERIFY(QFile::remove(_a));
    awaitTask(transcripts.deleted(_a));
    // The answer for the deleted running recording arrives late and is not stored.
    scripted.last().answer.complete(QStringLiteral("late words"));
    QTRY_VERIFY(!transcripts.busy());
    // Still one call: b left the queue and gone was skipped at its turn.
    QCOMPARE(scripted.calls().size(), 1);
    QVERIFY(!QFileInfo::exists(FileTranscriptShelf::fileOf(_a)));
    QVERIFY(!transcripts.failed(gone));
  }

  void deletingRemovesTheStoredTranscript() {
    ScriptedTranscriber scripted;
    RecordingTranscripts transcripts(scripted.function());
    QSignalSpy changes(&transcripts.changes(), &ChangeNotifier::changed);
    // save stores the edited text and fires one change of its own.
    awaitTask(transcripts.save(_a, QStringLiteral("edited words")));
    QCOMPARE(changes.count(), 1);
    QCOMPARE(transcripts.shelf().read(_a), std::optional<QString>("edited words"));
    awaitTask(transcripts.deleted(_a));
    QVERIFY(!transcripts.shelf().read(_a));
    QVERIFY(QFileInfo::exists(_a));  // the recording itself is the storage's to delete
  }

  // A hand edit keeps the times of the stretches it left alone, through the shelf.
  void savingAnEditKeepsUnchangedTimes() {
    ScriptedTranscriber scripted;
    RecordingTranscripts transcripts(scripted.function());
    using std::chrono::seconds;
    const QList<TimedWords> words{TimedWords(seconds(0), seconds(2), "One two."),
                                  TimedWords(seconds(2), seconds(4), "Three four."),
                                  TimedWords(seconds(4), seconds(6), "Five six.")};
    // Text and timed words are written straight onto the shelf, so save has times to keep.
    awaitTask(transcripts.shelf().write(_a, "One two. Three four. Five six.", words));
    // Only the middle sentence differs, so only it loses its times.
    awaitTask(transcripts.save(_a, QStringLiteral("One two. Three for. Five six.")));
    const QList<TimedWords> expected{words[0], TimedWords::untimed("Three for."), words[2]};
    QCOMPARE(transcripts.shelf().readWords(_a), std::optional<QList<TimedWords>>(expected));
    // Without stored times an edit stores the text alone.
    awaitTask(transcripts.shelf().write(_b, "Plain words."));
    awaitTask(transcripts.save(_b, QStringLiteral("Plain words, edited.")));
    QCOMPARE(transcripts.shelf().read(_b), std::optional<QString>("Plain words, edited."));
    QVERIFY(!transcripts.shelf().readWords(_b));
  }

private:
  // Held through unique_ptr so init can replace it; the old folder is removed with its files when
  // it is released.
  std::unique_ptr<QTemporaryDir> _folder;
  QString _a, _b;
};

QTEST_GUILESS_MAIN(RecordingTranscriptsTest)
#include "recording_transcripts_test.moc"
