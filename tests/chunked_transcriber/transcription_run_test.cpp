// A recording of speech written down by the real engine, end to end: the queue, the chunked
// transcriber, ffmpeg and whisper.cpp with a tiny random-weight model. Its words are
// made up, so what is checked is the shape of the run, never the words.

#include "app/background_work.h"
#include "base/scratch_folder.h"
#include "base/state_error.h"
#include "chunked_transcriber/chunked_transcriber.h"
#include "chunked_transcriber/recording_transcripts.h"
#include "chunked_transcriber/transcript_journal.h"
#include "platform/asset_bundle.h"
#include "platform/preferences.h"
#include "transcriber/transcription_settings.h"
#include "transcriber/whisper_ggml_engine.h"
#include "transcriber/whisper_transcriber.h"
#include "support/await_task.h"
#include "support/whisper_fixtures.h"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace std::chrono;

namespace {
// The pieces and converted copies a run makes for itself in a folder.
QStringList scratchIn(const QString& folder) {
  return QDir(folder).entryList({"piece_*", "whisper_*"}, QDir::Files);
}

// Such files wherever they may be: the program's scratch folder or the shared temporary one.
QStringList scratchLeft() {
  return scratchIn(ScratchFolder::path()) + scratchIn(QStandardPaths::writableLocation(QStandardPaths::TempLocation));
}

// A folder with one recording of speech, the tiny model installed, and the real engine over it.
struct SpeechRun {
  explicit SpeechRun(const QString& fileName, WhisperDecoding decoding)
      : support(temp.path() + "/support"),
        folder(temp.path() + "/recordings"),
        recording(folder + "/" + fileName),
        preferences(temp.path() + "/preferences.json"),
        settings(preferences),
        assets(temp.path() + "/assets"),
        whisper([support = support, decoding] { return std::make_unique<WhisperGgmlEngine>(support, decoding); },
                settings, assets),
        chunked(30s, &whisper, support) {
    made = WhisperFixtures::tinyModel(support + "/ggml-base.bin") && QDir().mkpath(folder) &&
           WhisperFixtures::speech(recording, 40);
  }

  QTemporaryDir temp;
  QString support, folder, recording;
  Preferences preferences;
  TranscriptionSettings settings;
  AssetBundle assets;
  WhisperTranscriber whisper;
  ChunkedTranscriber chunked;
  bool made = false;
};
}  // namespace

