/*
 * Tests the recordings library and the helpers it uses: the words for a recording's time, size and
 * length, the folder listing and its error state, length measuring, transcription through a queue,
 * and keep, rename and delete. init() gives every test a fresh temporary directory with the
 * recordings folder path beneath it. awaitTask runs one coroutine to its end, and QTRY_ macros
 * spin the event loop until a condition holds. FakeMeasure and ScriptedTranscriber stand in for
 * the length probe and the transcriber, so a test decides when each answer arrives. The pair
 * noLength and nullptr turns off measuring and transcription for tests that do not need them.
 */
#include "app/recording_details.h"
#include "app/recordings_library.h"
#include "base/debug_log.h"
#include "base/detached.h"
#include "chunked_transcriber/recording_transcripts.h"
#include "support/await_task.h"
#include "support/media_fixtures.h"
#include "support/scripted_transcriber.h"
#include "transcriber/whisper_transcriber.h"

#include <QFile>
#include <QPromise>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <QtTest>

#include <qcoro/qcorofuture.h>

#include <cstdio>

using namespace std::chrono;
using MediaFixtures::bytes;

namespace {
// Sets a file's modification time so that a test controls the newest-first order. A failing
// QVERIFY here returns from this helper only, not from the calling test.
void touch(const QString& path, const QDateTime& when) {
  QFile file(path);
  QVERIFY(file.open(QIODevice::ReadWrite));
  QVERIFY(file.setFileTime(when, QFileDevice::FileModificationTime));
}

// Stands in for the length probe: answers from a table, notes the order of the questions,
// and can hold every answer back until the test lets them go.
struct FakeMeasure {
  // Keyed by file name, not full path, because function() strips the folder before looking up the
  // name.
  QHash<QString, double> seconds;
  // One entry per call, in call order. A name is added before the gate is awaited, so calls that
  // are still held back already count.
  QStringList asked;
  // While it is set, every call waits on this promise's future. finish() releases all the waiting
  // calls at once, and reset() makes later calls answer at once.
  std::optional<QPromise<void>> gate;

  RecordingLengths::Measure function() {
    // Captures this, so the FakeMeasure must outlive every library or RecordingLengths that holds
    // the returned function.
    return [this](QString path) -> QCoro::Task<std::optional<double>> {
      const QString name = QFileInfo(path).fileName();
      asked << name;
      if (gate) co_await gate->future();
      // A name missing from the table gives nullopt, which the library shows as a measured but
      // unknown length.
      co_return seconds.contains(name) ? std::optional<double>(seconds.value(name)) : std::nullopt;
    };
  }
};

// Every length is unknown and answers at once, so no real probe runs.
QCoro::Task<std::optional<double>> noLength(QString) { co_return std::nullopt; }

// Takes the file name from the first argument of each rowChanged emission, in emission order and
// with repeats kept.
QStringList rowsTold(const QSignalSpy& spy) {
  QStringList names;
  for (const QList<QVariant>& call : spy) names << QFileInfo(call.at(0).toString()).fileName();
  return names;
}
}  // namespace

class RecordingsLibraryTest : public QObject {
  Q_OBJECT
private slots:
  // Runs before each test. Emplacing destroys the previous QTemporaryDir, which removes its
  // contents by default, so no test sees another test's files.
  void init() {
    _temp.emplace();
    _folder = _temp->path() + "/recordings";
  }

  // The expected words truncate seconds (59.9 s gives 59 sec) and drop a zero part (60.4 s gives 1
  // min). Once hours show, seconds go: 3,725 s is 1 h 2 min 5 s but reads "1 hr 2 min". There is
  // no larger unit than hours.
  void lengthWords_data() {
    QTest::addColumn<qint64>("ms");
    QTest::addColumn<QString>("words");
    QTest::addRow("under a second") << qint64(400) << "0 sec";
    QTest::addRow("59.9 s") << qint64(59900) << "59 sec";
    QTest::addRow("60.4 s") << qint64(60400) << "1 min";
    QTest::addRow("65 s") << qint64(65000) << "1 min 5 sec";
    QTest::addRow("3,725 s") << qint64(3725000) << "1 hr 2 min";
    QTest::addRow("3,600.5 s") << qint64(3600500) << "1 hr";
    QTest::addRow("26 hours") << qint64(26 * 3600000LL + 59000) << "26 hr";
  }
  void lengthWords() {
    QFETCH(qint64, ms);
    QFETCH(QString, words);
    QCOMPARE(RecordingDetails::lengthWords(milliseconds(ms)), words);
  }

