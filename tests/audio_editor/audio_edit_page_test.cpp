/*
 * Tests the editor's page over its model. Each visit runs editAudioRecording on its own Navigator,
 * as the recordings page does, and the result and callbacks land in a Heard that outlives the
 * window. open() clears any draft unless resuming, starts the visit, and waits up to 20 s for the
 * model's sound. Tests then drive the page through keys on the waveform, mouse actions, the tool
 * cards and dialogs, and most end by popping the page and awaiting the visit task. FFmpeg runs are
 * real; the engine is built with its clockOnly output.
 */
#include "audio_editor/audio_edit_page.h"
#include "audio_editor/editor_tool_cards.h"
#include "audio_editor/editor_tool_dialogs.h"
#include "audio_editor/editor_tool_rules.h"
#include "audio_editor/output_settings_card.h"
#include "audio_editor/sound_steps.h"
#include "audio_editor/sound_waveform.h"
#include "audio_editor/time_ruler.h"
#include "ffmpeg/media_conversion.h"
#include "ffmpeg/test_sounds.h"
#include "media/editor_files.h"
#include "media/media_drafts.h"
#include "platform/audio/audio_engine.h"
#include "platform/ffmpeg_runner.h"
#include "support/await_task.h"
#include "support/screenshots.h"
#include "support/shown_buttons.h"
#include "ui/app_bar/kelvo_app_bar.h"
#include "ui/dialogs/kelvo_bar_confirm.h"
#include "ui/dialogs/kelvo_dialog_frame.h"
#include "ui/dialogs/kelvo_text_dialog.h"
#include "ui/kit/kelvo_clamped_text.h"
#include "ui/kit/kelvo_fold_card.h"
#include "ui/kit/kelvo_folds.h"
#include "ui/kit/kelvo_panel.h"
#include "ui/notification/notification_bar.h"
#include "ui/theme/style/kelvo_style.h"
#include "ui/navigator/navigator.h"
#include "ui/theme/style/kelvo_style.h"
#include "ui/theme/text_size.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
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
  // The engine is built with its clockOnly output and shared by every visit; the voice checks ask
  // it whether a preview's voice handle is still valid.
  AudioEngine _engine{AudioEngine::Output::clockOnly};
  FfmpegRunner _runner;
  // These are built in initTestCase under the temporary folder; EditorFiles holds onto *_drafts.
  std::unique_ptr<MediaConversion> _conversion;
  std::unique_ptr<MediaDrafts> _drafts;
  std::unique_ptr<EditorFiles> _files;

  // What the caller of the editor hears; it outlives the window, as the caller does.
  struct Heard {
    // The outer optional stays empty until the visit ends. The inner one is empty when the page
    // was left without Done, and otherwise holds the path of the edited file.
    std::optional<std::optional<QString>> result;
    QStringList renamedTo;
    QStringList newSounds;
  };
  struct Visit {
    // Held by pointer so that the window-closing test can still read it after the Visit, and its
    // navigator, are destroyed.
    std::shared_ptr<Heard> heard = std::make_shared<Heard>();
    Navigator navigator;
    AudioEditPage* page() const { return navigator.findChild<AudioEditPage*>(); }
  };
  static QCoro::Task<> openInto(std::shared_ptr<Heard> heard, Navigator* navigator, QString path,
                                AudioEditModel::Parts parts) {
    // Both callbacks only record what they are given, so tests can check renames and split-off
    // sounds afterwards.
    AudioEditPage::OnRename onRename = [heard](QString name) -> QCoro::Task<> {
      heard->renamedTo << name;
      co_return;
    };
    AudioEditPage::OnNewSound onNewSound = [heard](QString file) -> QCoro::Task<> {
      heard->newSounds << file;
      co_return;
    };
    const std::optional<EditedSound> edited =
        co_await editAudioRecording(navigator, path, onNewSound, "Talk", onRename, parts);
    // The visit's result is reduced to the edited file's path, or to an empty inner optional when
    // nothing came back.
    heard->result = edited ? std::optional<QString>(edited->path) : std::nullopt;
  }
  // A visit starts from the recording itself unless it resumes: a visit left earlier kept its draft.
  std::unique_ptr<Visit> open(QCoro::Task<>& running, QString recording = {}, bool resume = false) {
    if (recording.isEmpty()) recording = _recording;
    // Without resuming, any draft a previous test left for this recording is cleared, so the visit
    // starts from the file itself.
    if (!resume) awaitTask(_drafts->clear(recording));
    auto visit = std::make_unique<Visit>();
    visit->navigator.resize(800, 900);
    // A plain root page sits under the editor, so popping the editor leaves the navigator with a
    // page.
    visit->navigator.push(new PageRoute([] { return new QWidget; }, {"/", {}}));
    visit->navigator.show();
    running = openInto(visit->heard, &visit->navigator, recording,
                       {&_engine, _conversion.get(), &_runner, _drafts.get(), _files.get()});
    // Checked straight after the task starts, so the editor page must be pushed before the task
    // first suspends. Otherwise open() returns null and the test's QVERIFY fails.
    if (!visit->page()) return {};
    AudioEditPage* page = visit->page();
    if (!QTest::qWaitFor([page] { return page->model().sound() != nullptr; }, 20000)) return {};
    return visit;
  }
  static void key(AudioEditPage* page, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    // Keys go to the waveform because that is where the editor's shortcuts are taken; the
    // clipboard test shows that Delete on a tool button does nothing.
    QTest::keyClick(page->waveform(), Qt::Key(key), modifiers);
  }
  // The button of the open dialog with that label.
  static QPushButton* dialogButton(Navigator& navigator, const QString& label) {
    // The global helper is named with :: because this member of the same name hides it.
    return ::dialogButton(&navigator, label);
  }
  // The labels of a card's tool buttons in the order they are laid out.
  static QStringList labelsIn(KelvoFoldCard* card) {
    // Only visible outlined buttons count as tools, so a hidden "Make mono" is left out of the
    // list.
    QStringList labels;
    QList<QPushButton*> buttons = card->findChildren<QPushButton*>();
    for (QPushButton* button : buttons)
      if (!button->isHidden() && KelvoStyle::buttonKind(button) == ButtonKind::outlined)
        labels << button->text();
    return labels;
  }

 private slots:
  void initTestCase() {
    // The style is installed before any widget is made, since the button kinds and icons the tests
    // read come from it.
    KelvoStyle::install(*qApp);
    _conversion = std::make_unique<MediaConversion>(_runner, _folder.filePath("scratch"));
    _drafts = std::make_unique<MediaDrafts>(_folder.filePath("support/drafts"));
    _files = std::make_unique<EditorFiles>(*_drafts, _folder.filePath("support"));
    _recording = _folder.filePath("Talk.wav");
    // The recording is 10 s of two-channel tone, which is why "Make mono" is offered later.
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
    QCOMPARE(page->playButton()->toolTip(), QString("Play (Space)"));
    QVERIFY(!page->undoButton()->isEnabled() && !page->redoButton()->isEnabled());
    QVERIFY(page->doneButton()->hasAction());
    QVERIFY(page->busyRow()->isHidden());
    // The waveform is drawn from 1000 peaks, and the overview shows the whole 0..10000 ms.
    QCOMPARE(page->waveform()->painter().peaks->size(), 1000);
    QCOMPARE(page->overview()->painter().window, std::optional(SoundRange{0, 10000}));

    // A drag across the waveform selects and says so.
    QWidget* wave = page->waveform();
    const int y = wave->height() / 2;
    // Dragging from a tenth to three tenths of the width selects about 1..3 s.
    QTest::mousePress(wave, Qt::LeftButton, {}, QPoint(wave->width() / 10, y));
    QTest::mouseMove(wave, QPoint(wave->width() / 5, y));
    QTest::mouseMove(wave, QPoint(wave->width() * 3 / 10, y));
    QTest::mouseRelease(wave, Qt::LeftButton, {}, QPoint(wave->width() * 3 / 10, y));
    QVERIFY(page->model().selection());
    QVERIFY(page->selectionLabel()->text().startsWith("Selected "));
    QCOMPARE(page->playButton()->toolTip(), QString("Play the selection (Space)"));
    QCOMPARE(page->selectButton()->toolTip(), QString("Select none (Esc)"));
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
    // Ctrl+A selects all 10000 ms. End, Left, Home and Right then move the line by whole seconds:
    // 10000, 9000, then 0 and 1000.
    QCOMPARE(model.selection(), std::optional(SoundRange{0, 10000}));
    key(page, Qt::Key_Escape);
    QCOMPARE(model.selection(), std::nullopt);
    key(page, Qt::Key_End);
    QCOMPARE(model.preview().playMs(), 10000);
    key(page, Qt::Key_Left);
    QCOMPARE(model.preview().playMs(), 9000);
    key(page, Qt::Key_Home);
    key(page, Qt::Key_Right);
    QCOMPARE(model.preview().playMs(), 1000);
    key(page, Qt::Key_Plus);
    // Plus halves the window to 2500..7500, centred on the sound's middle rather than the play
    // line at 1000; Minus restores 0..10000.
    QCOMPARE(model.window(), (SoundRange{2500, 7500}));
    key(page, Qt::Key_Minus);
    QCOMPARE(model.window(), (SoundRange{0, 10000}));
    key(page, Qt::Key_Space);
    QVERIFY(model.preview().playing());
    QCOMPARE(page->playButton()->toolTip(), QString("Pause (Space)"));
    key(page, Qt::Key_Space);
    QVERIFY(!model.preview().playing());

    // A step, then undo and both redo keys.
    const SoundStep cut = SoundSteps::remove(0, 4000);
    awaitTask(model.step("Deleting…", cut));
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

  // Undo and Redo say in their tooltips which step they take back or bring back, and the
  // step's label outlasts leaving the editor.
  void undoAndRedoNameTheirStep() {
    QCoro::Task<> running;
    auto visit = open(running);
    QVERIFY(visit);
    AudioEditPage* page = visit->page();
    QToolButton* undo = page->undoButton();
    QToolButton* redo = page->redoButton();
    QCOMPARE(undo->toolTip(), QString("Undo (Ctrl+Z)"));
    QCOMPARE(redo->toolTip(), QString("Redo (Ctrl+Shift+Z)"));
    QWidget* wave = page->waveform();
    const int y = wave->height() / 2;
    QTest::mousePress(wave, Qt::LeftButton, {}, QPoint(wave->width() / 10, y));
    QTest::mouseMove(wave, QPoint(wave->width() * 3 / 10, y));
    QTest::mouseRelease(wave, Qt::LeftButton, {}, QPoint(wave->width() * 3 / 10, y));
    QVERIFY(page->model().selection());
    QTest::mouseClick(page->toolCards()->button("Cut"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(undo->isEnabled(), 20000);
    // The tooltip names the step, but the accessible name stays plain "Undo", and likewise for
    // Redo.
    QCOMPARE(undo->toolTip(), QString("Undo Cut (Ctrl+Z)"));
    QCOMPARE(redo->toolTip(), QString("Redo (Ctrl+Shift+Z)"));
    QCOMPARE(undo->accessibleName(), QString("Undo"));

    QTest::mouseClick(undo, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(redo->isEnabled(), 20000);
    QCOMPARE(page->model().lengthMs(), 10000);
    QCOMPARE(redo->toolTip(), QString("Redo Cut (Ctrl+Shift+Z)"));
    QCOMPARE(undo->toolTip(), QString("Undo (Ctrl+Z)"));
    QCOMPARE(redo->accessibleName(), QString("Redo"));
    QTest::mouseClick(redo, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(undo->isEnabled() && !page->model().busy(), 20000);
    QCOMPARE(undo->toolTip(), QString("Undo Cut (Ctrl+Z)"));
    visit->navigator.pop();
    awaitTask(std::move(running));

    // Back from the draft: the step shown is still the Cut; a new step is undone by name.
    QCoro::Task<> resumed;
    // The resumed visit's history starts at the saved step, so its label is "Cut" but Undo is off.
    // A new Delete is then undone and redone by its name.
    visit = open(resumed, {}, true);
    QVERIFY(visit);
    page = visit->page();
    QCOMPARE(page->model().history().currentLabel(), QString("Cut"));
    QVERIFY(!page->undoButton()->isEnabled());
    QCOMPARE(page->undoButton()->toolTip(), QString("Undo (Ctrl+Z)"));
    page->model().setSelection(SoundRange{0, 1000});
    key(page, Qt::Key_Delete);
    QTRY_VERIFY_WITH_TIMEOUT(page->undoButton()->isEnabled(), 20000);
    QCOMPARE(page->undoButton()->toolTip(), QString("Undo Delete (Ctrl+Z)"));
    key(page, Qt::Key_Z, Qt::ControlModifier);
    QTRY_VERIFY_WITH_TIMEOUT(page->redoButton()->isEnabled(), 20000);
    QCOMPARE(page->redoButton()->toolTip(), QString("Redo Delete (Ctrl+Shift+Z)"));
    visit->navigator.pop();
    awaitTask(std::move(resumed));
  }

  // The editor takes the whole window: the waveform spans its width on a wide screen and
  // grows with its height, and the ruler over it names the times in view as the zoom changes;
  // a click on the ruler moves the play line and keeps the selection.
  void theRulerAndTheWaveformUseTheWindow() {
    // Folded tool cards want the same height at every window height.
    const QStringList folds{"audio_edit.tools.edit", "audio_edit.tools.effects", "audio_edit.tools.output"};
    QHash<QString, bool> were;
    for (const QString& fold : folds) {
      were.insert(fold, KelvoFolds::instance().isOpen(fold));
      KelvoFolds::instance().set(fold, false);
    }
    QCoro::Task<> running;
    auto visit = open(running);
    QVERIFY(visit);
    AudioEditPage* page = visit->page();
    AudioEditModel& model = page->model();
    TimeRuler* ruler = page->ruler();
    SoundWaveform* wave = page->waveform();

    visit->navigator.resize(1920, 1000);
    screenshots::settle();
    // The waveform fills the width less 16 px on each side, with the ruler of the same width
    // sitting directly above it.
    QCOMPARE(wave->width(), 1920 - 2 * 16);
    QCOMPARE(ruler->geometry().left(), wave->geometry().left());
    QCOMPARE(ruler->width(), wave->width());
    QCOMPARE(ruler->geometry().bottom() + 1, wave->geometry().top());
    const int shorter = wave->height();
    QVERIFY(shorter >= 160);
    visit->navigator.resize(1920, 1300);
    screenshots::settle();
    // The 300 px added to the window's height all go to the waveform.
    QCOMPARE(wave->height(), shorter + 300);
    snap(&visit->navigator, "editor-1920x1300");
    visit->navigator.resize(1280, 720);
    screenshots::settle();
    QVERIFY(wave->height() >= 160);
    snap(&visit->navigator, "editor-1280x720");

    // The whole ten seconds: a label every second at this width; zoomed in, every tenth.
    QCOMPARE(ruler->labels().mid(0, 3), QStringList({"0:00", "0:01", "0:02"}));
    // Three Plus presses halve the 10000 ms window each time, to 5000, 2500 and then 1250, where
    // the labels show tenths such as "0:04.3".
    for (int step = 0; step < 3; ++step) key(page, Qt::Key_Plus);
    QCOMPARE(model.window().span(), 1250);
    for (const QString& label : ruler->labels()) {
      QVERIFY2(QRegularExpression("^0:0\\d\\.\\d$").match(label).hasMatch(), qPrintable(label));
    }
    QVERIFY(ruler->labels().size() >= 3);
    for (int step = 0; step < 3; ++step) key(page, Qt::Key_Minus);

    key(page, Qt::Key_A, Qt::ControlModifier);
    // A click a quarter along the ruler puts the line at 2500 ms, within 10 ms, and leaves the
    // Ctrl+A selection alone.
    QTest::mouseClick(ruler, Qt::LeftButton, {}, QPoint(ruler->width() / 4, ruler->height() / 2));
    QVERIFY(std::abs(model.preview().playMs() - 2500) <= 10);
    QCOMPARE(model.selection(), std::optional(SoundRange{0, 10000}));
    // Dragging along it follows the pointer.
    QTest::mousePress(ruler, Qt::LeftButton, {}, QPoint(10, 5));
    QTest::mouseMove(ruler, QPoint(ruler->width() * 3 / 4, 5));
    QVERIFY(std::abs(model.preview().playMs() - 7500) <= 10);
    QTest::mouseRelease(ruler, Qt::LeftButton, {}, QPoint(ruler->width() * 3 / 4, 5));
    visit->navigator.pop();
    awaitTask(std::move(running));
    for (const QString& fold : folds) KelvoFolds::instance().set(fold, were.value(fold));
  }

  void theBusyRowCancelsTheRunningStep() {
    QCoro::Task<> running;
    auto visit = open(running);
    QVERIFY(visit);
    AudioEditPage* page = visit->page();
    // The paste reads an endless WAV, so FFmpeg keeps running until cancelled; the page disables
    // play, Done and the sliders meanwhile.
    TestSounds::EndlessWav endless(_folder.filePath("endless.wav"));
    QVERIFY(endless.ready());
    const SoundStep paste = SoundSteps::paste(1000, 1000);
    QCoro::Task<> step = page->model().step("Pasting…", paste, {.other = _folder.filePath("endless.wav")});
    QVERIFY(!page->busyRow()->isHidden());
    QCOMPARE(page->busyLabel()->text(), QString("Pasting…"));
    QVERIFY(!page->playButton()->isEnabled() && !page->doneButton()->hasAction());
    QVERIFY(!page->outputCard()->volumeSlider()->isEnabled());
    QTRY_COMPARE_WITH_TIMEOUT(_runner.runningCount(), 1, 10000);
    // Escape sends the same cancel request as the button: the label turns to "Cancelling…" and
    // Cancel is disabled until the run ends.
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
    QCOMPARE(page->model().preview().volume(), 1.5);
    QCOMPARE(page->model().preview().speed(), 1.5);
    QCOMPARE(page->model().preview().semitones(), -3.0);
    QVERIFY(output->findChild<QLabel*>() != nullptr);
    const auto texts = [output] {
      QStringList all;
      for (QLabel* label : output->findChildren<QLabel*>()) all << label->text();
      return all;
    };
    // The 10 s sound at speed 1.5 saves as 6.67 s, shown truncated as "0:06.6". The semitone label
    // uses the minus sign U+2212, not a hyphen.
    QVERIFY2(texts().contains("Saved length: 0:06.6."), qPrintable(texts().join(" | ")));
    QVERIFY(texts().contains(QString("\u2212") + "3 semitones"));

    // "Done" while the preview plays stops it, renders and closes with the new file.
    page->model().preview().playPause();
    QVERIFY(page->model().preview().playing());
    // The voice handle is kept so that, after Done, the test can check that the engine let it go.
    const quint32 voice = page->model().preview().voice();
    page->doneButton()->button()->click();
    QVERIFY(!page->model().preview().playing());
    awaitTask(std::move(running));
    QVERIFY(!_engine.isValidVoiceHandle(voice));
    QVERIFY(visit->heard->result && *visit->heard->result);
    QVERIFY(**visit->heard->result != _recording);
    QVERIFY(QFile::exists(**visit->heard->result));
  }

  void theWindowClosingWhileItPlays() {
    QCoro::Task<> running;
    auto visit = open(running);
    QVERIFY(visit);
    visit->page()->model().preview().playPause();
    QVERIFY(visit->page()->model().preview().playing());
    const std::shared_ptr<Heard> heard = visit->heard;
    const quint32 voice = visit->page()->model().preview().voice();
    // Destroying the Visit takes the navigator and page with it. The task still finishes with an
    // empty inner result, and the voice is released, though perhaps not at once, hence QTRY.
    visit.reset();  // the navigator and the page go, as when the program closes
    awaitTask(std::move(running));
    QVERIFY(heard->result && !*heard->result);
    QTRY_VERIFY(!_engine.isValidVoiceHandle(voice));  // the voice was let go
  }

  void theToolCards() {
    QCoro::Task<> running;
    auto visit = open(running);
    QVERIFY(visit);
    AudioEditPage* page = visit->page();
    EditorToolCards* cards = page->toolCards();
    // Each card keeps its open state under its fold key, the same keys the ruler test closes.
    QCOMPARE(cards->editCard()->foldKey(), QString("audio_edit.tools.edit"));
    QCOMPARE(cards->editCard()->panel()->title(), QString("Edit"));
    QCOMPARE(cards->editCard()->summary(), QString("Cut, copy, paste, delete, trim, silence, split"));
    QCOMPARE(cards->effectsCard()->foldKey(), QString("audio_edit.tools.effects"));
    QCOMPARE(cards->effectsCard()->panel()->title(), QString("Effects"));
    QCOMPARE(labelsIn(cards->editCard()),
             (QStringList{"Cut", "Copy", "Paste", "Delete", "Keep only the selection", "Silence", "Put in silence",
                          "Add a sound", "Split at the play line", "Selection as a new sound"}));
    const QStringList effects{"Fade in",       "Fade out",      "Normalize",   "Louder or quieter",
                              "Even out loudness", "Reduce noise", "Reduce noise (strong)", "Remove rumble",
                              "Remove hiss",   "Clearer voice", "Bass and treble", "Speed",
                              "Echo",          "Room",          "Reverse",     "Remove pauses",
                              "Make mono"};
    QCOMPARE(labelsIn(cards->effectsCard()), effects);  // two channels: "Make mono" is offered
    // Every edit tool and effect is checked for a matching accessible name, a tooltip, an 18×18
    // icon, and being enabled while idle.
    for (const QString& label : labelsIn(cards->editCard()) + effects) {
      QPushButton* button = cards->button(label);
      QCOMPARE(button->accessibleName(), label);
      QVERIFY2(!button->toolTip().isEmpty(), qPrintable(label));
      QCOMPARE(button->iconSize(), QSize(18, 18));
      QVERIFY(button->isEnabled());
    }

    // A tool that needs a selection only says so.
    cards->button("Cut")->click();
    QCOMPARE(NotificationBar::currentText(), std::optional(EditorToolRules::kSelectFirst));
    QCOMPARE(page->model().history().size(), 1);

    // Every tool waits while an operation runs.
    TestSounds::EndlessWav endless(_folder.filePath("endless-tools.wav"));
    QVERIFY(endless.ready());
    // The sound picker is replaced so that "Add a sound" reads the endless WAV and stays busy long
    // enough to check that the tools are disabled.
    cards->setAskForSound([this](QWidget*) -> QCoro::Task<std::optional<QString>> {
      co_return _folder.filePath("endless-tools.wav");
    });
    cards->button("Add a sound")->click();
    QTRY_COMPARE(page->busyLabel()->text(), QString("Adding the sound…"));
    for (const QString& label : effects) QVERIFY2(!cards->button(label)->isEnabled(), qPrintable(label));
    QVERIFY(!cards->button("Cut")->isEnabled());
    QTRY_COMPARE_WITH_TIMEOUT(_runner.runningCount(), 1, 10000);
    page->cancelButton()->click();
    QTRY_VERIFY(page->busyRow()->isHidden());
    QCOMPARE(page->messageLabel()->text(), QString("Cancelled. Nothing was changed."));
    QVERIFY(cards->button("Cut")->isEnabled());
    QCOMPARE(page->model().history().size(), 1);
    visit->navigator.pop();
    awaitTask(std::move(running));
  }

  void makeMonoIsNotOfferedForOneChannel() {
    const QString mono = _folder.filePath("Mono.wav");
    QVERIFY(TestSounds::tone(mono, 1, 1));
    QCoro::Task<> running;
    auto visit = open(running, mono);
    QVERIFY(visit);
    // On a one-channel tone, "Make mono" is hidden, so labelsIn skips it.
    QVERIFY(visit->page()->toolCards()->button("Make mono")->isHidden());
    QVERIFY(!labelsIn(visit->page()->toolCards()->effectsCard()).contains("Make mono"));
    visit->navigator.pop();
    awaitTask(std::move(running));
  }

  void theNumberDialogs() {
    QCoro::Task<> running;
    auto visit = open(running);
    QVERIFY(visit);
    AudioEditPage* page = visit->page();
    AudioEditModel& model = page->model();
    EditorToolCards* cards = page->toolCards();
    Navigator& navigator = visit->navigator;

    // "Louder or quieter": the line and the slider's label follow the slider.
    cards->button("Louder or quieter")->click();
    NumberChooser* chooser = nullptr;
    QTRY_VERIFY((chooser = navigator.findChild<NumberChooser*>()));
    QCOMPARE(navigator.findChild<KelvoDialogFrame*>()->titleText()->text(), QString("Louder or quieter"));
    // The dialog opens at +6 dB; moving the slider to 17 shows -3 dB in both the line and the
    // tooltip, and Apply adds one step.
    QCOMPARE(chooser->lineLabel()->text(), QString("Change the whole sound by: +6 dB"));
    chooser->slider()->setValue(17);
    QCOMPARE(chooser->lineLabel()->text(), QString("Change the whole sound by: -3 dB"));
    QCOMPARE(chooser->slider()->toolTip(), QString("-3 dB"));
    dialogButton(navigator, "Apply")->click();
    QTRY_COMPARE_WITH_TIMEOUT(model.history().size(), 2, 20000);
    QTRY_VERIFY(!model.busy());
    QCOMPARE(model.message(), std::nullopt);

    // "Cancel" changes nothing.
    QTRY_VERIFY(!navigator.findChild<KelvoDialogFrame*>());
    cards->button("Speed")->click();
    QTRY_VERIFY((chooser = navigator.findChild<NumberChooser*>()));
    QCOMPARE(chooser->lineLabel()->text(), QString("Play the whole sound at, the pitch kept: 1.25×"));
    dialogButton(navigator, "Cancel")->click();
    QTRY_VERIFY(!navigator.findChild<KelvoDialogFrame*>());
    // The short wait gives a step time to start had Cancel started one; the history must stay at
    // 2.
    QTest::qWait(50);
    QCOMPARE(model.history().size(), 2);

    // "Put in silence" at the start puts the silence first and selects it.
    model.preview().moveTo(0);
    cards->button("Put in silence")->click();
    QTRY_VERIFY((chooser = navigator.findChild<NumberChooser*>()));
    QCOMPARE(chooser->lineLabel()->text(), QString("Seconds of silence at the play line: 1.0 s"));
    dialogButton(navigator, "Apply")->click();
    QTRY_COMPARE_WITH_TIMEOUT(model.history().size(), 3, 20000);
    QTRY_VERIFY(!model.busy());
    QCOMPARE(model.lengthMs(), 11000);
    QCOMPARE(model.selection(), std::optional(SoundRange{0, 1000}));

    // "Bass and treble" left at 0 runs nothing; one gain moved runs the effect.
    QTRY_VERIFY(!navigator.findChild<KelvoDialogFrame*>());
    cards->button("Bass and treble")->click();
    QTRY_COMPARE(navigator.findChildren<NumberChooser*>().size(), 2);
    QCOMPARE(navigator.findChildren<NumberChooser*>().first()->lineLabel()->text(), QString("Bass: 0 dB"));
    // Apply with both gains at 0 dB runs nothing, so the history stays at 3. Moving treble to +3
    // dB makes the next Apply add a fourth entry.
    dialogButton(navigator, "Apply")->click();
    QTRY_VERIFY(!navigator.findChild<KelvoDialogFrame*>());
    QTest::qWait(50);
    QCOMPARE(model.history().size(), 3);
    cards->button("Bass and treble")->click();
    QTRY_COMPARE(navigator.findChildren<NumberChooser*>().size(), 2);
    navigator.findChildren<NumberChooser*>().last()->slider()->setValue(15);  // treble +3 dB
    QCOMPARE(navigator.findChildren<NumberChooser*>().last()->lineLabel()->text(), QString("Treble: +3 dB"));
    dialogButton(navigator, "Apply")->click();
    QTRY_COMPARE_WITH_TIMEOUT(model.history().size(), 4, 20000);
    QTRY_VERIFY(!model.busy());
    QCOMPARE(model.message(), std::nullopt);
    visit->navigator.pop();
    awaitTask(std::move(running));
  }

  void theClipboardKeysWorkOnTheWaveform() {
    QCoro::Task<> running;
    auto visit = open(running);
    QVERIFY(visit);
    AudioEditPage* page = visit->page();
    AudioEditModel& model = page->model();
    model.setSelection(SoundRange{1000, 2500});
    // Copying 1000..2500 fills the clip without a step. Cut leaves 8500, paste brings back 10000,
    // and deleting 0..4000 leaves 6000, so the history holds the base plus three steps.
    key(page, Qt::Key_C, Qt::ControlModifier);
    QTRY_VERIFY(model.clip().has_value() && !model.busy());
    key(page, Qt::Key_X, Qt::ControlModifier);
    QTRY_COMPARE_WITH_TIMEOUT(model.lengthMs(), 8500, 20000);
    QTRY_VERIFY(!model.busy());
    key(page, Qt::Key_V, Qt::ControlModifier);
    QTRY_COMPARE_WITH_TIMEOUT(model.lengthMs(), 10000, 20000);
    QTRY_VERIFY(!model.busy());
    model.setSelection(SoundRange{0, 4000});
    key(page, Qt::Key_Delete);
    QTRY_COMPARE_WITH_TIMEOUT(model.lengthMs(), 6000, 20000);
    QTRY_VERIFY(!model.busy());

    // Elsewhere Delete is not the waveform's.
    model.setSelection(SoundRange{0, 1000});
    page->toolCards()->button("Cut")->setFocus();
    // With focus on a tool button, Delete is not taken by the waveform, so the length and history
    // stay as they were.
    QTest::keyClick(page->toolCards()->button("Cut"), Qt::Key_Delete);
    QTest::qWait(100);
    QCOMPARE(model.history().size(), 4);
    QCOMPARE(model.lengthMs(), 6000);
    visit->navigator.pop();
    awaitTask(std::move(running));
  }

  void addASoundAndSplitFromTheCards() {
    QCoro::Task<> running;
    auto visit = open(running);
    QVERIFY(visit);
    AudioEditPage* page = visit->page();
    AudioEditModel& model = page->model();
    EditorToolCards* cards = page->toolCards();
    const QString added = _folder.filePath("added one.wav");
    QVERIFY(TestSounds::tone(added, 1, 1));
    std::optional<QString> picked;
    cards->setAskForSound([&picked](QWidget*) -> QCoro::Task<std::optional<QString>> {
      co_return std::optional<QString>(picked);  // a copy: co_return would move from it
    });
    cards->button("Add a sound")->click();  // the dialog closed without a file: nothing
    QTest::qWait(50);
    QCOMPARE(model.history().size(), 1);
    picked = added;
    cards->button("Add a sound")->click();
    // Adding the 1 s file makes the sound 11000 ms.
    QTRY_COMPARE_WITH_TIMEOUT(model.lengthMs(), 11000, 20000);
    QTRY_VERIFY(!model.busy());

    model.preview().moveTo(4000);
    // Splitting at 4000 leaves the editor with 4000 ms and reports one new file, which exists,
    // through onNewSound.
    cards->button("Split at the play line")->click();
    QTRY_COMPARE_WITH_TIMEOUT(model.lengthMs(), 4000, 20000);
    QTRY_COMPARE(NotificationBar::currentText(), std::optional(EditorToolRules::kSplitDone));
    QCOMPARE(visit->heard->newSounds.size(), 1);
    QVERIFY(QFile::exists(visit->heard->newSounds.first()));
    visit->navigator.pop();
    awaitTask(std::move(running));
  }

  void renamingTakesOutWhatANameCannotHold_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("renamed");
    QTest::addColumn<QString>("title");
    // Spaces at the ends are trimmed and slashes, colons and quotes are removed, so " A/b:c "d" "
    // becomes "Abc d". A name left empty, or the same as the current one, renames nothing and
    // keeps the title "Talk".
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
    // The field is set directly and confirmed; the short wait after the dialog closes lets the
    // rename callback run before it is checked.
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

// A full application is created because the tests show windows and widgets.
QTEST_MAIN(AudioEditPageTest)
#include "audio_edit_page_test.moc"