class TranscriptionRunTest : public QObject {
  Q_OBJECT
private slots:
  void aRecordingOfSpeechIsWrittenDownInPiecesAndStored() {
    WhisperDecoding decoding;
    decoding.temperatureIncrement = 0;
    SpeechRun run("Interview \"one\" $(touch x) Zoë's talk.m4a", decoding);
    QVERIFY(run.made);
    const QString &recording = run.recording, &support = run.support, &folder = run.folder;
    ChunkedTranscriber& chunked = run.chunked;
    RecordingTranscripts transcripts([&chunked](QString path, bool fresh, PercentCallback onProgress) {
      return chunked.transcribeWithTimes(std::move(path), fresh, std::move(onProgress));
    });
    QList<qint64> progress;
    // The journal as the last piece left it: once the whole text is written it goes.
    std::optional<TranscriptJournal> journal;
    connect(&transcripts.progress(), &ChangeNotifier::changed, this, [&] {
      progress << transcripts.progress().value();
      if (progress.last() == 100) journal = TranscriptJournal::open(recording, support);
    });

    transcripts.queue({recording});
    QTRY_VERIFY_WITH_TIMEOUT(!transcripts.busy(), 240000);
    QVERIFY(!transcripts.failed(recording));
    QCOMPARE(progress, QList<qint64>({50, 100}));
    const std::optional<QString> text = transcripts.shelf().read(recording);
    QVERIFY(text);
    QCOMPARE(*text, WhisperTranscriber::tidy(*text));

    // Both pieces were in the journal, each one's words inside its own stretch; written down
    // in full, the recording keeps no journal.
    QVERIFY(journal);
    QVERIFY(!QFile::exists(journal->filePath()));
    QCOMPARE(journal->pieces().keys().size(), 2);
    QCOMPARE(journal->pieces().keys().first(), QStringLiteral("0-30000"));
    QVERIFY(journal->pieces().keys().last().startsWith("30000-"));
    const milliseconds secondLength(journal->pieces().keys().last().section('-', 1).toLongLong());
    QVERIFY(secondLength > 9s && secondLength < 11s);
    const milliseconds bounds[2][2] = {{0ms, 30000ms}, {30000ms, 30000ms + secondLength}};
    QList<TimedWords> journalled;
    for (int piece = 0; piece < 2; ++piece) {
      for (const TimedWords& words : *journal->pieces().find(journal->pieces().keys().at(piece))) {
        QVERIFY(!words.text().isEmpty());
        QVERIFY(words.start() >= bounds[piece][0] && words.start() <= words.end() && words.end() <= bounds[piece][1]);
        journalled.append(words);
      }
    }
    // The timed words stay beside the text after the journal goes: the pieces' words in order.
    const std::optional<QList<TimedWords>> kept = transcripts.shelf().readWords(recording);
    QVERIFY(kept);
    QCOMPARE(*kept, journalled);
    QVERIFY(TimedWords::agree(*kept, *text));

    // Nothing is left behind: no converted copy beside the recording, no piece file.
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{QFileInfo(recording).fileName()});
    QCOMPARE(scratchLeft(), QStringList());
  }

  // The program closing in the middle of a run: no ffmpeg run, recognition or file made for
  // the run outlives it, and what was written down so far stays in the journal. The run in
  // pieces goes on from a journal that holds the first piece, so it reaches the second at
  // once, however long recognition takes on this machine.
  void closingTheProgramCutsARunShortAndLeavesNothingBehind_data() {
    QTest::addColumn<bool>("inPieces");
    QTest::newRow("a recording in pieces, in its second piece") << true;
    QTest::newRow("a whole file, while its converted copy is read") << false;
  }
  void closingTheProgramCutsARunShortAndLeavesNothingBehind() {
    QFETCH(bool, inPieces);
    // whisper's own temperature fallback: a piece takes seconds, long enough to close during it.
    SpeechRun fixture("Lecture 'two'.m4a", WhisperDecoding());
    QVERIFY(fixture.made);
    const QString &recording = fixture.recording, &support = fixture.support, &folder = fixture.folder;
    WhisperTranscriber& whisper = fixture.whisper;
    ChunkedTranscriber& chunked = fixture.chunked;
    const QString scratch = ScratchFolder::path();

    std::optional<QCoro::Task<QString>> run;
    if (inPieces) {
      std::optional<TranscriptJournal> written = TranscriptJournal::open(recording, support);
      QVERIFY(written);
      written->put(0ms, 30000ms, {TimedWords(1s, 2s, "first")});
      run = chunked.transcribe(recording, false, nullptr);
      // The second piece is being cut or written down.
      QTRY_VERIFY_WITH_TIMEOUT(!QDir(scratch).entryList({"piece_*_30000.wav"}, QDir::Files).isEmpty(), 60000);
    } else {
      run = whisper.transcribe(recording, nullptr);
      // The converted copy is made in the scratch folder, never beside the recording, where
      // the list would show it as a recording.
      QTRY_VERIFY_WITH_TIMEOUT(!QDir(scratch).entryList({"whisper_*.wav"}, QDir::Files).isEmpty(), 60000);
      QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{QFileInfo(recording).fileName()});
    }
    closeBackgroundWork(whisper);

    QCOMPARE(scratchLeft(), QStringList());
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{QFileInfo(recording).fileName()});
    bool failed = false;
    try {
      awaitTask(std::move(*run));
    } catch (const StateError&) {
      failed = true;
    }
    QVERIFY(failed);
    if (inPieces) {
      const std::optional<TranscriptJournal> journal = TranscriptJournal::open(recording, support);
      QVERIFY(journal);
      QCOMPARE(journal->pieces().keys(), QStringList{"0-30000"});
    }
    QCOMPARE(scratchLeft(), QStringList());
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{QFileInfo(recording).fileName()});
  }
};

QTEST_GUILESS_MAIN(TranscriptionRunTest)
#include "transcription_run_test.moc"