  // Kilobytes round to nearest, with a half rounding up: 500 / 1024 is about 0.49, giving 0, and
  // 512 / 1024 = 0.5, giving 1. 360448 is 352 × 1024. One byte under 1,048,576 still reads in KB.
  // From there sizes read as MB with one decimal, and there is no GB, so 3 GiB reads "3072.0 MB".
  void sizeWords_data() {
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("words");
    QTest::addRow("empty") << qint64(0) << "0 KB";
    QTest::addRow("500 bytes") << qint64(500) << "0 KB";
    QTest::addRow("512 bytes rounds up") << qint64(512) << "1 KB";
    QTest::addRow("352 KB") << qint64(360448) << "352 KB";
    QTest::addRow("just under a megabyte") << qint64(1048575) << "1024 KB";
    QTest::addRow("one megabyte") << qint64(1048576) << "1.0 MB";
    QTest::addRow("gigabytes") << qint64(3LL * 1024 * 1024 * 1024) << "3072.0 MB";
  }
  void sizeWords() {
    QFETCH(qint64, bytes);
    QFETCH(QString, words);
    QCOMPARE(RecordingDetails::sizeWords(bytes), words);
  }

  // The expected words put a period after an abbreviated month but not after "May", use a 12-hour
  // clock where hour 0 is 12 am and hour 12 is 12 pm, pad minutes to two digits and leave the hour
  // unpadded.
  void whenWords_data() {
    QTest::addColumn<QDateTime>("time");
    QTest::addColumn<QString>("words");
    QTest::addRow("afternoon") << QDateTime(QDate(2024, 3, 5), QTime(14, 7)) << "Tue, Mar. 5, 2024 · 2:07 pm";
    QTest::addRow("after midnight") << QDateTime(QDate(2024, 5, 12), QTime(0, 5)) << "Sun, May 12, 2024 · 12:05 am";
    QTest::addRow("after noon") << QDateTime(QDate(2023, 12, 25), QTime(12, 30)) << "Mon, Dec. 25, 2023 · 12:30 pm";
    QTest::addRow("morning") << QDateTime(QDate(2026, 1, 1), QTime(9, 0)) << "Thu, Jan. 1, 2026 · 9:00 am";
    // The time of a file that was gone before it could be looked at.
    QTest::addRow("unknown") << QDateTime() << "";
  }
  void whenWords() {
    QFETCH(QDateTime, time);
    QFETCH(QString, words);
    QCOMPARE(RecordingDetails::whenWords(time), words);
  }

  // The parts are joined by " · ", and a missing length or an invalid time drops just its own
  // part. The 30 seconds in the time never show. two() pads to two digits but does not cut longer
  // numbers.
  void detailsLine() {
    const QDateTime when(QDate(2024, 3, 5), QTime(14, 7, 30));
    QCOMPARE(RecordingDetails::detailsOf(when, 360448, milliseconds(65000)),
             QStringLiteral("Tue, Mar. 5, 2024 · 2:07 pm · 1 min 5 sec · 352 KB"));
    QCOMPARE(RecordingDetails::detailsOf(when, 360448, std::nullopt), QStringLiteral("Tue, Mar. 5, 2024 · 2:07 pm · 352 KB"));
    QCOMPARE(RecordingDetails::detailsOf(QDateTime(), 500, std::nullopt), QStringLiteral("0 KB"));
    QCOMPARE(RecordingDetails::two(7), QStringLiteral("07"));
    QCOMPARE(RecordingDetails::two(123), QStringLiteral("123"));
  }

