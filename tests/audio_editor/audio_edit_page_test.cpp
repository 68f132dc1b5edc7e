#include "audio_editor/audio_edit_page.h"
#include "audio_editor/output_settings_card.h"
#include "audio_editor/sound_steps.h"
#include "audio_editor/sound_waveform.h"
#include "ffmpeg/media_conversion.h"
#include "ffmpeg/test_sounds.h"
#include "media/media_drafts.h"
#include "platform/audio/audio_engine.h"
#include "platform/ffmpeg_runner.h"
#include "support/await_task.h"
#include "support/screenshots.h"
#include "ui/app_bar/kelvo_app_bar.h"
#include "ui/dialogs/kelvo_bar_confirm.h"
#include "ui/dialogs/kelvo_text_dialog.h"
#include "ui/navigator/navigator.h"
#include "ui/theme/style/kelvo_style.h"
#include "ui/theme/text_size.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <memory>

// The editor's screen over its model, opened on a navigator as the recordings page opens it,
// with the real ffmpeg and the engine playing against its clock.
class AudioEditPageTest : public QObject {
  Q_OBJECT
 private:
  QTemporaryDir _folder;
  QString _recording;  // 10 s of tone
  AudioEngine _engine{AudioEngine::Output::clockOnly};
  FfmpegRunner _runner;
  std::unique_ptr<MediaConversion> _conversion;
  std::unique_ptr<MediaDrafts> _drafts;

  // What the caller of the editor hears; it outlives the window, as the caller does.
  struct Heard {
    std::optional<std::optional<QString>> result;
    QStringList renamedTo;
  };
  struct Visit {
    std::shared_ptr<Heard> heard = std::make_shared<Heard>();
    Navigator navigator;
    AudioEditPage* page() const { return navigator.findChild<AudioEditPage*>(); }
  };
  static QCoro::Task<> openInto(std::shared_ptr<Heard> heard, Navigator* navigator, QString path,
                                AudioEditModel::Parts parts) {
    AudioEditPage::OnRename onRename = [heard](QString name) -> QCoro::Task<> {
      heard->renamedTo << name;
      co_return;
    };
    heard->result = co_await editAudioRecording(navigator, path, {}, "Talk", onRename, parts);
  }
  // Every visit starts from the recording itself: a visit left earlier kept its draft.
  std::unique_ptr<Visit> open(QCoro::Task<>& running) {
    awaitTask(_drafts->clear(_recording));
    auto visit = std::make_unique<Visit>();
    visit->navigator.resize(800, 900);
    visit->navigator.push(new PageRoute([] { return new QWidget; }, {"/", {}}));
    visit->navigator.show();
    running = openInto(visit->heard, &visit->navigator, _recording,
                       {&_engine, _conversion.get(), &_runner, _drafts.get(), _folder.filePath("support")});
    if (!visit->page()) return {};
    AudioEditPage* page = visit->page();
    if (!QTest::qWaitFor([page] { return page->model().sound() != nullptr; }, 20000)) return {};
    return visit;
  }
  static void key(AudioEditPage* page, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(page->waveform(), Qt::Key(key), modifiers);
  }

 private slots:
  void initTestCase() {
    KelvoStyle::install(*qApp);
    _conversion = std::make_unique<MediaConversion>(_runner, _folder.filePath("scratch"));
    _drafts = std::make_unique<MediaDrafts>(_folder.filePath("support/drafts"));
    _recording = _folder.filePath("Talk.wav");
    QVERIFY(TestSounds::tone(_recording, 10, 2));
  }

