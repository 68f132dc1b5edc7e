// A recording of speech written down by the real engine, end to end: the queue, the chunked
// transcriber, ffmpeg and whisper.cpp with a tiny random-weight model. Its words are
// made up, so what is checked is the shape of the run, never the words.

#include "chunked_transcriber/chunked_transcriber.h"
#include "chunked_transcriber/recording_transcripts.h"
#include "chunked_transcriber/transcript_journal.h"
#include "platform/asset_bundle.h"
#include "platform/preferences.h"
#include "transcriber/transcription_settings.h"
#include "transcriber/whisper_ggml_engine.h"
#include "transcriber/whisper_transcriber.h"
#include "support/whisper_fixtures.h"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace std::chrono;

class TranscriptionRunTest : public QObject {
  Q_OBJECT
private slots:
  void aRecordingOfSpeechIsWrittenDownInPiecesAndStored() {
    QTemporaryDir temp;
    const QString support = temp.path() + "/support";
    QVERIFY(WhisperFixtures::tinyModel(support + "/ggml-base.bin"));
    const QString folder = temp.path() + "/recordings";
    QVERIFY(QDir().mkpath(folder));
    const QString recording = folder + "/Interview \"one\" $(touch x) Zoë's talk.m4a";
    QVERIFY(WhisperFixtures::speech(recording, 40));

    Preferences preferences(temp.path() + "/preferences.json");
    TranscriptionSettings settings(preferences);
    AssetBundle assets(temp.path() + "/assets");
    WhisperDecoding decoding;
    decoding.temperatureIncrement = 0;
    WhisperTranscriber whisper([support, decoding] { return std::make_unique<_WhisperGgmlEngine>(support, decoding); },
                               settings, assets);
    ChunkedTranscriber chunked(30s, &whisper, support);
    RecordingTranscripts transcripts([&chunked](QString path, bool fresh, PercentCallback onProgress) {
      return chunked.transcribe(std::move(path), fresh, std::move(onProgress));
    });
    QList<qint64> progress;
    connect(&transcripts.progress(), &ChangeNotifier::changed, this,
            [&] { progress << transcripts.progress().value(); });

    transcripts.queue({recording});
    QTRY_VERIFY_WITH_TIMEOUT(!transcripts.busy(), 240000);
    QVERIFY(!transcripts.failed(recording));
    QCOMPARE(progress, QList<qint64>({50, 100}));
    const std::optional<QString> text = transcripts.shelf().read(recording);
    QVERIFY(text);
    QCOMPARE(*text, WhisperTranscriber::tidy(*text));

    // Both pieces are in the journal, each one's words inside its own stretch.
    const std::optional<TranscriptJournal> journal = TranscriptJournal::open(recording, support);
    QVERIFY(journal);
    QCOMPARE(journal->pieces().keys().size(), 2);
    QCOMPARE(journal->pieces().keys().first(), QStringLiteral("0-30000"));
    QVERIFY(journal->pieces().keys().last().startsWith("30000-"));
    const milliseconds secondLength(journal->pieces().keys().last().section('-', 1).toLongLong());
    QVERIFY(secondLength > 9s && secondLength < 11s);
    const milliseconds bounds[2][2] = {{0ms, 30000ms}, {30000ms, 30000ms + secondLength}};
    for (int piece = 0; piece < 2; ++piece) {
      for (const TimedWords& words : *journal->pieces().find(journal->pieces().keys().at(piece))) {
        QVERIFY(!words.text().isEmpty());
        QVERIFY(words.start() >= bounds[piece][0] && words.start() <= words.end() && words.end() <= bounds[piece][1]);
      }
    }

    // Nothing is left behind: no converted copy beside the recording, no piece file.
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{QFileInfo(recording).fileName()});
    const QString temporary = QStandardPaths::writableLocation(QStandardPaths::TempLocation);
    QCOMPARE(QDir(temporary).entryList({"piece_*"}, QDir::Files), QStringList());
  }
};

QTEST_GUILESS_MAIN(TranscriptionRunTest)
#include "transcription_run_test.moc"
