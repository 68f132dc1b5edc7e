// A recording with a transcript edited in the real editor and kept with "Done": the edited
// recording's transcript follows the edits. The words that stayed are carried to their new
// times; the pasted stretch is written down by the real engine (ffmpeg and whisper.cpp with a
// tiny random-weight model, whose words are made up, so only where they lie is checked).

#include "app/page_editing.h"
#include "app/recordings_library.h"
#include "audio_editor/sound_waveform.h"
#include "chunked_transcriber/chunked_transcriber.h"
#include "chunked_transcriber/recording_transcripts.h"
#include "ffmpeg/media_conversion.h"
#include "media/editor_files.h"
#include "media/media_drafts.h"
#include "media/now_playing.h"
#include "media/one_playing.h"
#include "platform/asset_bundle.h"
#include "platform/audio/audio_engine.h"
#include "platform/ffmpeg_runner.h"
#include "platform/preferences.h"
#include "transcriber/transcription_settings.h"
#include "transcriber/whisper_ggml_engine.h"
#include "transcriber/whisper_transcriber.h"
#include "ui/dialogs/kelvo_bar_confirm.h"
#include "ui/navigator/navigator.h"
#include "support/await_task.h"
#include "support/whisper_fixtures.h"

#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace std::chrono;

namespace {
QCoro::Task<std::optional<double>> noLength(QString) { co_return std::nullopt; }

TimedWords words(qint64 startMs, qint64 endMs, const char* text) {
  return TimedWords(milliseconds(startMs), milliseconds(endMs), text);
}
}  // namespace

class TranscriptFollowsEditsTest : public QObject {
  Q_OBJECT
 private slots:
  void aCutAndAPasteCarryTheWordsAndWriteDownThePaste() {
    QTemporaryDir temp;
    const QString support = temp.filePath("support"), folder = temp.filePath("recordings");
    const QString talk = folder + "/Talk.m4a";
    QVERIFY(WhisperFixtures::tinyModel(support + "/ggml-base.bin") && QDir().mkpath(folder) &&
            WhisperFixtures::speech(talk, 12));
    Preferences preferences(temp.filePath("preferences.json"));
    TranscriptionSettings settings(preferences);
    AssetBundle assets(temp.filePath("assets"));
    WhisperDecoding decoding;
    decoding.temperatureIncrement = 0;
    WhisperTranscriber whisper([support, decoding] { return std::make_unique<WhisperGgmlEngine>(support, decoding); },
                               settings, assets);
    ChunkedTranscriber chunked(30s, &whisper, support);
    RecordingTranscripts transcripts(
        [&chunked](QString path, bool fresh, PercentCallback onProgress) {
          return chunked.transcribeWithTimes(std::move(path), fresh, std::move(onProgress));
        },
        [&chunked](QString path, QList<PieceTime> stretches, PercentCallback onProgress) {
          return chunked.transcribeStretches(std::move(path), std::move(stretches), std::move(onProgress));
        });
    AudioEngine engine{AudioEngine::Output::clockOnly};
    OnePlaying registry;
    NowPlaying playing{&engine, &registry};
    FfmpegRunner runner;
    MediaConversion conversion(runner, temp.filePath("scratch"));
    MediaDrafts drafts(support + "/drafts");
    EditorFiles files(drafts, support);
    RecordingsLibrary library(RecordingsLibrary::Parts{folder, noLength, &transcripts, &playing, &files, {}});
    awaitTask(library.read());

    // The recording was written down before: four words two seconds long, a second apart.
    const QList<TimedWords> before{words(0, 2000, "one"), words(3000, 5000, "two"), words(6000, 8000, "three"),
                                   words(9000, 11000, "four")};
    awaitTask(transcripts.shelf().write(talk, "one two three four", before));

    Navigator navigator;
    navigator.resize(800, 900);
    QWidget* screen = nullptr;
    navigator.push(new PageRoute([&screen] { return screen = new QWidget; }, {"/", {}}));
    navigator.show();
    navigator.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&navigator));
    const AudioEditModel::Parts parts{&engine, &conversion, &runner, &drafts, &files};
    const OpenAudioEditor openEditor = [parts](QWidget* at, QString file, AudioEditPage::OnNewSound onNewSound,
                                               QString name, AudioEditPage::OnRename onRename) {
      return editAudioRecording(at, std::move(file), std::move(onNewSound), std::move(name), std::move(onRename),
                                parts);
    };
    QCoro::Task<> visit = editRecordingInLibrary(screen, library, talk, openEditor);
    AudioEditPage* page = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((page = navigator.findChild<AudioEditPage*>()) && page->model().sound(), 20000);
    AudioEditModel& model = page->model();
    // AAC's padding makes the decoded recording a little longer.
    const qint64 length = model.lengthMs();
    QVERIFY2(length >= 12000 && length < 12100, qPrintable(QString::number(length)));

    // "two" (3 to 5 s) is cut out with the half seconds around it, then put back where it was.
    model.setSelection(SoundRange{2500, 5500});
    page->waveform()->setFocus();
    QTest::keyClick(page->waveform(), Qt::Key_X, Qt::ControlModifier);
    QTRY_COMPARE_WITH_TIMEOUT(model.lengthMs(), length - 3000, 20000);
    QTRY_VERIFY(!model.busy());
    QCOMPARE(model.preview().playMs(), 2500);
    QTest::keyClick(page->waveform(), Qt::Key_V, Qt::ControlModifier);
    QTRY_COMPARE_WITH_TIMEOUT(model.history().size(), 3, 20000);
    QTRY_VERIFY(!model.busy());
    QCOMPARE(model.message(), std::nullopt);

    QList<qint64> progress;
    QStringList written;
    connect(&transcripts.progress(), &ChangeNotifier::changed, this,
            [&] { progress << transcripts.progress().value(); });
    connect(&transcripts.current(), &ChangeNotifier::changed, this, [&] {
      if (transcripts.current().value()) written << *transcripts.current().value();
    });
    page->doneButton()->button()->click();
    awaitTask(std::move(visit));
    const QString edited = folder + "/Talk (edited).m4a";
    QVERIFY(QFile::exists(edited));
    QTRY_VERIFY_WITH_TIMEOUT(!transcripts.busy(), 240000);
    QVERIFY(!transcripts.failed(edited));
    // Only the pasted stretch went to the recogniser: one piece, shown as any transcription.
    QCOMPARE(written, QStringList{edited});
    QCOMPARE(progress, QList<qint64>{100});

    const std::optional<QString> text = transcripts.shelf().read(edited);
    const std::optional<QList<TimedWords>> after = transcripts.shelf().readWords(edited);
    QVERIFY(text && after);
    QVERIFY(TimedWords::agree(*after, *text));
    QStringList carried;
    for (const TimedWords& each : *after) {
      if (QStringList{"one", "three", "four"}.contains(each.text())) {
        carried << QString("%1 %2-%3").arg(each.text()).arg(duration_cast<milliseconds>(each.start()).count())
                       .arg(duration_cast<milliseconds>(each.end()).count());
      } else {
        // What the recogniser heard lies in the pasted stretch.
        QVERIFY2(each.start() >= 2500ms && each.end() <= 5500ms, qPrintable(each.text()));
      }
    }
    QCOMPARE(carried, (QStringList{"one 0-2000", "three 6000-8000", "four 9000-11000"}));
    // The recording edited keeps its own transcript.
    QCOMPARE(transcripts.shelf().readWords(talk), std::optional(before));
  }
};

QTEST_MAIN(TranscriptFollowsEditsTest)
#include "transcript_follows_edits_test.moc"
