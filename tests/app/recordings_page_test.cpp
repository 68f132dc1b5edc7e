/*
 * Widget tests for the recordings page: the empty-folder and error messages, names and details of
 * real recordings, a lazy column that builds only visible rows, refreshing by F5, trackpad pull
 * and touch drag, rows following the transcription queue, keyboard focus through rename and
 * delete, and the now-playing bar. Some tests build the whole app window, which reads the
 * recordings folder under the Documents location and keeps its library, and find the page through
 * the navigator. Others build a page over their own library in a temporary folder. The helpers
 * read back what the user would see, ordering cards by their y position. Motion is turned off once
 * so that layouts settle without animation.
 */
#include "app/kelvo_suite_sound_recorder_app.h"
#include "app/recording_card.h"
#include "app/recordings_library.h"
#include "app/recordings_page.h"
#include "app/transcript_section.h"
#include "media/audio_bar.h"
#include "media/inline_audio.h"
#include "media/now_playing.h"
#include "support/scripted_transcriber.h"
#include "ui/dialogs/kelvo_dialog_frame.h"
#include "ui/kit/kelvo_clamped_text.h"
#include "ui/kit/kelvo_progress_bar.h"
#include "support/await_task.h"
#include "support/media_fixtures.h"
#include "ui/kit/kelvo_fab.h"
#include "ui/kit/lazy_column.h"
#include "ui/kit/motion.h"
#include "ui/navigator/navigator.h"
#include "ui/notification/notification_bar.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QStandardPaths>
#include <QToolButton>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using MediaFixtures::bytes;

namespace {
// Stands in for ffmpeg when lengths do not matter: every length is unknown.
QCoro::Task<std::optional<double>> noLength(QString) { co_return std::nullopt; }

// Only built, visible rows count. Keying by y returns the names from top to bottom.
QStringList shownNames(const RecordingsPage& page) {
  QMap<int, QString> byTop;
  for (QWidget* row : page.column()->builtRows()) {
    if (row->isVisible()) byTop.insert(row->y(), static_cast<RecordingCard*>(row)->name());
  }
  return byTop.values();
}

// The first recordings page under the navigator, or nullptr if there is none.
RecordingsPage* home() {
  for (auto* page : KelvoSuiteSoundRecorderApp::navigator()->findChildren<RecordingsPage*>()) return page;
  return nullptr;
}

RecordingCard* rowOf(const RecordingsPage& page, const QString& path) {
  // nullptr when that path has no built row.
  return static_cast<RecordingCard*>(page.column()->builtRows().value(path));
}

// What the transcript part of a row shows, as the user reads it.
QString transcriptOf(RecordingCard* row) {
  TranscriptSection* section = row->transcript();
  QStringList shown;
  // isVisibleTo(row) asks about visibility within the card, so each part is judged on its own. The
  // visible parts are joined with " | ", and the button text goes in brackets.
  if (section->statusLine()->isVisibleTo(row)) shown << section->statusLine()->text();
  if (section->failureLine()->isVisibleTo(row)) shown << section->failureLine()->text();
  if (section->transcribeButton()->isVisibleTo(row)) shown << "[" + section->transcribeButton()->text() + "]";
  if (section->textView()->isVisibleTo(row)) shown << section->textView()->text();
  return shown.join(" | ");
}

// The recording whose card holds the keyboard focus, or none.
QString focusedRecording() {
  // Walks up from the focused widget to the first card that encloses it.
  for (QWidget* inside = QApplication::focusWidget(); inside; inside = inside->parentWidget()) {
    if (auto* card = qobject_cast<RecordingCard*>(inside)) return card->path();
  }
  return {};
}

// The cards on screen, top first.
QList<RecordingCard*> shownCards(const RecordingsPage& page) {
  QMap<int, RecordingCard*> byTop;
  for (QWidget* row : page.column()->builtRows()) {
    if (row->isVisible()) byTop.insert(row->y(), static_cast<RecordingCard*>(row));
  }
  return byTop.values();
}

// Presses a key where the keyboard focus is, as the user's keyboard does.
void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  // Fails the calling test's check when nothing has focus, so the keys never go to a stale widget.
  QWidget* focus = QApplication::focusWidget();
  QVERIFY(focus);
  QTest::keyClick(focus, Qt::Key(key), modifiers);
}

