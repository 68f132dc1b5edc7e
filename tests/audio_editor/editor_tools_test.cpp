/*
 * Runs EditorTools on a real AudioEditModel, with ffmpeg doing the work, on 10 s generated sounds.
 * open copies a sound to a new numbered recording, can seed its draft, builds the model and tools,
 * and awaits model.open(). The tools' spoken text lands in said and their new files in handed, and
 * refuseNewSounds makes handing over throw. samplesOf decodes a file through ffmpeg to mono 16-bit
 * samples, so tests can check length in frames, peaks and sample-for-sample equality. The engine,
 * runner, conversion, drafts and files are shared by every test, and initTestCase must build them
 * first.
 */
#include "audio_editor/audio_edit_model.h"
#include "audio_editor/editor_tools.h"
#include "base/debug_log.h"
#include "base/state_error.h"
#include "ffmpeg/media_conversion.h"
#include "ffmpeg/test_sounds.h"
#include "media/editor_files.h"
#include "media/media_drafts.h"
#include "platform/audio/audio_engine.h"
#include "platform/ffmpeg_runner.h"
#include "support/await_task.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

// The data columns carry an optional range and a ToolRun. A ToolRun calls one tool and returns its
// task for awaitTask.
Q_DECLARE_METATYPE(std::optional<SoundRange>)
using ToolRun = std::function<QCoro::Task<>(EditorTools&)>;
Q_DECLARE_METATYPE(ToolRun)

using namespace EditorToolRules;

// The editor's tools on its model with the real ffmpeg, on short generated sounds; the
// engine plays against its clock. What a tool says goes to `said`, its new recordings to
// `handed`.
class EditorToolsTest : public QObject {
  Q_OBJECT
 private:
  QTemporaryDir _folder;
  QString _stereo;  // 10 s of tone with noise, two channels
  QString _sine;    // 10 s of a pure 440 Hz sine, two channels
  AudioEngine _engine{AudioEngine::Output::clockOnly};
  FfmpegRunner _runner;
  // These are built in initTestCase, because their folders come from _folder.
  std::unique_ptr<MediaConversion> _conversion;
  std::unique_ptr<MediaDrafts> _drafts;
  std::unique_ptr<EditorFiles> _files;
  // Counts copies made by open, so each editor gets a new "Take N" path.
  int _made = 0;

  // tools is declared after model, so it is destroyed first. It is built on a reference to the
  // model.
  struct Editor {
    std::unique_ptr<AudioEditModel> model;
    std::unique_ptr<EditorTools> tools;
    QStringList said;
    QStringList handed;
    bool refuseNewSounds = false;
  };
  // Each editor works on a copy of its own, so drafts and work folders never meet. A draft
  // given is the one the editor finds for that copy.
  std::unique_ptr<Editor> open(const QString& sound, const QJsonObject& draft = {}) {
    // The first call on stereo.wav makes "recordings/Take 1.wav". The suffix is kept, so each copy
    // keeps its format.
    const QString path = _folder.filePath(QString("recordings/Take %1.%2").arg(++_made).arg(QFileInfo(sound).suffix()));
    QDir().mkpath(_folder.filePath("recordings"));
    // QFile::copy does not overwrite, and the counter keeps each target new. A failed copy returns
    // a null editor, which the callers' QVERIFY catches.
    if (!QFile::copy(sound, path)) return {};
    // The draft is saved before the model exists, so open finds it for this copy's path.
    if (!draft.isEmpty()) _drafts->save(path, draft);
    auto editor = std::make_unique<Editor>();
    editor->model = std::make_unique<AudioEditModel>(
        path, "Take",
        AudioEditModel::Parts{&_engine, _conversion.get(), &_runner, _drafts.get(), _files.get()});
    // The callbacks capture the heap Editor's raw pointer, which stays valid when the unique_ptr
    // is returned and moved.
    Editor* e = editor.get();
    editor->tools = std::make_unique<EditorTools>(
        *editor->model, [e](const QString& text) { e->said << text; },
        [e](QString file) -> QCoro::Task<> {
          // aSplitWhoseNewSoundIsNotKeptChangesNothing expects this message to become the model's
          // message.
          if (e->refuseNewSounds) throw StateError("Could not keep the new sound.");
          e->handed << file;
          co_return;
        });
    awaitTask(editor->model->open());
    // An editor whose model opened with no sound is returned as null.
    if (!editor->model->sound()) return {};
    return editor;
  }