  void theScreenShowsTheSound() {
    QCoro::Task<> running;
    auto visit = open(running);
    QVERIFY(visit);
    AudioEditPage* page = visit->page();
    QCOMPARE(page->appBar()->title(), QString("Talk"));
    QCOMPARE(page->positionLabel()->text(), QString("0:00.0 of 0:10.0"));
    QCOMPARE(page->selectionLabel()->text(), QString("Drag across the waveform to select"));
    QCOMPARE(page->playButton()->toolTip(), QString("Play"));
    QVERIFY(!page->undoButton()->isEnabled() && !page->redoButton()->isEnabled());
    QVERIFY(page->doneButton()->hasAction());
    QVERIFY(page->busyRow()->isHidden());
    QCOMPARE(page->waveform()->painter().peaks->size(), 1000);
    QCOMPARE(page->overview()->painter().window, std::optional(SoundRange{0, 10000}));

    // A drag across the waveform selects and says so.
    QWidget* wave = page->waveform();
    const int y = wave->height() / 2;
    QTest::mousePress(wave, Qt::LeftButton, {}, QPoint(wave->width() / 10, y));
    QTest::mouseMove(wave, QPoint(wave->width() / 5, y));
    QTest::mouseMove(wave, QPoint(wave->width() * 3 / 10, y));
    QTest::mouseRelease(wave, Qt::LeftButton, {}, QPoint(wave->width() * 3 / 10, y));
    QVERIFY(page->model().selection());
    QVERIFY(page->selectionLabel()->text().startsWith("Selected "));
    QCOMPARE(page->playButton()->toolTip(), QString("Play the selection"));
    QCOMPARE(page->selectButton()->toolTip(), QString("Select none"));
    snapAtTextSizes(&visit->navigator, "editor-selection");
    // A new text size (or theme) draws the icons again as the state has them.
    const QImage deselect = page->selectButton()->icon().pixmap(24, 24).toImage();
    const TextSize::Value was = TextSize::current().value();
    TextSize::current().set(was == TextSize::larger ? TextSize::standard : TextSize::larger);
    QCOMPARE(page->selectButton()->icon().pixmap(24, 24).toImage(), deselect);
    TextSize::current().set(was);
    visit->navigator.pop();
    awaitTask(std::move(running));
    QVERIFY(visit->heard->result && !*visit->heard->result);  // left without Done: nothing
  }