void wheel(QWidget* target, Qt::ScrollPhase phase, int down) {
  // Pixel and angle deltas are both (0, down). The phase lets a gesture begin, update and end like
  // a trackpad. sendEvent delivers the event at once.
  QWheelEvent event(QPointF(50, 50), target->mapToGlobal(QPointF(50, 50)), QPoint(0, down), QPoint(0, down),
                    Qt::NoButton, Qt::NoModifier, phase, false);
  QCoreApplication::sendEvent(target, &event);
}
}  // namespace

class RecordingsPageTest : public QObject {
  Q_OBJECT
private slots:
  // Runs once before all tests.
  void initTestCase() { Motion::setEnabled(false); }

  void anEmptyFolderInvitesToRecord() {
    KelvoSuiteSoundRecorderApp app;
    app.resize(900, 700);
    app.show();
    RecordingsPage* page = home();
    QVERIFY(page);
    QTRY_VERIFY(!page->showsSpinner());
    // The app window has created the Documents recordings folder, and it is empty.
    QCOMPARE(page->message(), QStringLiteral("Nothing recorded yet. Click the microphone, or press Ctrl+R, to record."));
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QVERIFY(QFileInfo(documents + "/recordings").isDir());
    QCOMPARE(page->recordButton()->toolTip(), QStringLiteral("Record (Ctrl+R)"));
    QSignalSpy pressed(page, &RecordingsPage::recordRequested);
    // Clicks at the centre of the button's face, which must emit recordRequested once.
    QTest::mouseClick(page->recordButton(), Qt::LeftButton, {}, page->recordButton()->face().center());
    QCOMPARE(pressed.size(), 1);
  }

  void anUnreadableFolderShowsWhy() {
    QTemporaryDir temp;
    // A file in the folder's place makes the read fail, and the page shows the library's error.
    QVERIFY(bytes(temp.path() + "/recordings", "a file where the folder belongs"));
    RecordingsLibrary library({temp.path() + "/recordings", noLength, nullptr});
    RecordingsPage page(&library);
    page.resize(800, 600);
    page.show();
    QTRY_VERIFY(!page.showsSpinner());
    QVERIFY2(page.message().startsWith("Your recordings could not be read: "), qPrintable(page.message()));
  }