  // The working file's samples, mixed to one channel.
  static std::vector<qint16> samplesOf(const QString& wav) {
    const QString raw = wav + ".raw";
    // ffmpeg mixes all channels down to one and writes raw 16-bit little-endian samples next to
    // the wav. The raw file is removed after reading.
    if (!TestSounds::runFfmpeg({"-i", wav, "-ac", "1", "-f", "s16le", "-c:a", "pcm_s16le", raw})) return {};
    QFile file(raw);
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = file.readAll();
    QFile::remove(raw);
    // Two bytes make one sample, and an odd trailing byte is dropped.
    std::vector<qint16> samples(std::size_t(bytes.size() / 2));
    std::memcpy(samples.data(), bytes.constData(), samples.size() * 2);
    return samples;
  }
  // After the mono mixdown, the count of samples is the count of frames.
  static qint64 framesOf(const QString& wav) { return qint64(samplesOf(wav).size()); }
  static QString current(const Editor& editor) { return editor.model->history().current(); }
  // The loudest sample between two times.
  static int peakBetween(const std::vector<qint16>& samples, double fromS, double toS) {
    int peak = 0;
    // Seconds become sample indexes at 44100 Hz, and the end is clamped to the sample count. For
    // example, 0.99 to 1.01 s gives samples 43659 to 44541.
    const auto from = std::size_t(fromS * 44100), to = std::min(samples.size(), std::size_t(toS * 44100));
    for (std::size_t i = from; i < to; ++i) peak = std::max(peak, std::abs(int(samples[i])));
    return peak;
  }
  // Milliseconds times 44.1 frames, truncated: 8500 ms gives 374850 frames.
  static qint64 framesFor(qint64 ms) { return ms * 441 / 10; }