  void theKeyboard() {
    QCoro::Task<> running;
    auto visit = open(running);
    QVERIFY(visit);
    AudioEditPage* page = visit->page();
    AudioEditModel& model = page->model();
    key(page, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(model.selection(), std::optional(SoundRange{0, 10000}));
    key(page, Qt::Key_Escape);
    QCOMPARE(model.selection(), std::nullopt);
    key(page, Qt::Key_End);
    QCOMPARE(model.playMs(), 10000);
    key(page, Qt::Key_Left);
    QCOMPARE(model.playMs(), 9000);
    key(page, Qt::Key_Home);
    key(page, Qt::Key_Right);
    QCOMPARE(model.playMs(), 1000);
    key(page, Qt::Key_Plus);
    QCOMPARE(model.window(), (SoundRange{2500, 7500}));
    key(page, Qt::Key_Minus);
    QCOMPARE(model.window(), (SoundRange{0, 10000}));
    key(page, Qt::Key_Space);
    QVERIFY(model.playing());
    QCOMPARE(page->playButton()->toolTip(), QString("Pause"));
    key(page, Qt::Key_Space);
    QVERIFY(!model.playing());

    // A step, then undo and both redo keys.
    const SoundStep cut = SoundSteps::remove(0, 4000);
    awaitTask(model._step("Deleting…", cut));
    QCOMPARE(model.lengthMs(), 6000);
    QVERIFY(page->undoButton()->isEnabled());
    key(page, Qt::Key_Z, Qt::ControlModifier);
    QTRY_COMPARE(model.lengthMs(), 10000);
    QVERIFY(page->redoButton()->isEnabled());
    key(page, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QTRY_COMPARE(model.lengthMs(), 6000);
    key(page, Qt::Key_Z, Qt::ControlModifier);
    QTRY_COMPARE(model.lengthMs(), 10000);
    key(page, Qt::Key_Y, Qt::ControlModifier);
    QTRY_COMPARE(model.lengthMs(), 6000);
    visit->navigator.pop();
    awaitTask(std::move(running));
  }

  void theBusyRowCancelsTheRunningStep() {
    QCoro::Task<> running;
    auto visit = open(running);
    QVERIFY(visit);
    AudioEditPage* page = visit->page();
    TestSounds::EndlessWav endless(_folder.filePath("endless.wav"));
    QVERIFY(endless.ready());
    const SoundStep paste = SoundSteps::paste(1000, 1000);
    QCoro::Task<> step = page->model()._step("Pasting…", paste, {.other = _folder.filePath("endless.wav")});
    QVERIFY(!page->busyRow()->isHidden());
    QCOMPARE(page->busyLabel()->text(), QString("Pasting…"));
    QVERIFY(!page->playButton()->isEnabled() && !page->doneButton()->hasAction());
    QVERIFY(!page->outputCard()->volumeSlider()->isEnabled());
    QTRY_COMPARE_WITH_TIMEOUT(_runner.runningCount(), 1, 10000);
    key(page, Qt::Key_Escape);  // asks the run to stop, as Cancel does
    QCOMPARE(page->busyLabel()->text(), QString("Cancelling…"));
    QVERIFY(!page->cancelButton()->isEnabled());
    awaitTask(std::move(step));
    QVERIFY(page->busyRow()->isHidden());
    QCOMPARE(page->messageLabel()->text(), QString("Cancelled. Nothing was changed."));
    QCOMPARE(page->model().history().size(), 1);
    visit->navigator.pop();
    awaitTask(std::move(running));
  }

  void theOutputSettingsAndDone() {
    QCoro::Task<> running;
    auto visit = open(running);
    QVERIFY(visit);
    AudioEditPage* page = visit->page();
    OutputSettingsCard* output = page->outputCard();
    output->volumeSlider()->setValue(15);
    output->speedSlider()->setValue(30);
    output->pitchSlider()->setValue(-3);
    QCOMPARE(page->model().volume(), 1.5);
    QCOMPARE(page->model().speed(), 1.5);
    QCOMPARE(page->model().semitones(), -3.0);
    QVERIFY(output->findChild<QLabel*>() != nullptr);
    const auto texts = [output] {
      QStringList all;
      for (QLabel* label : output->findChildren<QLabel*>()) all << label->text();
      return all;
    };
    QVERIFY2(texts().contains("Saved length: 0:06.6."), qPrintable(texts().join(" | ")));
    QVERIFY(texts().contains(QString("\u2212") + "3 semitones"));

    // "Done" while playing asks to stop first; then it renders and closes with the new file.
    page->model()._playPause();
    page->doneButton()->button()->click();
    QCOMPARE(page->messageLabel()->text(), QString("Stop the sound you are playing first, then tap Done."));
    page->model()._playPause();
    page->doneButton()->button()->click();
    awaitTask(std::move(running));
    QVERIFY(visit->heard->result && *visit->heard->result);
    QVERIFY(**visit->heard->result != _recording);
    QVERIFY(QFile::exists(**visit->heard->result));
  }

  void theWindowClosingWhileItPlays() {
    QCoro::Task<> running;
    auto visit = open(running);
    QVERIFY(visit);
    visit->page()->model()._playPause();
    QVERIFY(visit->page()->model().playing());
    const std::shared_ptr<Heard> heard = visit->heard;
    const quint32 voice = visit->page()->model().voice();
    visit.reset();  // the navigator and the page go, as when the program closes
    awaitTask(std::move(running));
    QVERIFY(heard->result && !*heard->result);
    QTRY_VERIFY(!_engine.isValidVoiceHandle(voice));  // the voice was let go
  }

  void renamingTakesOutWhatANameCannotHold_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("renamed");
    QTest::addColumn<QString>("title");
    QTest::addRow("slashes, colons and quotes") << " A/b:c \"d\" " << QStringList{"Abc d"} << "Abc d";
    QTest::addRow("only such characters") << "/:*?" << QStringList{} << "Talk";
    QTest::addRow("the same name") << "Talk" << QStringList{} << "Talk";
  }
  void renamingTakesOutWhatANameCannotHold() {
    QFETCH(QString, typed);
    QCoro::Task<> running;
    auto visit = open(running);
    QVERIFY(visit);
    AudioEditPage* page = visit->page();
    page->renameButton()->click();
    KelvoTextDialog* dialog = nullptr;
    QTRY_VERIFY((dialog = visit->navigator.findChild<KelvoTextDialog*>()));
    qobject_cast<QLineEdit*>(dialog->field())->setText(typed);
    dialog->confirm();
    QTRY_VERIFY(!visit->navigator.findChild<KelvoTextDialog*>());
    QTest::qWait(50);
    QTEST(visit->heard->renamedTo, "renamed");
    QTEST(page->appBar()->title(), "title");
    visit->navigator.pop();
    awaitTask(std::move(running));
  }
};

QTEST_MAIN(AudioEditPageTest)
#include "audio_edit_page_test.moc"