  void readListsPlainFilesNewestFirstWithTheirDetails() {
    const QDateTime base(QDate(2024, 3, 5), QTime(10, 0));
    // The names include a dotfile, shell metacharacters, non-ASCII, an emoji and no extension.
    // Each file is 2 KB larger and one minute newer than the one before it.
    const QStringList names{"old.m4a", ".hidden", "new $(touch x) 'q' ü 🎤.wav", "no extension"};
    for (int i = 0; i < names.size(); ++i) {
      QVERIFY(bytes(_folder + "/" + names[i], QByteArray(2048 * (i + 1), 'x')));
      touch(_folder + "/" + names[i], base.addSecs(i * 60));
    }
    // A ".part" file, a ".transcripts" folder and a folder with an audio-like name must all stay
    // out of the list. The ".part" file is the newest by time, so it is left out by what it is and
    // not by its age.
    QVERIFY(bytes(_folder + "/half.m4a.part", "x"));
    QVERIFY(QDir().mkpath(_folder + "/.transcripts"));
    QVERIFY(QDir().mkpath(_folder + "/sub folder.m4a"));

    // The options are the folder, the length function and the transcripts queue, where nullptr
    // means no transcription.
    RecordingsLibrary library({_folder, noLength, nullptr});
    // A library reports loading until its first read ends.
    QVERIFY(library.loading());
    QSignalSpy told(&library, &RecordingsLibrary::listChanged);
    awaitTask(library.read());
    QVERIFY(!library.loading());
    QVERIFY(!library.error());
    // One read announces the whole list once.
    QCOMPARE(told.count(), 1);
    QStringList shown;
    for (const QString& path : library.files()) shown << QFileInfo(path).fileName();
    // Newest first, and the dotfile is listed.
    QCOMPARE(shown, QStringList({"no extension", "new $(touch x) 'q' ü 🎤.wav", ".hidden", "old.m4a"}));

    // The details come from the listing: a file removed since still shows them.
    const QString old = _folder + "/old.m4a";
    QVERIFY(QFile::remove(old));
    // The 2,048 bytes read as 2 KB, and the length part is absent because noLength answers
    // unknown.
    QCOMPARE(library.detailsOf(old), QStringLiteral("Tue, Mar. 5, 2024 · 10:00 am · 2 KB"));
    QCOMPARE(RecordingsLibrary::nameOf(library.files().first()), QStringLiteral("no extension"));
  }

