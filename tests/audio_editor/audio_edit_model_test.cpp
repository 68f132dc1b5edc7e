/*
 * Tests the editor's model with real FFmpeg runs and an engine that plays against a ManualClock
 * the tests move by hand. Each test opens a model on a path, and its open() is awaited so that the
 * first history file, or an error message, exists before any check. Tests that change the sound
 * make their own tone recording, so their drafts and work folders stay apart. The cases are the
 * undo history cap, redo being dropped after a new step, drafts resumed on a later visit, failed
 * or cancelled steps, a damaged file and preview timing. Playback tests call settle() before
 * moving the clock.
 */
#include "audio_editor/audio_edit_model.h"
#include "audio_editor/sound_steps.h"
#include "base/debug_log.h"
#include "ffmpeg/media_conversion.h"
#include "ffmpeg/test_sounds.h"
#include "media/editor_files.h"
#include "media/media_drafts.h"
#include "platform/audio/audio_engine.h"
#include "platform/ffmpeg_runner.h"
#include "support/await_task.h"
#include "support/manual_clock.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <memory>

// These let SoundStep and an optional SoundTimeMap be held in a QVariant, which QTest data columns
// need; the draft test has the time map as one of its columns.
Q_DECLARE_METATYPE(SoundStep)
Q_DECLARE_METATYPE(std::optional<SoundTimeMap>)

// The editor's model with the real ffmpeg and the real engine, which plays against a clock the
// tests move (no sound server): every step is a real FFmpeg run on a short generated sound.
class AudioEditModelTest : public QObject {
  Q_OBJECT
 private:
  QTemporaryDir _folder;
  QString _recording;  // 1 s of tone, mono
  // Shared with the engine, which reads time from it; advance() takes seconds, so advance(0.1) is
  // 100 ms of play.
  std::shared_ptr<ManualClock> _clock = std::make_shared<ManualClock>();
  // This must be declared after _clock: members are built in declaration order, so the clock
  // exists when the engine is built with it.
  AudioEngine _engine{_clock};
  FfmpegRunner _runner;
  // These are built in initTestCase, once _folder gives them paths; EditorFiles holds onto
  // *_drafts, so the drafts object must be built before it.
  std::unique_ptr<MediaConversion> _conversion;
  std::unique_ptr<MediaDrafts> _drafts;
  std::unique_ptr<EditorFiles> _files;
  // Numbers the recordings made by recording(). Because it is incremented before use, the first
  // file is "Talk 1.wav", and that one becomes _recording.
  int _made = 0;

  // The engine's thread has taken every call made before this one, so the clock moved next
  // counts for the voices they started.
  void settle() {
    // A full load, play, stop and dispose round trip through the engine. Awaiting it means any
    // play call made earlier was taken first, so a later advance() moves those voices.
    const SourceHandle spare = awaitTask(_engine.loadFile(_recording));
    awaitTask(_engine.stop(_engine.play(spare, 1.0, 1.0, true)));
    awaitTask(_engine.disposeSource(spare));
  }