 private slots:
  void initTestCase() {
    _conversion = std::make_unique<MediaConversion>(_runner, _folder.filePath("scratch"));
    _drafts = std::make_unique<MediaDrafts>(_folder.filePath("support/drafts"));
    _files = std::make_unique<EditorFiles>(*_drafts, _folder.filePath("support"));
    _stereo = _folder.filePath("sounds/stereo.wav");
    _sine = _folder.filePath("sounds/sine.wav");
    // A 440 Hz sine at 44100 Hz for 10 s, copied to two channels as 16-bit PCM.
    QVERIFY(MediaFixtures::ffmpeg(
        {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=10", "-ac", "2", "-c:a", "pcm_s16le"},
        _sine));
    QVERIFY(TestSounds::tone(_stereo, 10, 2));
  }

  // Every kind of step: the length it says (within one frame where no filter retimes the
  // sound), where it leaves the selection and the play line, and one undo and redo.
  void eachStepAndItsUndo_data() {
    QTest::addColumn<ToolRun>("tool");
    QTest::addColumn<std::optional<SoundRange>>("selection");
    QTest::addColumn<qint64>("playMs");
    QTest::addColumn<qint64>("lengthMs");
    QTest::addColumn<qint64>("frameSlack");
    QTest::addColumn<std::optional<SoundRange>>("selectedAfter");
    QTest::addColumn<qint64>("playAfter");
    QTest::addColumn<QString>("label");  // what Undo and Redo call the step
    using Tool = ToolRun;
    // Examples: deleting 1000 to 2500 from 10000 leaves 8500 ms and moves the play line to 1000.
    // Inserting 1.5 s at 3000 gives 11500 and selects 3000 to 4500. Speed 2 on 0 to 2000 turns
    // those 2000 ms into 1000, so the sound is 9000 ms. A slack of 2205 frames is 50 ms.
    const std::optional<SoundRange> none;
    const std::optional<SoundRange> stretch = SoundRange{1000, 2500};
    QTest::addRow("delete") << Tool([](EditorTools& t) { return t.remove(); }) << stretch << qint64(5000)
                            << qint64(8500) << qint64(1) << none << qint64(1000) << QString("Delete");
    QTest::addRow("cut") << Tool([](EditorTools& t) { return t.cut(); }) << stretch << qint64(5000) << qint64(8500)
                         << qint64(1) << none << qint64(1000) << QString("Cut");
    QTest::addRow("keep only the selection") << Tool([](EditorTools& t) { return t.keepSelection(); }) << stretch
                                             << qint64(5000) << qint64(1500) << qint64(1) << none << qint64(0)
                                             << QString("Keep only the selection");
    QTest::addRow("silence") << Tool([](EditorTools& t) { return t.silence(); }) << stretch << qint64(5000)
                             << qint64(10000) << qint64(1) << stretch << qint64(5000) << QString("Silence");
    QTest::addRow("put in silence") << Tool([](EditorTools& t) { return t.insertSilence(1.5); }) << none << qint64(3000)
                                    << qint64(11500) << qint64(1) << std::optional(SoundRange{3000, 4500})
                                    << qint64(3000) << QString("Put in silence");
    QTest::addRow("put in silence at the start")
        << Tool([](EditorTools& t) { return t.insertSilence(1.0); }) << none << qint64(0) << qint64(11000) << qint64(1)
        << std::optional(SoundRange{0, 1000}) << qint64(0) << QString("Put in silence");
    QTest::addRow("fade out") << Tool([](EditorTools& t) { return t.fade(Fade::out); }) << none << qint64(0)
                              << qint64(10000) << qint64(1) << none << qint64(0) << QString("Fade out");
    QTest::addRow("normalize a selection") << Tool([](EditorTools& t) { return t.fixedEffect("Normalize"); }) << stretch
                                           << qint64(0) << qint64(10000) << qint64(1) << stretch << qint64(0)
                                           << QString("Normalize");
    QTest::addRow("bass and treble") << Tool([](EditorTools& t) { return t.equalizer(3, -2); }) << none << qint64(0)
                                     << qint64(10000) << qint64(1) << none << qint64(0) << QString("Bass and treble");
    QTest::addRow("reverse") << Tool([](EditorTools& t) { return t.fixedEffect("Reverse"); }) << none << qint64(0)
                             << qint64(10000) << qint64(1) << none << qint64(0) << QString("Reverse");
    // atempo's window loses a few tens of milliseconds at the end: its length is not exact to the frame.
    QTest::addRow("speed 0.5") << Tool([](EditorTools& t) { return t.speed(0.5); }) << none << qint64(0)
                               << qint64(20000) << qint64(2205) << none << qint64(0) << QString("Speed");
    QTest::addRow("speed 2 on a selection")
        << Tool([](EditorTools& t) { return t.speed(2); }) << std::optional(SoundRange{0, 2000}) << qint64(0)
        << qint64(9000) << qint64(2205) << std::optional(SoundRange{0, 2000}) << qint64(0) << QString("Speed");
    QTest::addRow("make mono") << Tool([](EditorTools& t) { return t.makeMono(); }) << stretch << qint64(0)
                               << qint64(10000) << qint64(1) << stretch << qint64(0) << QString("Make mono");
  }
  void eachStepAndItsUndo() {
    QFETCH(ToolRun, tool);
    QFETCH(std::optional<SoundRange>, selection);
    QFETCH(qint64, playMs);
    QFETCH(qint64, lengthMs);
    QFETCH(qint64, frameSlack);
    auto editor = open(_stereo);
    QVERIFY(editor);
    AudioEditModel& model = *editor->model;
    model.setSelection(selection);
    model.preview().moveTo(playMs);
    awaitTask(tool(*editor->tools));
    // One successful step means no message, two history entries (the opened sound and the step)
    // and nothing said.
    QCOMPARE(model.message(), std::nullopt);
    QCOMPARE(model.history().size(), 2);
    QVERIFY(editor->said.isEmpty());
    const qint64 frames = framesOf(current(*editor));
    // The length is checked in frames of the current working file, within the row's slack.
    QVERIFY2(std::abs(frames - framesFor(lengthMs)) <= frameSlack, qPrintable(QString::number(frames)));
    QTEST(model.selection(), "selectedAfter");
    QTEST(model.preview().playMs(), "playAfter");
    QTEST(model.history().undoLabel(), "label");
    const qint64 changedLength = model.lengthMs();

    // Undo must bring back the opened sound's 10000 ms and two channels. Redo must bring back the
    // length the step made.
    awaitTask(model.undo());
    QCOMPARE(model.lengthMs(), 10000);
    QCOMPARE(model.sound()->channels(), 2);
    QTEST(model.history().redoLabel(), "label");
    awaitTask(model.redo());
    QCOMPARE(model.lengthMs(), changedLength);
    // Only the make mono row checks channels after redo, where one is expected.
    if (QByteArray(QTest::currentDataTag()) == "make mono") QCOMPARE(model.sound()->channels(), 1);
  }

  void aCutJoinsTheSoundWithoutAClick() {
    auto editor = open(_sine);
    QVERIFY(editor);
    // 440 Hz: both ends of 1.000 … 2.500 s fall on the start of a cycle, so a join that is
    // exact to the sample continues the sine smoothly, and one that is off jumps.
    editor->model->setSelection(SoundRange{1000, 2500});
    awaitTask(editor->tools->cut());
    QCOMPARE(editor->model->message(), std::nullopt);
    const std::vector<qint16> samples = samplesOf(current(*editor));
    QVERIFY(std::abs(qint64(samples.size()) - framesFor(8500)) <= 1);
    const auto largestStep = [&samples](std::size_t from, std::size_t to) {
      int step = 0;
      // Subtracting the two samples promotes them to int, so the difference cannot overflow
      // qint16.
      for (std::size_t i = from; i + 1 < to; ++i) step = std::max(step, std::abs(samples[i + 1] - samples[i]));
      return step;
    };
    // Samples 200000 to 210000 (about 4.5 to 4.8 s) lie away from the join. The join sits at 1.000
    // s, which is sample 44100, checked ±200 samples.
    const int smooth = largestStep(200000, 210000);
    const int atJoin = largestStep(44100 - 200, 44100 + 200);
    QVERIFY(smooth > 0);
    QVERIFY2(atJoin <= smooth + 2, qPrintable(QString("%1 at the join, %2 elsewhere").arg(atJoin).arg(smooth)));
  }

  void cutThenPastePutsTheClipBack() {
    auto editor = open(_stereo);
    QVERIFY(editor);
    AudioEditModel& model = *editor->model;
    const std::vector<qint16> before = samplesOf(current(*editor));
    model.setSelection(SoundRange{1000, 2500});
    awaitTask(editor->tools->cut());
    QVERIFY(model.clip() && QFile::exists(*model.clip()));
    // The clip holds the 1500 ms that were cut: 66150 frames.
    QCOMPARE(framesOf(*model.clip()), framesFor(1500));
    QCOMPARE(model.selection(), std::nullopt);
    // The cut clears the selection and leaves the play line at the start of the cut, where paste
    // puts the clip back.
    QCOMPARE(model.preview().playMs(), 1000);
    awaitTask(editor->tools->paste());
    QCOMPARE(model.message(), std::nullopt);
    QCOMPARE(model.lengthMs(), 10000);
    QCOMPARE(model.preview().playMs(), 1000);
    // Sample for sample the sound it was, clip included.
    const std::vector<qint16> after = samplesOf(current(*editor));
    QCOMPARE(after.size(), before.size());
    QVERIFY(after == before);
  }

  void copyTwiceKeepsOnlyTheNewClip() {
    auto editor = open(_stereo);
    QVERIFY(editor);
    AudioEditModel& model = *editor->model;
    model.setSelection(SoundRange{0, 500});
    awaitTask(editor->tools->copy());
    QCOMPARE(editor->said, QStringList{kCopied});
    const QString first = *model.clip();
    model.setSelection(SoundRange{500, 2000});
    awaitTask(editor->tools->copy());
    const QString second = *model.clip();
    QVERIFY(second != first);
    // The first clip's file must disappear within 5 s of being replaced. The wait polls rather
    // than checking once.
    QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(first), 5000);
    QVERIFY(QFile::exists(second));
    QCOMPARE(model.history().size(), 1);  // copying is no step
    // The draft names the clip, so it comes back with the next visit.
    const std::optional<QJsonObject> draft = awaitTask(_drafts->load(model.path()));
    QVERIFY(draft);
    QCOMPARE(draft->value("clip").toString(), second);
  }