  void realRecordingsShowTheirNamesAndDetails() {
    QTemporaryDir temp;
    const QString folder = temp.path() + "/recordings";
    QVERIFY(MediaFixtures::tone(folder + "/Lecture \"one\" $(x).m4a", 2.2));
    QVERIFY(MediaFixtures::tone(folder + "/Zwölf 🎤.wav", 1.1));
    QFile later(folder + "/Zwölf 🎤.wav");
    QVERIFY(later.open(QIODevice::ReadWrite));
    // Moves the shorter tone a minute into the future so that it is listed first.
    QVERIFY(later.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime));
    later.close();
    // An empty measure function, so the real probe gives 2 sec and 1 sec.
    RecordingsLibrary library({folder, {}, nullptr});
    RecordingsPage page(&library);
    page.resize(800, 600);
    page.show();
    // Names show without their extension.
    QTRY_COMPARE(shownNames(page), QStringList({"Zwölf 🎤", "Lecture \"one\" $(x)"}));
    QTRY_VERIFY(!library.measuring() && library.lengthOf(folder + "/Zwölf 🎤.wav"));
    QTRY_VERIFY(library.lengthOf(folder + "/Lecture \"one\" $(x).m4a"));
    QHash<QString, QString> details;
    for (QWidget* row : page.column()->builtRows()) {
      details.insert(static_cast<RecordingCard*>(row)->name(), static_cast<RecordingCard*>(row)->details());
    }
    // Matches the whole details line for the 1.1 s tone: day, date, time, "1 sec" and a KB size.
    const QRegularExpression oneSecond(QStringLiteral("^\\w{3}, .* · \\d+:\\d\\d [ap]m · 1 sec · \\d+ KB$"));
    QVERIFY2(oneSecond.match(details.value("Zwölf 🎤")).hasMatch(), qPrintable(details.value("Zwölf 🎤")));
    QVERIFY2(details.value("Lecture \"one\" $(x)").contains(" · 2 sec · "), qPrintable(details.value("Lecture \"one\" $(x)")));
  }

  void aLargeLibraryBuildsOnlyWhatCanBeSeen() {
    QTemporaryDir temp;
    const QString folder = temp.path() + "/recordings";
    const QDateTime base = QDateTime::currentDateTime().addDays(-10);
    // 2000 files one second apart, so Take 1999 is newest and comes first.
    for (int i = 0; i < 2000; ++i) {
      const QString path = folder + QStringLiteral("/Take %1.m4a").arg(i, 4, 10, QLatin1Char('0'));
      QVERIFY(bytes(path, "x"));
      QFile file(path);
      QVERIFY(file.open(QIODevice::ReadWrite));
      QVERIFY(file.setFileTime(base.addSecs(i), QFileDevice::FileModificationTime));
    }
    RecordingsLibrary library({folder, noLength, nullptr});
    RecordingsPage page(&library);
    page.resize(800, 600);
    page.show();
    QTRY_COMPARE(page.column()->count(), 2000);
    QCOMPARE(shownNames(page).first(), QStringLiteral("Take 1999"));
    // All 2000 are counted while fewer than 40 rows are built.
    QVERIFY2(page.column()->builtRows().size() < 40, qPrintable(QString::number(page.column()->builtRows().size())));

    QScrollBar* bar = page.column()->verticalScrollBar();
    // At the bottom, rows are built for the end of the list only, and there are still fewer than
    // 40.
    bar->setValue(bar->maximum());
    QTRY_COMPARE(shownNames(page).last(), QStringLiteral("Take 0000"));
    QVERIFY(page.column()->builtRows().size() < 40);
    // The last card can be scrolled clear of the record button.
    QWidget* last = nullptr;
    for (QWidget* row : page.column()->builtRows()) {
      if (static_cast<RecordingCard*>(row)->name() == "Take 0000") last = row;
    }
    // At full scroll, 120 px stay below the last card, so it clears the record button.
    QCOMPARE(page.column()->viewport()->height() - (last->y() + last->height()), 120);
  }

  void f5AndATrackpadPullReadTheFolderAgain() {
    QTemporaryDir temp;
    const QString folder = temp.path() + "/recordings";
    QVERIFY(bytes(folder + "/first.m4a", "x"));
    RecordingsLibrary library({folder, noLength, nullptr});
    RecordingsPage page(&library);
    page.resize(800, 600);
    page.show();
    QTRY_COMPARE(page.column()->count(), 1);
    page.activateWindow();
    // Keys reach the page only once its window is active.
    QVERIFY(QTest::qWaitForWindowActive(&page));

    QVERIFY(bytes(folder + "/second.m4a", "x"));
    QTest::keyClick(page.column()->viewport(), Qt::Key_F5);
    QTRY_COMPARE(page.column()->count(), 2);

    QVERIFY(bytes(folder + "/third.m4a", "x"));
    QWidget* viewport = page.column()->viewport();
    wheel(viewport, Qt::ScrollBegin, 0);
    // Four updates of 60 pull 240 px in all, but the read waits for ScrollEnd.
    for (int i = 0; i < 4; ++i) wheel(viewport, Qt::ScrollUpdate, 60);
    QCOMPARE(page.column()->count(), 2);  // nothing until the fingers are lifted
    wheel(viewport, Qt::ScrollEnd, 0);
    QTRY_COMPARE(page.column()->count(), 3);

    // A finger dragged down from the top.
    QVERIFY(bytes(folder + "/by touch.m4a", "x"));
    const std::unique_ptr<QPointingDevice> finger(QTest::createTouchDevice());
    // The finger moves from y 40 to y 260, a drag of 220 px.
    QTest::touchEvent(viewport, finger.get()).press(0, QPoint(100, 40));
    QTest::touchEvent(viewport, finger.get()).move(0, QPoint(100, 140));
    QTest::touchEvent(viewport, finger.get()).move(0, QPoint(100, 260));
    QTest::touchEvent(viewport, finger.get()).release(0, QPoint(100, 260));
    QTRY_COMPARE(page.column()->count(), 4);

    // A short pull does nothing.
    QVERIFY(bytes(folder + "/fourth.m4a", "x"));
    wheel(viewport, Qt::ScrollBegin, 0);
    // A 40 px pull is too short. qWait gives any read the time to show, and the count must stay at
    // 4.
    wheel(viewport, Qt::ScrollUpdate, 40);
    wheel(viewport, Qt::ScrollEnd, 0);
    QTest::qWait(50);
    QCOMPARE(page.column()->count(), 4);
  }

  void rowsFollowTheTranscriptionQueue() {
    QTemporaryDir temp;
    const QString folder = temp.path() + "/recordings";
    const QString a = folder + "/a.m4a", b = folder + "/b.m4a", c = folder + "/c.m4a";
    for (const QString& path : {a, b, c}) QVERIFY(bytes(path, "x"));
    ScriptedTranscriber scripted;
    RecordingTranscripts transcripts(scripted.function());
    RecordingsLibrary library({folder, noLength, &transcripts});
    RecordingsPage page(&library);
    // Tall enough for all three rows to be built.
    page.resize(800, 900);
    page.show();
    QTRY_COMPARE(page.column()->count(), 3);
    QCOMPARE(transcriptOf(rowOf(page, a)), QStringLiteral("[Transcribe]"));

    // The first click starts a, and the next two queue b and c.
    rowOf(page, a)->transcript()->transcribeButton()->click();
    rowOf(page, b)->transcript()->transcribeButton()->click();
    rowOf(page, c)->transcript()->transcribeButton()->click();
    QTRY_COMPARE(transcriptOf(rowOf(page, a)), QStringLiteral("The transcriber is writing it down…"));
    QVERIFY(rowOf(page, a)->transcript()->progressBar()->isVisibleTo(rowOf(page, a)));
    // Before any percent arrives, the bar has no value.
    QVERIFY(!rowOf(page, a)->transcript()->progressBar()->value());  // moving, no value yet
    QCOMPARE(transcriptOf(rowOf(page, b)), QStringLiteral("Waiting to be transcribed…"));

    // A progress tick redraws the running row alone: another row keeps what it shows.
    rowOf(page, b)->setContent(QStringLiteral("not drawn again"), QString());
    scripted.last().progress(42);
    QCOMPARE(transcriptOf(rowOf(page, a)), QStringLiteral("The transcriber is writing it down… 42%"));
    // 42% is shown as 0.42.
    QCOMPARE(rowOf(page, a)->transcript()->progressBar()->value(), std::optional<double>(0.42));
    QCOMPARE(rowOf(page, b)->name(), QStringLiteral("not drawn again"));

    // Deleting a waiting recording takes it out of the queue at once.
    awaitTask(library.remove(c));
    QVERIFY(!transcripts.queued(c));

    const QString words = QStringLiteral("The words of a long lecture. ").repeated(40).trimmed();
    // Completing a starts b. c was removed, so it never runs.
    scripted.last().answer.complete(words);
    QTRY_COMPARE(transcriptOf(rowOf(page, b)), QStringLiteral("The transcriber is writing it down…"));
    QTRY_COMPARE(transcriptOf(rowOf(page, a)), words);
    KelvoClampedText* text = rowOf(page, a)->transcript()->textView();
    // 0 means no line limit.
    QCOMPARE(text->maxLines(), 0);  // asked for with Transcribe, so it opens in full

    // A failed recording shows the failure line and offers Transcribe again.
    scripted.last().answer.complete(std::nullopt);
    QTRY_COMPARE(transcriptOf(rowOf(page, b)),
                 QStringLiteral("The transcriber could not write this one down. | [Transcribe]"));
    // Only a and b reached the transcriber.
    QCOMPARE(scripted.calls().size(), 2);
  }

  void changesThroughTheLibraryShowInTheList() {
    KelvoSuiteSoundRecorderApp app;
    app.resize(900, 700);
    app.show();
    RecordingsPage* page = home();
    // The app window's own library, over the Documents recordings folder.
    RecordingsLibrary& library = page->library();
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + "/recordings";
    QVERIFY(bytes(folder + "/Talk.m4a", "talk"));
    QVERIFY(bytes(folder + "/Notes.m4a", "notes"));
    // The files were written after the window read the folder, so they are read again here.
    awaitTask(library.read());
    QCOMPARE(awaitTask(library.renameFile(folder + "/Talk.m4a", "Talk 'renamed'")).renamedTo.value_or(QString()),
             folder + "/Talk 'renamed'.m4a");
    QTRY_VERIFY(shownNames(*page).contains("Talk 'renamed'"));
    awaitTask(library.remove(folder + "/Notes.m4a"));
    QTRY_COMPARE(shownNames(*page), QStringList{"Talk 'renamed'"});
    // A new take under a taken name gets a number, and the list shows it.
    QTemporaryDir staging;
    QVERIFY(bytes(staging.path() + "/audio_1.m4a", "new take"));
    QCOMPARE(awaitTask(library.keep(staging.path() + "/audio_1.m4a", "Talk 'renamed'")), QStringLiteral("Talk 'renamed' 2"));
    QTRY_COMPARE(shownNames(*page).size(), 2);
    // Leaves the shared folder empty for the tests that follow.
    for (const QString& name : QDir(folder).entryList(QDir::Files)) QFile::remove(folder + "/" + name);
  }

  // Click the third card, F2, type a name, Return, then Delete and Return: the question and
  // the delete are about the card the user was on, under its new name.
  void theKeysStayOnTheCardTheUserWasOn() {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + "/recordings";
    // Starts from an empty shared folder.
    QDir(folder).removeRecursively();
    const QDateTime base = QDateTime::currentDateTime().addDays(-1);
    QStringList takes;
    for (int i = 1; i <= 6; ++i) {
      takes << folder + QStringLiteral("/Take %1.m4a").arg(i);
      QVERIFY(bytes(takes.last(), "take"));
      QFile file(takes.last());
      QVERIFY(file.open(QIODevice::ReadWrite));
      // Times one second apart, so Take 6 is first and Take 4 is the third card.
      QVERIFY(file.setFileTime(base.addSecs(i), QFileDevice::FileModificationTime));
    }
    KelvoSuiteSoundRecorderApp app;
    app.resize(900, 900);
    app.show();
    app.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&app));
    RecordingsPage* page = home();
    QTRY_COMPARE(page->library().files(), QStringList({takes[5], takes[4], takes[3], takes[2], takes[1], takes[0]}));
    QTRY_COMPARE(shownCards(*page).size(), 6);
    RecordingCard* third = shownCards(*page).at(2);
    QCOMPARE(third->path(), takes.at(3));
    QLabel* details = nullptr;
    for (QLabel* label : third->findChildren<QLabel*>()) {
      if (label->text() == third->details()) details = label;
    }
    QVERIFY(details);
    // A click on the card's details label gives the card keyboard focus.
    QTest::mouseClick(details, Qt::LeftButton);
    QCOMPARE(focusedRecording(), takes.at(3));

    press(Qt::Key_F2);
    KelvoDialogFrame* dialog = nullptr;
    QTRY_VERIFY(dialog = app.findChild<KelvoDialogFrame*>());
    QTRY_VERIFY(dialog->isAncestorOf(QApplication::focusWidget()));
    // Ctrl+A selects the name field's text, so the typing replaces it.
    press(Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(QApplication::focusWidget(), "Renamed take");
    press(Qt::Key_Return);
    const QString renamed = folder + "/Renamed take.m4a";
    QTRY_VERIFY(QFile::exists(renamed));
    QTRY_VERIFY(!app.findChild<KelvoDialogFrame*>());
    // The renamed take keeps the third place, and focus stays on its card.
    QTRY_COMPARE(page->library().files().at(2), renamed);
    QTRY_COMPARE(focusedRecording(), renamed);

    press(Qt::Key_Delete);
    QTRY_VERIFY(dialog = app.findChild<KelvoDialogFrame*>());
    // The question names the card under its new name.
    QCOMPARE(dialog->titleText()->text(), QStringLiteral("Delete Renamed take?"));
    QTRY_VERIFY(dialog->parentWidget()->isAncestorOf(QApplication::focusWidget()));
    press(Qt::Key_Return);
    QTRY_VERIFY(!QFile::exists(renamed));
    for (int i : {1, 2, 3, 5, 6}) QVERIFY2(QFile::exists(takes.at(i - 1)), qPrintable(takes.at(i - 1)));
    // The keyboard goes on from the card that took its place.
    QTRY_COMPARE(focusedRecording(), takes.at(2));
    QDir(folder).removeRecursively();
  }

  // The now-playing bar coming and going takes room above the list; the list scrolls by as
  // much, so the second click on a card's button (play, then pause) lands on that button.
  void theNowPlayingBarMovesNothingUnderThePointer() {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + "/recordings";
    QDir(folder).removeRecursively();
    // Eight 3-second tones, so that the list can scroll.
    for (int i = 1; i <= 8; ++i) QVERIFY(MediaFixtures::tone(folder + QStringLiteral("/Take %1.m4a").arg(i), 3));
    KelvoSuiteSoundRecorderApp app;
    app.resize(900, 700);
    app.show();
    QVERIFY(QTest::qWaitForWindowExposed(&app));
    RecordingsPage* page = home();
    // The library outlives the window: what an earlier test left is read again first.
    QTRY_COMPARE(page->library().files().size(), 8);
    QTRY_VERIFY(shownCards(*page).size() > 3);
    // Scrolled down so that the list can move either way when the bar takes room.
    page->column()->verticalScrollBar()->setValue(100);
    RecordingCard* card = shownCards(*page).at(2);
    QToolButton* play = card->audio()->bar()->playButton();
    // The play button's centre in window coordinates. clickAt presses whatever widget is at that
    // point, so a list that shifted would send the click elsewhere.
    const QPoint at = play->mapTo(&app, play->rect().center());
    const auto clickAt = [&app](QPoint point) {
      QWidget* target = app.childAt(point);
      QVERIFY(target);
      QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(&app, point));
    };
    NowPlaying& playing = NowPlaying::instance();

    clickAt(at);
    QTRY_VERIFY(playing.isFor(card->path()) && playing.playing());
    // The bar has appeared, and the play button is still under the same point.
    QCOMPARE(app.childAt(at), play);
    clickAt(at);
    QTRY_VERIFY(!playing.playing());
    // The second click paused playback and opened no dialog.
    QVERIFY(!app.findChild<KelvoDialogFrame*>());

    // After stopping, the button is still under the point.
    awaitTask(playing.stop());
    QCOMPARE(app.childAt(at), play);
    QDir(folder).removeRecursively();
  }

  void aListThatWasEmptiedTakesNewRecordingsAgain() {
    QTemporaryDir temp;
    const QString folder = temp.path() + "/recordings";
    for (const QString& name : {"a.m4a", "b.m4a", "c.m4a"}) QVERIFY(bytes(folder + "/" + name, "x"));
    RecordingsLibrary library({folder, noLength, nullptr});
    RecordingsPage page(&library);
    page.resize(800, 600);
    page.show();
    QTRY_COMPARE(page.column()->count(), 3);
    // Removing every recording shows the empty message.
    for (const QString& name : {"a.m4a", "b.m4a", "c.m4a"}) awaitTask(library.remove(folder + "/" + name));
    QCOMPARE(page.message(), QStringLiteral("Nothing recorded yet. Click the microphone, or press Ctrl+R, to record."));
    // The hidden list lays itself out again while the message shows.
    page.resize(700, 500);
    // Lets the resize take effect while the list is hidden.
    QCoreApplication::processEvents();
    QVERIFY(bytes(folder + "/new.m4a", "x"));
    awaitTask(library.read());
    // The new file shows once the folder is read again.
    QTRY_COMPARE(shownNames(page), QStringList{"new"});
  }

  void aRecordingRemovedOutsideTheProgramStillDraws() {
    QTemporaryDir temp;
    const QString folder = temp.path() + "/recordings";
    // 4,096 bytes, which reads as 4 KB in the details captured below.
    QVERIFY(bytes(folder + "/gone.m4a", QByteArray(4096, 'x')));
    ScriptedTranscriber scripted;
    RecordingTranscripts transcripts(scripted.function());
    RecordingsLibrary library({folder, noLength, &transcripts});
    RecordingsPage page(&library);
    page.resize(800, 600);
    page.show();
    QTRY_COMPARE(page.column()->count(), 1);
    const QString details = rowOf(page, folder + "/gone.m4a")->details();
    QVERIFY(QFile::remove(folder + "/gone.m4a"));
    // Anything that redraws the row: here the queue, which finds the file gone.
    library.transcribe(folder + "/gone.m4a");
    QTRY_VERIFY(!transcripts.busy());
    // The redraw keeps the details taken from the listing.
    QCOMPARE(rowOf(page, folder + "/gone.m4a")->details(), details);
    QVERIFY(scripted.calls().isEmpty());
  }
};

// Widgets need a full application, unlike the library tests.
QTEST_MAIN(RecordingsPageTest)
#include "recordings_page_test.moc"