  // The same services go to every model, so all drafts and step files land under the one temporary
  // support folder.
  AudioEditModel::Parts parts() {
    return {&_engine, _conversion.get(), &_runner, _drafts.get(), _files.get()};
  }
  std::unique_ptr<AudioEditModel> opened(const QString& path) {
    // The display name is the file's complete base name, e.g. "Talk 3" for "recordings/Talk
    // 3.wav".
    auto model = std::make_unique<AudioEditModel>(path, QFileInfo(path).completeBaseName(), parts());
    awaitTask(model->open());
    return model;
  }
  // A recording of its own for each test, so that drafts and work folders never meet.
  QString recording(double seconds = 1.0) {
    const QString path = _folder.filePath(QString("recordings/Talk %1.wav").arg(++_made));
    QDir().mkpath(_folder.filePath("recordings"));
    // This gives an empty string if the tone cannot be written; only _recording's caller checks
    // for it.
    return TestSounds::tone(path, seconds, 1) ? path : QString();
  }
  static QCoro::Task<> keepAll(AudioEditModel& model) {
    // A step over the whole sound. Each call runs FFmpeg and adds one history entry, which is how
    // the tests grow the history.
    const SoundStep whole{PartOf{0, {}, {}}};
    co_await model.step("Working…", whole);
  }
  // Waits until every draft write has ended.
  void settleDrafts(const QString& path) {
    // A draft counts as written once its file exists and no ".tmp" file is left beside it; the
    // next open of the same path reads this draft, so callers wait here first.
    const QString file = _drafts->fileOf(MediaDrafts::keyOf(path));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(file) && !QFile::exists(file + ".tmp"), 10000);
    QTest::qWait(100);
  }

 private slots:
  void initTestCase() {
    // The scratch folder, drafts and support files all live under the temporary folder, which is
    // removed with the test object.
    _conversion = std::make_unique<MediaConversion>(_runner, _folder.filePath("scratch"));
    _drafts = std::make_unique<MediaDrafts>(_folder.filePath("support/drafts"));
    _files = std::make_unique<EditorFiles>(*_drafts, _folder.filePath("support"));
    _recording = recording();
    QVERIFY(!_recording.isEmpty());
  }

  void doneWithoutAChangeGivesTheRecordingBack() {
    const QString path = recording();
    auto model = opened(path);
    QVERIFY(model->sound());
    // A 1 s tone opens as 1000 ms, with the unchanged opening as the only history entry and as the
    // base.
    QCOMPARE(model->lengthMs(), 1000);
    QCOMPARE(model->history().size(), 1);
    QCOMPARE(model->base(), std::optional(model->history().files().first()));
    QVERIFY(model->history().files().first().startsWith(model->workFolder() + "/step-"));
    QVERIFY(QFile::exists(model->history().files().first()));
    QVERIFY(!model->canUndo() && !model->canRedo());
    QCOMPARE(model->window(), (SoundRange{0, 1000}));

    // Keep-pitch changed alone, at the default speed, leaves isChanged false, so done() hands back
    // the original path, removes the work folder and writes no draft.
    model->preview().setKeepPitch(false);  // alone it changes nothing that is heard
    QVERIFY(!model->isChanged());
    QSignalSpy finished(model.get(), &AudioEditModel::finished);
    awaitTask(model->done());
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.first().first().toString(), path);
    QVERIFY(!QFileInfo::exists(model->workFolder()));
    QVERIFY(!QFile::exists(_drafts->fileOf(MediaDrafts::keyOf(path))));
  }

  void thirtyFiveStepsLeaveTwentyNineUndos() {
    // The history holds 30 entries: the base plus 35 steps makes 36, so the base and made[0..4]
    // leave it. What stays is made[5]..made[34], with the index at 29, and 29 undos lead back to
    // made[5].
    auto model = opened(recording(0.3));
    const QString base = model->history().files().first();
    QStringList made;
    for (int step = 0; step < 35; ++step) {
      awaitTask(keepAll(*model));
      QCOMPARE(model->message(), std::nullopt);
      made << model->history().files().last();
    }
    QCOMPARE(model->history().size(), 30);
    QCOMPARE(model->history().index(), 29);
    QCOMPARE(model->history().files().last(), made.last());
    // The base and the five oldest steps left the history; only the base file stays.
    QVERIFY(QFile::exists(base));
    for (int step = 0; step < 5; ++step) QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(made[step]), 5000);
    int undos = 0;
    while (model->canUndo()) {
      awaitTask(model->undo());
      ++undos;
    }
    QCOMPARE(undos, 29);
    QCOMPARE(model->history().files().first(), made[5]);
  }

  void aStepAfterTwoUndosDropsTheRedo() {
    // Three steps on 0.5 s make four entries, index 3; two undos bring the index to 1. The files
    // from index 2 on are the ones undone, and the next step drops them.
    auto model = opened(recording(0.5));
    for (int step = 0; step < 3; ++step) awaitTask(keepAll(*model));
    const QStringList undone = model->history().files().mid(2);
    awaitTask(model->undo());
    awaitTask(model->undo());
    QVERIFY(model->canRedo());
    QCOMPARE(model->history().index(), 1);
    const SoundStep cut = SoundSteps::remove(100, 300);
    // Removing 100..300 from 500 ms leaves 300 ms; moveTo puts the play line at the cut's start,
    // 100.
    awaitTask(model->step("Deleting…", cut, {.moveTo = 100}));
    QVERIFY(!model->canRedo());
    QCOMPARE(model->history().size(), 3);
    QCOMPARE(model->lengthMs(), 300);
    QCOMPARE(model->preview().playMs(), 100);
    for (const QString& file : undone) QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(file), 5000);
    // Redo and undo move along the files without running anything.
    awaitTask(model->undo());
    QCOMPARE(model->lengthMs(), 500);
    awaitTask(model->redo());
    QCOMPARE(model->lengthMs(), 300);
  }

  void leavingKeepsADraftThatTheNextVisitResumes() {
    // After cutting 0..400 from 1000 ms, 600 ms is left. The preview settings are set and
    // released, then close() leaves the visit with a draft.
    const QString path = recording();
    QString current;
    {
      auto model = opened(path);
      const SoundStep cut = SoundSteps::remove(0, 400);
      awaitTask(model->step("Deleting…", cut));
      model->preview().setVolume(1.5);
      model->preview().setSpeed(0.75);
      model->preview().setSemitones(-3);
      model->preview().setKeepPitch(false);
      model->preview().settingReleased();
      current = model->history().files().last();
      model->close();
    }
    settleDrafts(path);
    auto model = opened(path);
    // The resumed visit starts from the last step's file alone. It has no base and nothing to
    // undo, but the preview settings come back, so it still counts as changed and done() renders a
    // new file.
    QCOMPARE(model->history().files(), QStringList{current});
    QCOMPARE(model->lengthMs(), 600);
    QCOMPARE(model->base(), std::nullopt);
    QVERIFY(!model->canUndo());
    QCOMPARE(model->preview().volume(), 1.5);
    QCOMPARE(model->preview().speed(), 0.75);
    QCOMPARE(model->preview().semitones(), -3.0);
    QCOMPARE(model->preview().keepPitch(), false);
    QVERIFY(model->isChanged());

    QSignalSpy finished(model.get(), &AudioEditModel::finished);
    awaitTask(model->done());
    QCOMPARE(finished.size(), 1);
    const QString rendered = finished.first().first().toString();
    QVERIFY(rendered != path);
    QVERIFY(QFile::exists(rendered));
    QVERIFY(!QFileInfo::exists(model->workFolder()));
  }

  // The draft says what the step was called and where the recording's times lie in its file,
  // so that "Done" after a visit resumed still knows where every time went.
  void aDraftKeepsTheLabelAndTimesOfItsStep_data() {
    QTest::addColumn<bool>("writtenBeforeLabels");
    QTest::addColumn<QString>("label");
    QTest::addColumn<std::optional<SoundTimeMap>>("doneTimes");
    QTest::addRow("with its label") << false << "Delete"
                                    << std::optional(SoundTimeMap::whole(1000).then(SoundSteps::remove(0, 400), 1000, 600).then(SoundSteps::remove(0, 100), 600, 500));
    QTest::addRow("written before labels and times") << true << "" << std::optional<SoundTimeMap>();
  }
  void aDraftKeepsTheLabelAndTimesOfItsStep() {
    QFETCH(bool, writtenBeforeLabels);
    const QString path = recording();
    {
      auto model = opened(path);
      awaitTask(model->step("Deleting…", SoundSteps::remove(0, 400), {.label = "Delete"}));
      QCOMPARE(model->history().undoLabel(), "Delete");
      model->close();
    }
    settleDrafts(path);
    if (writtenBeforeLabels) {
      // take() both checks that each key was written and removes it from the object that is saved
      // back.
      QJsonObject draft = awaitTask(_drafts->load(path)).value();
      QCOMPARE(draft.take("label").toString(), "Delete");
      QVERIFY(draft.take("times").isObject());
      _drafts->save(path, draft);
      settleDrafts(path);
    }
    auto model = opened(path);
    QCOMPARE(model->lengthMs(), 600);
    QTEST(model->history().currentLabel(), "label");
    QVERIFY(!model->canUndo());
    awaitTask(model->step("Deleting…", SoundSteps::remove(0, 100)));
    QCOMPARE(model->lengthMs(), 500);
    awaitTask(model->done());
    QTEST(model->doneTimes(), "doneTimes");
  }

  void theOpeningCleansLeftoversAndTakesBackASelection() {
    const QString path = recording();
    // That model changed nothing and is dropped at once, so its work folder goes on a worker.
    // settled() is awaited so the removal cannot take the leftover planted next.
    const QString folder = opened(path)->workFolder();
    // That visit changed nothing: its folder goes on a worker. Wait for it before leaving a file.
    awaitTask(_files->settled());
    QVERIFY(QDir().mkpath(folder));
    const QString leftover = folder + "/step-1-99.wav";
    QVERIFY(TestSounds::tone(leftover, 0.1, 1));
    // A draft with a selection but no working file: the selection comes back.
    _drafts->save(path, QJsonObject{{"start", 250.4}, {"end", 5000}});
    settleDrafts(path);
    auto model = opened(path);
    QVERIFY(!QFile::exists(leftover));
    // Opening empties the work folder of the leftover, leaving only the new opening's step file.
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{QFileInfo(model->history().files().first()).fileName()});
    QCOMPARE(model->selection(), std::optional(SoundRange{250, 1000}));
  }

  void aFailedOrCancelledStepChangesNothing_data() {
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<QString>("message");
    // The cancelled row pastes from an endless WAV, so FFmpeg is still running when it is
    // cancelled; the failed row pastes from a file that does not exist.
    QTest::addRow("cancelled") << true << "Cancelled. Nothing was changed.";
    QTest::addRow("failed") << false << "Could not change the sound.";
  }
  void aFailedOrCancelledStepChangesNothing() {
    QFETCH(bool, cancel);
    auto model = opened(recording());
    model->setSelection(SoundRange{100, 200});
    const QString other = _folder.filePath(cancel ? "endless.wav" : "missing.wav");
    std::unique_ptr<TestSounds::EndlessWav> endless;
    if (cancel) {
      endless = std::make_unique<TestSounds::EndlessWav>(other);
      QVERIFY(endless->ready());
    }
    // Quiets the debug log while a failure is expected, and is reset to null afterwards.
    setDebugLogSink([](const QString&) {});
    const SoundStep paste = SoundSteps::paste(500, 500);
    QCoro::Task<> step = model->step("Pasting…", paste, {.other = other});
    // busy() carries the step's text as soon as step() is called, before the task is awaited.
    QCOMPARE(model->busy(), std::optional<QString>("Pasting…"));
    if (cancel) {
      // Cancelling only once the runner counts one process means a real run is stopped.
      QTRY_COMPARE_WITH_TIMEOUT(_runner.runningCount(), 1, 10000);
      model->cancel();
      QVERIFY(model->cancelRequested());
    }
    awaitTask(std::move(step));
    setDebugLogSink(nullptr);
    // Either way the model ends as it began: one history entry, the same selection and length, and
    // Done still possible.
    QTEST(model->message().value_or(QString()), "message");
    QCOMPARE(model->busy(), std::nullopt);
    QCOMPARE(model->history().size(), 1);
    QCOMPARE(model->selection(), std::optional(SoundRange{100, 200}));
    QCOMPARE(model->lengthMs(), 1000);
    QVERIFY(model->canDone());
  }

  void aDamagedRecordingSaysWhy() {
    const QString path = _folder.filePath("recordings/Damaged.m4a");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Text bytes under an .m4a name, so the open fails; the model keeps no sound, gives the reason
    // and refuses Done.
    file.write("not a sound at all");
    file.close();
    setDebugLogSink([](const QString&) {});
    auto model = opened(path);
    setDebugLogSink(nullptr);
    QVERIFY(!model->sound());
    QVERIFY2(model->message().value_or("").startsWith("Could not open the sound: "),
             qPrintable(model->message().value_or("")));
    QVERIFY(!model->canDone());
  }

  void playingNearTheEndStartsAtTheBeginning() {
    auto model = opened(_recording);
    // 995 of 1000 ms is at the end, so play starts from 0.
    model->preview().moveTo(995);
    model->preview().playPause();
    QVERIFY(model->preview().playing());
    QCOMPARE(model->preview().playMs(), 0);
    model->preview().playPause();
    QVERIFY(!model->preview().playing());
  }

  void aSelectionPlaysToItsEndAndGoesBackToItsStart() {
    auto model = opened(_recording);
    model->setSelection(SoundRange{200, 500});
    // The selection is 200..500. After 100 ms of clock, play is at 300, with 5 ms of slack in the
    // check; 250 ms more would pass 500, so play stops and the line goes back to 200.
    model->preview().moveTo(900);  // outside the selection: play from its start
    model->preview().playPause();
    QCOMPARE(model->preview().playMs(), 200);
    settle();
    _clock->advance(0.1);
    QTRY_VERIFY(model->preview().playMs() >= 295);
    QVERIFY(model->preview().playing());
    _clock->advance(0.25);  // past the selection's end
    QTRY_VERIFY(!model->preview().playing());
    QCOMPARE(model->preview().playMs(), 200);
  }

  void aTapWhilePlayingJumpsTheSound() {
    auto model = opened(_recording);
    model->preview().playPause();
    // Jumping to 400 while playing; after 100 ms the line is near 500, and 600 ms more runs past
    // the 1000 ms end, so play stops.
    model->preview().moveTo(400);
    QCOMPARE(model->preview().playMs(), 400);
    // The voice goes on from there (it would be near 100 otherwise).
    settle();
    _clock->advance(0.1);
    QTRY_VERIFY2(model->preview().playMs() >= 495, qPrintable(QString::number(model->preview().playMs())));
    _clock->advance(0.6);
    QTRY_VERIFY(!model->preview().playing());  // and plays on to the end
  }
};

// No window is needed, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(AudioEditModelTest)
#include "audio_edit_model_test.moc"