  // The editor removes the files its draft names once they are replaced. A draft naming a
  // file outside its own work folder (written by hand, damaged, or from an older build) is
  // dropped, so Copy never removes a recording that such a draft called its clip.
  void aDraftNamingFilesElsewhereIsDropped_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("where");
    QTest::addRow("a clip in the recordings folder") << "clip" << "recordings";
    QTest::addRow("a working file in the recordings folder") << "work" << "recordings";
    // The "up" row reaches the recordings folder through "../.." from inside support/audio_edit,
    // so the named path begins under the support folder.
    QTest::addRow("a clip reached by going up from the work folder") << "clip" << "up";
  }
  void aDraftNamingFilesElsewhereIsDropped() {
    QFETCH(QString, key);
    QFETCH(QString, where);
    // The name uses _made + 1, the number open is about to use, so each row makes a new file and
    // never overwrites one.
    const QString precious = _folder.filePath(QString("recordings/Precious %1.wav").arg(_made + 1));
    QVERIFY(QDir().mkpath(_folder.filePath("recordings")));
    QVERIFY(QFile::copy(_stereo, precious));
    QVERIFY(QDir().mkpath(_folder.filePath("support/audio_edit")));
    const QString named =
        where == "up" ? _folder.filePath("support/audio_edit/../../recordings/" + QFileInfo(precious).fileName())
                      : precious;
    QStringList lines;
    // Collects debug log lines. Exactly one "drafts: " line naming the dropped path is expected.
    setDebugLogSink([&lines](const QString& line) { lines << line; });
    auto editor = open(_stereo, QJsonObject{{key, named}});
    QVERIFY(editor);
    AudioEditModel& model = *editor->model;
    model.setSelection(SoundRange{0, 500});
    awaitTask(editor->tools->copy());
    // Copy and delete both replace files the draft would have named. The recording must survive
    // them at its original size.
    awaitTask(editor->tools->remove());
    setDebugLogSink(nullptr);
    QVERIFY(QFile::exists(precious));
    QCOMPARE(QFileInfo(precious).size(), QFileInfo(_stereo).size());
    QStringList files = model.history().files();
    files << *model.clip();
    // Every history file and the clip must lie inside the work folder. The "/" stops a sibling
    // folder whose name merely begins the same way from matching.
    for (const QString& file : files) QVERIFY2(file.startsWith(model.workFolder() + "/"), qPrintable(file));
    QVERIFY2(lines.size() == 1 && lines.first().startsWith("drafts: ") && lines.first().contains(named),
             qPrintable(lines.join('\n')));
  }

  void pasteOverASelectionReplacesIt() {
    auto editor = open(_stereo);
    QVERIFY(editor);
    AudioEditModel& model = *editor->model;
    model.setSelection(SoundRange{1000, 2500});
    awaitTask(editor->tools->copy());
    model.setSelection(SoundRange{5000, 5500});
    awaitTask(editor->tools->paste());
    QCOMPARE(model.message(), std::nullopt);
    // A 1500 ms clip over a 500 ms selection: 10000 + 1500 - 500 = 11000 ms. The play line goes to
    // the selection's start.
    QCOMPARE(framesOf(current(*editor)), framesFor(10000 + 1500 - 500));
    QCOMPARE(model.selection(), std::nullopt);
    QCOMPARE(model.preview().playMs(), 5000);
  }

  void toolsThatCannotWorkOnlySaySo_data() {
    QTest::addColumn<ToolRun>("tool");
    QTest::addColumn<bool>("mono");
    QTest::addColumn<qint64>("playMs");
    QTest::addColumn<QString>("said");
    using Tool = ToolRun;
    // An empty said value means the tool stays silent. That covers the last three rows, whose
    // gain, speed and equalizer answers round to no change.
    QTest::addRow("cut") << Tool([](EditorTools& t) { return t.cut(); }) << false << qint64(0) << kSelectFirst;
    QTest::addRow("copy") << Tool([](EditorTools& t) { return t.copy(); }) << false << qint64(0) << kSelectFirst;
    QTest::addRow("delete") << Tool([](EditorTools& t) { return t.remove(); }) << false << qint64(0) << kSelectFirst;
    QTest::addRow("keep") << Tool([](EditorTools& t) { return t.keepSelection(); }) << false << qint64(0)
                          << kSelectFirst;
    QTest::addRow("silence") << Tool([](EditorTools& t) { return t.silence(); }) << false << qint64(0) << kSelectFirst;
    QTest::addRow("selection as new") << Tool([](EditorTools& t) { return t.selectionAsNew(); }) << false << qint64(0)
                                      << kSelectFirst;
    QTest::addRow("paste without a clip")
        << Tool([](EditorTools& t) { return t.paste(); }) << false << qint64(0) << kNothingCopied;
    QTest::addRow("split 50 ms from the start")
        << Tool([](EditorTools& t) { return t.split(); }) << false << qint64(50) << kSplitWhere;
    QTest::addRow("split 50 ms before the end")
        << Tool([](EditorTools& t) { return t.split(); }) << false << qint64(9950) << kSplitWhere;
    QTest::addRow("make mono of mono") << Tool([](EditorTools& t) { return t.makeMono(); }) << true << qint64(0)
                                       << kAlreadyMono;
    QTest::addRow("louder by +0.4 dB") << Tool([](EditorTools& t) { return t.gain(0.4); }) << false << qint64(0)
                                       << QString();
    QTest::addRow("speed 1.005") << Tool([](EditorTools& t) { return t.speed(1.005); }) << false << qint64(0)
                                 << QString();
    QTest::addRow("bass and treble both 0")
        << Tool([](EditorTools& t) { return t.equalizer(0.3, -0.2); }) << false << qint64(0) << QString();
  }
  void toolsThatCannotWorkOnlySaySo() {
    QFETCH(ToolRun, tool);
    QFETCH(bool, mono);
    QFETCH(qint64, playMs);
    QFETCH(QString, said);
    const QString monoSound = _folder.filePath("sounds/mono.wav");
    // The mono sound is made on first need and reused by later rows.
    if (mono && !QFile::exists(monoSound)) QVERIFY(TestSounds::tone(monoSound, 10, 1));
    auto editor = open(mono ? monoSound : _stereo);
    QVERIFY(editor);
    editor->model->preview().moveTo(playMs);
    // The work folder is listed before and after, and an identical listing shows no ffmpeg output
    // was written.
    const QStringList files = QDir(editor->model->workFolder()).entryList(QDir::Files);
    awaitTask(tool(*editor->tools));
    QCOMPARE(editor->said, said.isEmpty() ? QStringList() : QStringList{said});
    QCOMPARE(editor->model->history().size(), 1);
    QCOMPARE(editor->model->message(), std::nullopt);
    QCOMPARE(QDir(editor->model->workFolder()).entryList(QDir::Files), files);  // nothing ran
    QVERIFY(editor->handed.isEmpty());
  }

  void fadesWithoutASelection_data() {
    QTest::addColumn<double>("seconds");
    QTest::addRow("1.5 s: over the whole sound") << 1.5;
    QTest::addRow("10 s: over the last two seconds") << 10.0;
  }
  void fadesWithoutASelection() {
    QFETCH(double, seconds);
    const QString sound = _folder.filePath(QString("sounds/sine %1.wav").arg(seconds));
    QVERIFY(MediaFixtures::ffmpeg(
        {"-f", "lavfi", "-i", QString("sine=frequency=440:duration=%1").arg(seconds), "-c:a", "pcm_s16le"}, sound));
    auto editor = open(sound);
    QVERIFY(editor);
    const int full = peakBetween(samplesOf(current(*editor)), 0, seconds);
    awaitTask(editor->tools->fade(Fade::out));
    QCOMPARE(editor->model->message(), std::nullopt);
    const std::vector<qint16> faded = samplesOf(current(*editor));
    // For 10 s the fade runs 8 to 10 s with its middle at 9. For 1.5 s it starts at 0 and covers
    // 1.5 s, with its middle at 0.75.
    const double fadeStart = std::max(seconds - 2, 0.0), fadeLength = seconds - fadeStart;
    // Untouched before the fade, half way down in its middle, close to silence at its end.
    if (fadeStart > 0) QCOMPARE(peakBetween(faded, 0, fadeStart - 0.01), full);
    const double middle = fadeStart + fadeLength / 2;
    // The peak within ±10 ms of the middle must be 45 % to 55 % of full. The last 20 ms must be
    // below 2 % of full.
    const double half = double(peakBetween(faded, middle - 0.01, middle + 0.01)) / full;
    QVERIFY2(half > 0.45 && half < 0.55, qPrintable(QString::number(half)));
    QVERIFY(peakBetween(faded, seconds - 0.02, seconds) < full / 50);
  }

  void quieterByAboutOneDecibel() {
    auto editor = open(_sine);
    QVERIFY(editor);
    const int before = peakBetween(samplesOf(current(*editor)), 0, 10);
    awaitTask(editor->tools->gain(-0.6));  // rounds to -1 dB
    QCOMPARE(editor->model->history().size(), 2);
    const double ratio = double(peakBetween(samplesOf(current(*editor)), 0, 10)) / before;
    // -1 dB is a ratio of 10^(-1/20) ≈ 0.891, within 0.005.
    QVERIFY2(std::abs(ratio - std::pow(10.0, -1.0 / 20)) < 0.005, qPrintable(QString::number(ratio)));
  }

  void splitHandsOnThePartAfterThePlayLine() {
    auto editor = open(_stereo);
    QVERIFY(editor);
    AudioEditModel& model = *editor->model;
    model.preview().moveTo(4000);
    awaitTask(editor->tools->split());
    QCOMPARE(model.message(), std::nullopt);
    QCOMPARE(editor->handed.size(), 1);
    // The handed file is the part after 4000 ms, so about 6000 ms, within 100 ms.
    const auto length = awaitTask(_conversion->videoLength(editor->handed.first()));
    QVERIFY(length && std::abs(length->count() - 6000) < 100);
    // The working file keeps the first 4000 ms, 176400 frames, and the play line returns to 0.
    QCOMPARE(framesOf(current(*editor)), framesFor(4000));
    QCOMPARE(model.preview().playMs(), 0);
    QCOMPARE(editor->said, QStringList{kSplitDone});
  }

  void aSplitWhoseNewSoundIsNotKeptChangesNothing() {
    auto editor = open(_stereo);
    QVERIFY(editor);
    editor->refuseNewSounds = true;
    editor->model->preview().moveTo(4000);
    awaitTask(editor->tools->split());
    // The callback's StateError text becomes the model's message. Nothing is added to history, and
    // kSplitDone is not said.
    QCOMPARE(editor->model->message(), std::optional<QString>("Could not keep the new sound."));
    QCOMPARE(editor->model->history().size(), 1);
    QCOMPARE(editor->model->lengthMs(), 10000);
    QVERIFY(editor->said.isEmpty());
  }

  void theSelectionAsANewSound() {
    auto editor = open(_stereo);
    QVERIFY(editor);
    editor->model->setSelection(SoundRange{2000, 3500});
    awaitTask(editor->tools->selectionAsNew());
    QCOMPARE(editor->handed.size(), 1);
    const auto length = awaitTask(_conversion->videoLength(editor->handed.first()));
    // The 1500 ms selection is handed on as its own file. The sound, its history and the selection
    // stay as they were.
    QVERIFY(length && std::abs(length->count() - 1500) < 100);
    QCOMPARE(editor->said, QStringList{kSavedAsNew});
    QCOMPARE(editor->model->history().size(), 1);
    QCOMPARE(editor->model->selection(), std::optional(SoundRange{2000, 3500}));
  }

  void addingSoundsOfAnyFormatAndName_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("format");
    // The names carry quotes, "$()", accents and spaces. The formats cover AAC, mono MP3 at 22050
    // Hz and FLAC.
    QTest::addRow("m4a with quotes, $() and accents") << "it's \"$(rm -rf x)\" ünï.m4a" << QStringList{"-c:a", "aac"};
    QTest::addRow("mono mp3 at 22,050 Hz") << "voice.mp3" << QStringList{"-ar", "22050", "-c:a", "libmp3lame"};
    QTest::addRow("flac with spaces") << "a b c.flac" << QStringList{"-c:a", "flac"};
  }
  void addingSoundsOfAnyFormatAndName() {
    QFETCH(QString, name);
    QFETCH(QStringList, format);
    const QString sound = _folder.filePath("added/" + name);
    QVERIFY(MediaFixtures::ffmpeg(QStringList{"-f", "lavfi", "-i", "sine=frequency=880:duration=1"} + format, sound));
    auto editor = open(_stereo);
    QVERIFY(editor);
    editor->model->preview().moveTo(2000);
    awaitTask(editor->tools->addSound(sound));
    QCOMPARE(editor->model->message(), std::nullopt);
    // Compressed formats carry a little padding; the sound goes in whole, at the play line.
    QVERIFY(std::abs(editor->model->lengthMs() - 11000) < 60);
    QCOMPARE(editor->model->preview().playMs(), 2000);
    QVERIFY(QFile::exists(sound));
  }

  void aSoundFfmpegCannotReadChangesNothing() {
    const QString bad = _folder.filePath("added/not a sound.m4a");
    // A 23-byte text file with an .m4a name.
    QVERIFY(MediaFixtures::bytes(bad, QByteArray("this is no sound at all", 23)));
    auto editor = open(_stereo);
    QVERIFY(editor);
    awaitTask(editor->tools->addSound(bad));
    QCOMPARE(editor->model->message(), std::optional<QString>("Could not change the sound."));
    QCOMPARE(editor->model->history().size(), 1);
    QCOMPARE(editor->model->lengthMs(), 10000);
  }

  void aCancelledToolChangesNothing() {
    auto editor = open(_stereo);
    QVERIFY(editor);
    TestSounds::EndlessWav endless(_folder.filePath("endless.wav"));
    QVERIFY(endless.ready());
    // The tool is started without awaiting, so it is still busy when cancel comes.
    QCoro::Task<> adding = editor->tools->addSound(_folder.filePath("endless.wav"));
    QCOMPARE(editor->model->busy(), std::optional<QString>("Adding the sound…"));
    // Cancel waits until the runner reports one running process, for up to 10 s.
    QTRY_COMPARE_WITH_TIMEOUT(_runner.runningCount(), 1, 10000);
    editor->model->cancel();
    // Awaiting the cancelled task lets it finish with the cancel message and no new step.
    awaitTask(std::move(adding));
    QCOMPARE(editor->model->message(), std::optional<QString>("Cancelled. Nothing was changed."));
    QCOMPARE(editor->model->history().size(), 1);
    QCOMPARE(editor->model->lengthMs(), 10000);
  }

  void aCutWhoseClipFailsDeletesNothing() {
    auto editor = open(_stereo);
    QVERIFY(editor);
    AudioEditModel& model = *editor->model;
    // A working file that went bad under the editor: the clip cannot be made from it.
    QVERIFY(MediaFixtures::bytes(current(*editor), QByteArray(4096, 'x')));
    int operations = 0;
    bool wasBusy = false;
    // Counts operations as moves from not busy to busy. Exactly one means the clip step failed and
    // the delete step never began.
    connect(&model, &ChangeNotifier::changed, this, [&] {
      if (model.busy() && !wasBusy) ++operations;
      wasBusy = model.busy().has_value();
    });
    model.setSelection(SoundRange{1000, 2500});
    awaitTask(editor->tools->cut());
    QCOMPARE(model.message(), std::optional<QString>("Could not change the sound."));
    QCOMPARE(operations, 1);  // the delete step never started
    QCOMPARE(model.history().size(), 1);
    QCOMPARE(model.clip(), std::nullopt);
    // The failure leaves the selection as it was and makes no clip.
    QCOMPARE(model.selection(), std::optional(SoundRange{1000, 2500}));
  }
};

// A QCoreApplication without a GUI gives the event loop that awaitTask and the QTRY waits run on.
QTEST_GUILESS_MAIN(EditorToolsTest)
#include "editor_tools_test.moc"