  // A name in another encoding (Latin-1 "café" on a UTF-8 system) cannot be named by the
  // program: it is left out with a log line, and every other recording shows.
  void aNameThatIsNotTextHidesNothingElse() {
    QVERIFY(QDir().mkpath(_folder));
    QVERIFY(bytes(_folder + "/Talk.m4a", "talk"));
    // The folder is encoded with the local 8-bit encoding and a raw byte is appended, so the name
    // is not valid text. std::fopen creates it because a QString cannot hold that name.
    const QByteArray latin1 = QFile::encodeName(_folder) + "/caf\xe9.m4a";
    QFile odd;
    // AutoCloseHandle makes close() also close the FILE* from fopen.
    QVERIFY(odd.open(std::fopen(latin1.constData(), "w"), QIODevice::WriteOnly, QFileDevice::AutoCloseHandle));
    odd.close();
    QStringList lines;
    setDebugLogSink([&lines](const QString& line) { lines << line; });
    RecordingsLibrary library({_folder, noLength, nullptr});
    awaitTask(library.read());
    // The sink lambda holds a reference to the local list, so it is cleared before that list goes
    // out of scope.
    setDebugLogSink(nullptr);
    QVERIFY2(!library.error(), qPrintable(library.error().value_or(QString())));
    QCOMPARE(library.files(), QStringList{_folder + "/Talk.m4a"});
    // Exactly one log line, for the one file left out.
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines.first().startsWith("recordings: left out caf"), qPrintable(lines.first()));
  }

  void failedReadShowsTheErrorUntilAReadWorks() {
    // A plain file where the folder belongs makes the listing fail.
    QVERIFY(bytes(_folder, "a file in the folder's place"));
    QStringList lines;
    setDebugLogSink([&lines](const QString& line) { lines << line; });
    RecordingsLibrary library({_folder, noLength, nullptr});
    awaitTask(library.read());
    setDebugLogSink(nullptr);
    QVERIFY(!library.loading());
    QVERIFY(library.error());
    QVERIFY(library.error()->startsWith("Your recordings could not be read: "));
    QVERIFY(library.error()->contains(_folder));
    QCOMPARE(lines.size(), 1);
    QVERIFY(lines.first().startsWith("recordings not read: "));

    // Once the file is gone, the next read clears the error and creates the folder itself, as the
    // isDir check shows.
    QVERIFY(QFile::remove(_folder));
    awaitTask(library.read());
    QVERIFY(!library.error());
    QVERIFY(library.files().isEmpty());
    QVERIFY(QFileInfo(_folder).isDir());
  }

  void lengthsAreMeasuredOncePerPathAndNewFilesWaitForTheNextPass() {
    QVERIFY(bytes(_folder + "/a.m4a", "a"));
    QVERIFY(bytes(_folder + "/unknown.m4a", "u"));
    FakeMeasure measure;
    // 65.4996 s is 65,499.6 ms, and the check expects 65500, so seconds become milliseconds by
    // rounding to nearest.
    measure.seconds.insert("a.m4a", 65.4996);
    measure.gate.emplace();
    // Started but not finished, so every measure call stays suspended at the gate.
    measure.gate->start();
    RecordingsLibrary library({_folder, measure.function(), nullptr});
    QSignalSpy rows(&library, &RecordingsLibrary::rowChanged);
    awaitTask(library.read());
    QVERIFY(library.measuring());

    // A file that arrives while a pass runs is listed but not measured by that pass.
    QVERIFY(bytes(_folder + "/late.m4a", "l"));
    // A read while the pass is blocked lists late.m4a but does not add it to that pass.
    awaitTask(library.read());
    QCOMPARE(library.files().size(), 3);
    measure.gate->finish();
    QTRY_VERIFY(!library.measuring());
    // lengthOf is two optionals deep: the outer one is empty when the path has not been measured
    // yet, and the inner one is empty when it was measured but the length is unknown.
    QCOMPARE(library.lengthOf(_folder + "/a.m4a").value_or(std::nullopt), milliseconds(65500));
    QVERIFY(library.lengthOf(_folder + "/unknown.m4a").has_value());    // measured ...
    QVERIFY(!library.lengthOf(_folder + "/unknown.m4a")->has_value());  // ... and unknown
    QVERIFY(!library.lengthOf(_folder + "/late.m4a"));
    QCOMPARE(measure.asked.size(), 2);
    // Two files were measured, so two rowChanged emissions.
    QCOMPARE(rows.count(), 2);  // each length redraws its own row

    // Without the gate the next pass answers at once, and only late.m4a is still unmeasured.
    measure.gate.reset();
    awaitTask(library.read());
    QTRY_VERIFY(!library.measuring());
    QVERIFY(library.lengthOf(_folder + "/late.m4a"));
    QCOMPARE(measure.asked.size(), 3);  // nothing asked twice
  }

  void rowsOnScreenAreMeasuredFirst() {
    QStringList files;
    for (int i = 0; i < 6; ++i) files << QStringLiteral("/r/%1.m4a").arg(i);
    FakeMeasure measure;
    measure.gate.emplace();
    measure.gate->start();
    // The second argument limits the measure calls that run at once; the expected asked list below
    // shows two.
    RecordingLengths lengths(measure.function(), 2);
    // The third path is in no list passed to measure, so preferring it asks for nothing.
    lengths.prefer({"/r/4.m4a", "/r/5.m4a", "/r/elsewhere.m4a"});
    // Runs without being awaited. Both first calls stop at the gate, so the check below sees only
    // the two preferred paths.
    startDetached(lengths.measure(files), "lengths");
    QCOMPARE(measure.asked, QStringList({"4.m4a", "5.m4a"}));  // two at once, the ones on screen
    measure.gate->finish();
    QTRY_VERIFY(!lengths.measuring());
    // After the preferred paths, the rest follow in list order.
    QCOMPARE(measure.asked, QStringList({"4.m4a", "5.m4a", "0.m4a", "1.m4a", "2.m4a", "3.m4a"}));
  }

  void theProbeMeasuresRealFilesAndGivesUpOnOthers() {
    const QString tone = _folder + "/tone 'ü' $(x).m4a";
    // A real audio file of 2.2 s. The probe may be off by up to 0.1 s.
    QVERIFY(MediaFixtures::tone(tone, 2.2));
    // Contents the probe cannot measure. A missing file must fail the same way.
    QVERIFY(bytes(_folder + "/damaged.m4a", QByteArray("\0\0\0\x18" "ftypM4A ", 12) + QByteArray(4000, '\x7f')));
    const std::optional<double> seconds = awaitTask(RecordingLengths::probeSeconds(tone));
    QVERIFY(seconds);
    QVERIFY2(std::abs(*seconds - 2.2) < 0.1, qPrintable(QString::number(*seconds)));
    QVERIFY(!awaitTask(RecordingLengths::probeSeconds(_folder + "/damaged.m4a")));
    QVERIFY(!awaitTask(RecordingLengths::probeSeconds(_folder + "/gone.m4a")));

    // An empty measure function makes the library use the real probe, since the tone gets a length
    // below.
    RecordingsLibrary library({_folder, {}, nullptr});
    awaitTask(library.read());
    QTRY_VERIFY(!library.measuring());
    QVERIFY(library.lengthOf(tone).value_or(std::nullopt));
    // value() requires the file to be measured, and the inner optional is empty because its length
    // is unknown.
    QVERIFY(!library.lengthOf(_folder + "/damaged.m4a").value());  // unknown, for good
  }

  void wordsAreReadOffTheWindowThreadAndFollowTheQueueRowByRow() {
    const QString a = _folder + "/a.m4a", b = _folder + "/b.m4a", c = _folder + "/c.m4a";
    for (const QString& path : {a, b, c}) QVERIFY(bytes(path, "x"));
    // Words stored before the read, so the listing picks them up for b.
    awaitTask(FileTranscriptShelf::instance.write(b, QStringLiteral("stored words")));
    ScriptedTranscriber scripted;
    RecordingTranscripts transcripts(scripted.function());
    RecordingsLibrary library({_folder, noLength, &transcripts});
    awaitTask(library.read());
    QCOMPARE(library.wordsFor(b).text, std::optional<QString>("stored words"));  // read with the list
    QCOMPARE(library.wordsFor(a).shows(), RecordingWords::Shows::missing);

    QSignalSpy rows(&library, &RecordingsLibrary::rowChanged);
    library.transcribe(a);
    library.transcribe(c);
    // a runs first, and c waits behind it.
    QTRY_VERIFY(library.wordsFor(a).running);
    QVERIFY(library.wordsFor(c).queued && !library.wordsFor(c).running);
    // Drops the emissions from starting the queue, so only the progress tick is counted.
    rows.clear();

    // A progress tick concerns the running recording alone.
    scripted.last().progress(42);
    QCOMPARE(rowsTold(rows), QStringList{"a.m4a"});
    QCOMPARE(library.wordsFor(a).writingLine(), QStringLiteral("The transcriber is writing it down… 42%"));
    rows.clear();

    // Completing a's answer stores its words and starts c. b's row is never redrawn.
    scripted.last().answer.complete(QStringLiteral("new words"));
    QTRY_COMPARE(library.wordsFor(a).text, std::optional<QString>("new words"));
    QTRY_VERIFY(library.wordsFor(c).running);
    QVERIFY(!rowsTold(rows).contains("b.m4a"));

    // Words the user edited replace the ones kept.
    awaitTask(library.saveWords(b, QStringLiteral("edited words")));
    QTRY_COMPARE(library.wordsFor(b).text, std::optional<QString>("edited words"));
    // A nullopt answer is a failure.
    scripted.last().answer.complete(std::nullopt);
    QTRY_VERIFY(library.wordsFor(c).failed);
    QCOMPARE(library.wordsFor(c).failureLine(), QStringLiteral("The transcriber could not write this one down."));
    // The test ends only when the queue is idle.
    QTRY_VERIFY(!transcripts.busy());
  }

  // A recording that failed for want of the speech model says where to get it ready.
  void aFailureForWantOfTheModelPointsToSettings() {
    const QString a = _folder + "/a.m4a";
    QVERIFY(bytes(a, "x"));
    // Every call throws the no-model error. The unreachable co_return makes the lambda a
    // coroutine.
    RecordingTranscripts transcripts([](QString, bool, PercentCallback) -> QCoro::Task<Transcript> {
      throw StateError(WhisperTranscriber::kNoModelText);
      co_return Transcript();
    });
    RecordingsLibrary library({_folder, noLength, &transcripts});
    awaitTask(library.read());
    library.transcribe(a);
    QTRY_VERIFY(library.wordsFor(a).failed);
    QVERIFY(library.wordsFor(a).failureLine().contains(QStringLiteral("Get it ready under Transcriber in Settings.")));
    QTRY_VERIFY(!transcripts.busy());
  }

  void keepRenameAndDeleteReadTheFolderAgain() {
    ScriptedTranscriber scripted;
    RecordingTranscripts transcripts(scripted.function());
    RecordingsLibrary library({_folder, noLength, &transcripts});
    QStringList stopped;
    // Stands in for the now-playing service: notes what it was asked to stop.
    library.setStopPlaying([&stopped](QString path) -> QCoro::Task<void> {
      stopped << QFileInfo(path).fileName();
      co_return;
    });
    awaitTask(library.read());
    const QString staging = _temp->path() + "/staging/audio_1.m4a";
    QVERIFY(bytes(staging, "take"));
    // The staging file goes in under the given name. A second take under the same name gets " 2".
    QCOMPARE(awaitTask(library.keep(staging, "Talk")), QStringLiteral("Talk"));
    // Writes the staging file again for the second take.
    QVERIFY(bytes(staging, "another take"));
    QCOMPARE(awaitTask(library.keep(staging, "Talk")), QStringLiteral("Talk 2"));
    QCOMPARE(library.files().size(), 2);

    const QString talk = _folder + "/Talk.m4a";
    // The stored words must follow the file through the rename.
    awaitTask(FileTranscriptShelf::instance.write(talk, QStringLiteral("talk words")));
    const RenameOutcome renamed = awaitTask(library.renameFile(talk, "Lecture"));
    QCOMPARE(renamed.renamedTo.value_or(QString()), _folder + "/Lecture.m4a");
    QVERIFY(library.files().contains(_folder + "/Lecture.m4a"));
    QTRY_COMPARE(library.wordsFor(_folder + "/Lecture.m4a").text, std::optional<QString>("talk words"));
    const RenameOutcome taken = awaitTask(library.renameFile(_folder + "/Talk 2.m4a", "Lecture"));
    QCOMPARE(taken.refusal, QStringLiteral("There is already a recording called Lecture."));

    // Talk 2 starts, and Lecture waits behind it.
    transcripts.queue({_folder + "/Talk 2.m4a", _folder + "/Lecture.m4a"});
    QTRY_VERIFY(transcripts.busy());
    // Deleting takes the waiting path out of the queue, removes its stored words and asks the stop
    // hook first, as the stopped list shows.
    awaitTask(library.remove(_folder + "/Lecture.m4a"));
    QVERIFY(!transcripts.queued(_folder + "/Lecture.m4a"));  // out of the queue at once
    QVERIFY(!QFile::exists(FileTranscriptShelf::fileOf(_folder + "/Lecture.m4a")));
    QCOMPARE(library.files(), QStringList{_folder + "/Talk 2.m4a"});
    QCOMPARE(stopped, QStringList({"Talk.m4a", "Lecture.m4a"}));
    // Only Talk 2 ever reaches the transcriber.
    QTRY_COMPARE(scripted.calls().size(), 1);
    // Failing the running call lets the queue go idle.
    scripted.last().answer.complete(std::nullopt);
    QTRY_VERIFY(!transcripts.busy());
  }

  void twoRenamesToOneNameKeepBothRecordings() {
    QVERIFY(bytes(_folder + "/a.m4a", "first"));
    QVERIFY(bytes(_folder + "/b.m4a", "second"));
    RecordingsLibrary library({_folder, noLength, nullptr});
    QPromise<void> stopping;
    stopping.start();
    // Stands in for playback that takes a while to stop, so both renames wait there.
    library.setStopPlaying([future = stopping.future()](QString) -> QCoro::Task<void> { co_await future; });
    awaitTask(library.read());
    std::optional<RenameOutcome> first, second;
    auto rename = [&library](QString file, std::optional<RenameOutcome>& outcome) -> QCoro::Task<> {
      outcome = co_await library.renameFile(file, "Same");
    };
    // QCoro tasks start at once and run to their first suspension, so both renames are already
    // waiting in the stop hook before finish().
    QCoro::Task<> one = rename(_folder + "/a.m4a", first);
    QCoro::Task<> two = rename(_folder + "/b.m4a", second);
    stopping.finish();
    QTRY_VERIFY(first && second);
    // Exactly one rename succeeds, and the other is refused.
    QCOMPARE(int(bool(first->renamedTo)) + int(bool(second->renamedTo)), 1);
    QCOMPARE((first->renamedTo ? second : first)->refusal, QStringLiteral("There is already a recording called Same."));
    QStringList contents;
    for (const QString& name : QDir(_folder).entryList(QDir::Files)) {
      QFile file(_folder + "/" + name);
      QVERIFY(file.open(QIODevice::ReadOnly));
      contents << QString::fromUtf8(file.readAll());
    }
    contents.sort();
    // Both contents survive, so neither rename overwrote the other file.
    QCOMPARE(contents, QStringList({"first", "second"}));
  }

private:
  // Optional so that init() can replace it before each test.
  std::optional<QTemporaryDir> _temp;
  QString _folder;
};

// GUILESS: these tests use no widgets, so a core application is enough.
QTEST_GUILESS_MAIN(RecordingsLibraryTest)
#include "recordings_library_test.moc"
