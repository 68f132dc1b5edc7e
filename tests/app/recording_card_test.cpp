/*
 * Drives a real RecordingCard on the home list against real files in a temporary folder. Each test
 * builds a home window, waits for the card to appear, acts on it through clicks, keys, menus and
 * dialogs, then checks the files on disk, the trash and the text in NotificationBar. init
 * recreates Notes.m4a and Talk.m4a before every test, so each test starts from the same two
 * recordings whatever the previous one renamed or deleted. Helpers open the "More" menu, answer
 * the delete question by button label and read files back, and animation is off for the whole run
 * so menus and dialogs appear without waiting for motion.
 */
#include "app/recording_card.h"
#include "audio_editor/audio_edit_page.h"
#include "app/recording_name_box.h"
#include "app/recordings_library.h"
#include "app/recordings_page.h"
#include "app/transcript_section.h"
#include "app/transcript_sentences_view.h"
#include "media/subtitles.h"
#include "chunked_transcriber/recording_transcripts.h"
#include "chunked_transcriber/transcript_shelf.h"
#include "media/inline_audio.h"
#include "media/now_playing.h"
#include "media/one_playing.h"
#include "platform/audio/audio_engine.h"
#include "support/await_task.h"
#include "support/home_rig.h"
#include "support/media_fixtures.h"
#include "support/scripted_transcriber.h"
#include "support/unwritable.h"
#include "ui/dialogs/kelvo_dialog_frame.h"
#include "ui/dialogs/kelvo_text_dialog.h"
#include "ui/kit/kelvo_clamped_text.h"
#include "ui/kit/kelvo_icon_circle.h"
#include "ui/kit/kelvo_icon_menu_item.h"
#include "ui/kit/lazy_column.h"
#include "ui/kit/motion.h"
#include "ui/kit/tap_target.h"
#include "ui/menu/kelvo_menu_panel.h"
#include "ui/navigator/navigator.h"
#include "ui/navigator/overlay.h"
#include "ui/notification/notification_bar.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <chrono>
#include <memory>

using namespace std::chrono_literals;

namespace {
// The home list in a window of its own.
struct Home : HomeRig {
  // Opening the window in the constructor means a test only has to declare a Home before it waits
  // for cards; the trash is handed on to HomeRig, so a test can give it a put function of its own.
  explicit Home(const QString& folder, RecordingTrash trash = {}) : HomeRig(folder, std::move(trash)) { open(); }
};

// Answers the save question at once with the given path, so an export runs without a file dialog.
QCoro::Task<std::optional<QString>> answerWith(QString path) { co_return path; }

// The rows of the "More" menu of a card, opened.
QList<KelvoIconMenuItem*> moreMenuOf(HomeRig& home, RecordingCard* card) {
  card->moreButton()->activate();
  KelvoMenuPanel* panel = nullptr;
  // Polls up to 100 times, 20 ms apart, for the menu panel under the navigator, and stops as soon
  // as findChild returns one.
  for (int i = 0; i < 100 && !(panel = home.navigator->findChild<KelvoMenuPanel*>()); ++i) QTest::qWait(20);
  // An empty list when no panel appeared, so the caller's label checks fail instead of
  // dereferencing null.
  return panel ? panel->findChildren<KelvoIconMenuItem*>() : QList<KelvoIconMenuItem*>();
}

// File names only, sorted by name, which is why every expected list below is written in
// alphabetical order.
QStringList filesIn(const QString& folder) { return QDir(folder).entryList(QDir::Files, QDir::Name); }

// The desktop's trash of the test's home.
QString trashFolder() { return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Trash"; }

// An empty array when the file cannot be opened, which never equals a recorded sound.
QByteArray contentOf(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Answers the delete question with the button of that label.
void answerDelete(Home& home, const QString& title, const QString& words, const QString& label) {
  // Waits for the button first, because the question appears only after the key or menu event has
  // been handled.
  QTRY_VERIFY(home.dialogButton(label));
  QCOMPARE(home.dialog()->titleText()->text(), title);
  // The words sit in the dialog frame's parent, not in the frame, so the search starts one level
  // up.
  QVERIFY2(home.dialog()->parentWidget()->findChild<KelvoClampedText*>(), "no words");
  QStringList said;
  for (KelvoClampedText* text : home.dialog()->parentWidget()->findChildren<KelvoClampedText*>()) said << text->text();
  QVERIFY2(said.contains(words), qPrintable(said.join(" | ")));
  // A QPointer becomes null once the dialog is deleted, which is how the wait below knows the
  // question has closed.
  const QPointer<KelvoDialogFrame> asked(home.dialog());
  home.dialogButton(label)->click();
  QTRY_VERIFY(!asked);
}
}  // namespace

// The recording card on the home list: renaming, deleting, its words and its keys, against
// real files.
class RecordingCardTest : public QObject {
  Q_OBJECT
private:
  // Removed with its contents when the test object is destroyed; every recording of every test
  // lives inside it.
  QTemporaryDir _temp;
  QString _folder;
  QString _talk;
  QString _notes;

private slots:
  void initTestCase() {
    // Switched off once for the whole run, so widgets reach their final place without timed waits.
    Motion::setEnabled(false);
    _folder = _temp.filePath("recordings");
    _talk = _folder + "/Talk.m4a";
    _notes = _folder + "/Notes.m4a";
  }

  void init() {
    // Clears whatever the last test left (renamed, deleted or restored files) before both
    // recordings are written again.
    QDir(_folder).removeRecursively();
    QVERIFY(MediaFixtures::tone(_notes, 2));
    QVERIFY(MediaFixtures::tone(_talk, 2));
    QFile talk(_talk);
    QVERIFY(talk.open(QIODevice::ReadWrite));
    // Talk's modification time is set a minute ahead of Notes, so the two are never equally dated;
    // the keyboard test expects Talk directly above Notes.
    QVERIFY(talk.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime));
  }

  void renamingByTheName_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("said");
    QTest::addColumn<bool>("playsOn");
    // Surrounding spaces are dropped and the question mark removed, giving "My talk.m4a"; the file
    // gets a new name, so playback stops.
    QTest::addRow("spaces round and a question mark")
        << "  My talk? " << QStringList{"My talk.m4a", "Notes.m4a"} << QString() << false;
    // A name that is empty once the question marks are removed leaves the file as it was and
    // playing.
    QTest::addRow("only question marks") << "???" << QStringList{"Notes.m4a", "Talk.m4a"} << QString() << true;
    QTest::addRow("the same name") << "Talk" << QStringList{"Notes.m4a", "Talk.m4a"} << QString() << true;
    // A taken name changes nothing on disk, says why, and keeps playing.
    QTest::addRow("a name that is taken") << "Notes" << QStringList{"Notes.m4a", "Talk.m4a"}
                                          << "There is already a recording called Notes." << true;
    // The file system refuses it only when it is asked, after playback stopped.
    QTest::addRow("a name longer than the file system takes")
        << QString(300, 'a') << QStringList{"Notes.m4a", "Talk.m4a"} << "Could not rename it: File name too long"
        << false;
  }
  void renamingByTheName() {
    QFETCH(QString, typed);
    QFETCH(QStringList, files);
    QFETCH(QString, said);
    Home home(_folder);
    QTRY_VERIFY(home.card(_talk));
    RecordingCard* card = home.card(_talk);
    QCOMPARE(card->nameBox()->text(), QStringLiteral("Talk"));
    QCOMPARE(card->nameBox()->accessibleName(), QStringLiteral("Rename"));
    // Talk plays before the rename, so each row can check whether playback survived it.
    awaitTask(home.playing.play(_talk, "Talk", {}, _talk, 1.0));
    card->nameBox()->activate();
    auto* view = home.navigator->findChild<KelvoTextDialog*>();
    QVERIFY(view);
    auto* field = qobject_cast<QLineEdit*>(view->field());
    QCOMPARE(field->text(), QStringLiteral("Talk"));
    field->setText(typed);
    view->confirm();
    QTRY_COMPARE(filesIn(_folder), files);
    // Rows with an empty message have no notice to check.
    if (!said.isEmpty()) QTRY_COMPARE(NotificationBar::currentText().value_or(QString()), said);
    // A recording that gets a new name stops playing first; one that keeps its name plays on.
    QTEST(home.playing.isFor(_talk), "playsOn");
    // After a successful rename the card is found under its new path.
    if (files.contains("My talk.m4a")) QTRY_VERIFY(home.card(_folder + "/My talk.m4a"));
  }

  void deletingAsksFirstAndCanBeUndone() {
    // Empties the desktop trash first, so the lists below hold only the files of this test.
    QDir(trashFolder()).removeRecursively();
    Home home(_folder);
    QTRY_VERIFY(home.card(_talk));
    // Both plain words and timed words are saved, so a delete must move three files and undo must
    // bring all three back.
    awaitTask(home.library->saveWords(_talk, "The talk's words."));
    const QList<TimedWords> timed{TimedWords(0ms, 1500ms, "The talk's words.")};
    awaitTask(FileTranscriptShelf::instance.write(_talk, "The talk's words.", timed));
    home.card(_talk)->setFocus(Qt::TabFocusReason);
    QTest::keyClick(home.card(_talk), Qt::Key_Delete);
    // Answering Keep must leave both recordings on disk.
    answerDelete(home, "Delete Talk?", "It goes to the trash.", "Keep");
    QCOMPARE(filesIn(_folder), QStringList({"Notes.m4a", "Talk.m4a"}));

    // Confirmed while it plays: playback stops, then the file and its words go to the trash.
    const QByteArray sound = contentOf(_talk);
    // Playback starts here so the delete can be checked to stop it before moving the file.
    home.card(_talk)->audio()->toggle();
    QTRY_VERIFY(home.playing.playing());
    home.card(_talk)->setFocus(Qt::TabFocusReason);
    QTest::keyClick(home.card(_talk), Qt::Key_Delete);
    answerDelete(home, "Delete Talk?", "It goes to the trash.", "Delete");
    QTRY_COMPARE(filesIn(_folder), QStringList{"Notes.m4a"});
    // The delete ends with a re-read; the library must outlive it.
    QTRY_COMPARE(home.library->files(), QStringList{_notes});
    QCOMPARE(home.playing.current(), std::nullopt);
    QCOMPARE(home.registry.owner(), nullptr);
    // Each moved file lies in files/ with a matching .trashinfo in info/, as the freedesktop trash
    // layout keeps them.
    QCOMPARE(filesIn(trashFolder() + "/files"), QStringList({"Talk.m4a", "Talk.m4a.txt", "Talk.m4a.words.json"}));
    QCOMPARE(filesIn(trashFolder() + "/info"),
             QStringList({"Talk.m4a.trashinfo", "Talk.m4a.txt.trashinfo", "Talk.m4a.words.json.trashinfo"}));
    QTRY_COMPARE(NotificationBar::currentText().value_or(QString()), QStringLiteral("Moved to the trash: Talk"));

    // Undo puts both back, and the trash no longer lists them.
    QVERIFY(bannerButton("Undo"));
    bannerButton("Undo")->click();
    QTRY_COMPARE(filesIn(_folder), QStringList({"Notes.m4a", "Talk.m4a"}));
    // The bytes that come back equal the bytes recorded before the delete.
    QCOMPARE(contentOf(_talk), sound);
    QTRY_VERIFY(home.card(_talk) && home.card(_talk)->words().text);
    QCOMPARE(*home.card(_talk)->words().text, QStringLiteral("The talk's words."));
    // The timed words come back as well as the plain text.
    QCOMPARE(FileTranscriptShelf::instance.readWords(_talk).value_or(QList<TimedWords>()), timed);
    QTRY_COMPARE(NotificationBar::currentText().value_or(QString()), QStringLiteral("Put back: Talk"));
    QVERIFY(filesIn(trashFolder() + "/files").isEmpty());
    QVERIFY(filesIn(trashFolder() + "/info").isEmpty());

    // Its name taken meanwhile, it comes back under the first free one.
    home.card(_talk)->setFocus(Qt::TabFocusReason);
    QTest::keyClick(home.card(_talk), Qt::Key_Delete);
    answerDelete(home, "Delete Talk?", "It goes to the trash.", "Delete");
    QTRY_VERIFY(bannerButton("Undo"));
    // A new file takes the name Talk.m4a while the old take sits in the trash.
    QVERIFY(MediaFixtures::bytes(_talk, "a new take"));
    bannerButton("Undo")->click();
    // The restored take gets "Talk 2" and the new file keeps Talk.m4a, as the check on its content
    // below confirms.
    QTRY_COMPARE(filesIn(_folder), QStringList({"Notes.m4a", "Talk 2.m4a", "Talk.m4a"}));
    QCOMPARE(contentOf(_folder + "/Talk 2.m4a"), sound);
    QTRY_COMPARE(NotificationBar::currentText().value_or(QString()), QStringLiteral("Put back: Talk 2"));
  }

  // Where the desktop has no trash that takes it, a delete is for good: the user is told so and
  // asked again.
  void withoutATrashADeleteIsForGoodAndAskedAgain() {
    RecordingTrash none;
    // A put that returns an empty optional makes the trash refuse every file, which leads to the
    // second, harsher question.
    none.put = [](const QString&) { return std::optional<QString>(); };  // a desktop without a trash
    Home home(_folder, none);
    QTRY_VERIFY(home.card(_talk));
    home.card(_talk)->setFocus(Qt::TabFocusReason);
    QTest::keyClick(home.card(_talk), Qt::Key_Delete);
    answerDelete(home, "Delete Talk?", "It goes to the trash.", "Delete");
    // The second question warns the delete is for good; Keep leaves both recordings.
    answerDelete(home, "Delete Talk?", "It cannot go to the trash. It is gone from this app for good.", "Keep");
    QCOMPARE(filesIn(_folder), QStringList({"Notes.m4a", "Talk.m4a"}));

    QTRY_VERIFY(home.card(_talk));
    home.card(_talk)->setFocus(Qt::TabFocusReason);
    QTest::keyClick(home.card(_talk), Qt::Key_Delete);
    answerDelete(home, "Delete Talk?", "It goes to the trash.", "Delete");
    answerDelete(home, "Delete Talk?", "It cannot go to the trash. It is gone from this app for good.", "Delete");
    // Delete twice removes the file for good, with no trash copy.
    QTRY_COMPARE(filesIn(_folder), QStringList{"Notes.m4a"});
    // The delete ends with a re-read; the library must outlive it.
    QTRY_COMPARE(home.library->files(), QStringList{_notes});
    // Nothing went to the trash, so no Undo is offered.
    QVERIFY(!bannerButton("Undo"));
  }

  // A folder that refuses the delete: the card says so, and the recording stays listed.
  void aDeleteThatFailsSaysWhy() {
    Home home(_folder);
    QTRY_VERIFY(home.card(_talk));
    // The scope guard makes the folder writable again if a check below fails early, so the
    // temporary folder can still be removed.
    QVERIFY(setUnwritable(_folder, true));
    auto writable = qScopeGuard([this] { setUnwritable(_folder, false); });
    home.card(_talk)->setFocus(Qt::TabFocusReason);
    QTest::keyClick(home.card(_talk), Qt::Key_Delete);
    // Not even the trash can take it from there: asked again, then refused.
    answerDelete(home, "Delete Talk?", "It goes to the trash.", "Delete");
    answerDelete(home, "Delete Talk?", "It cannot go to the trash. It is gone from this app for good.", "Delete");
    QTRY_VERIFY(NotificationBar::currentText().value_or(QString()).startsWith("Could not delete it: "));
    // Dismissed and restored by hand so that a failure to restore is reported by the QVERIFY
    // below.
    writable.dismiss();
    QVERIFY(setUnwritable(_folder, false));
    const QString said = *NotificationBar::currentText();
    // The message carries the system's error text, which differs between platforms, so either
    // wording passes.
    QVERIFY2(said == "Could not delete it: Permission denied" || said == "Could not delete it: Operation not permitted",
             qPrintable(said));
    QCOMPARE(filesIn(_folder), QStringList({"Notes.m4a", "Talk.m4a"}));
    QVERIFY(home.card(_talk));
  }

  void theWordsCanBeCopiedEditedAndRead() {
    // trimmed drops the final space, leaving exactly 1000 words split by single spaces.
    const QString thousand = QString("word ").repeated(1000).trimmed();
    {
      // This first home only saves the words and is destroyed at the end of the block, so the next
      // home reads them from disk when it opens.
      Home setup(_folder);
      awaitTask(setup.library->saveWords(_talk, thousand));
      // Notes gets whitespace-only words, the blank case checked at the end.
      awaitTask(setup.library->saveWords(_notes, "   "));
    }
    Home home(_folder);
    QTRY_VERIFY(home.card(_talk) && home.card(_talk)->words().text);
    QTRY_VERIFY(home.card(_notes) && home.card(_notes)->words().text);
    TranscriptSection* words = home.card(_talk)->transcript();
    QVERIFY(words->copyButton()->isVisibleTo(home.card(_talk)));
    // Edit shows only once the section is opened.
    QVERIFY(!words->editButton()->isVisibleTo(home.card(_talk)));  // only once opened
    words->copyButton()->click();
    QTRY_COMPARE(NotificationBar::currentText().value_or(QString()),
                 QStringLiteral("Copied the whole transcription: 1,000 words"));
    // The clipboard holds the full text, not the clamped part shown on the card.
    QCOMPARE(QGuiApplication::clipboard()->text(), thousand);

    // Opened, it reads in full and offers Edit and Share.
    QCOMPARE(words->textView()->maxLines(), 4);
    // Closed, the text is clamped to 4 lines; activating the row opens it, and a maxLines of 0
    // means no limit.
    words->textRow()->activate();
    QCOMPARE(words->textView()->maxLines(), 0);
    QVERIFY(words->editButton()->isVisibleTo(home.card(_talk)));
    QVERIFY(words->shareButton()->isVisibleTo(home.card(_talk)));
    words->editButton()->click();
    auto* view = home.navigator->findChild<KelvoTextDialog*>();
    QVERIFY(view);
    auto* field = qobject_cast<GrowingTextField*>(view->field());
    QVERIFY(field);
    // Editing starts with the cursor at the very beginning of the text.
    QCOMPARE(field->textCursor().position(), 0);
    // Leading spaces and the final newline are removed on saving, as the check two lines below
    // shows.
    field->setPlainText("  Fewer words now.\n");
    view->confirm();
    QTRY_COMPARE(NotificationBar::currentText().value_or(QString()), QStringLiteral("Transcript saved."));
    QTRY_COMPARE(home.card(_talk)->transcript()->textView()->text(), QStringLiteral("Fewer words now."));

    // Blank words: said plainly, with nothing to copy or share.
    TranscriptSection* blank = home.card(_notes)->transcript();
    // Blank words show a fixed sentence instead of empty space.
    QCOMPARE(blank->textView()->text(), QStringLiteral("(nothing it could make out)"));
    QVERIFY(!blank->copyButton()->isVisibleTo(home.card(_notes)));
    blank->textRow()->activate();
    QVERIFY(!blank->shareButton()->isVisibleTo(home.card(_notes)));
  }

  // A transcript with times reads as sentences that play from their start, and saves as
  // subtitles; one written before times were kept offers to be written again instead.
  void timedSentencesPlayAndExport() {
    using std::chrono::milliseconds;
    // The first two sentences span 0 to 800 ms and 800 to 1500 ms; the third has no times, so it
    // gets no tap target.
    const QList<TimedWords> timed{TimedWords(0ms, 800ms, "First one."), TimedWords(800ms, 1500ms, "Second one."),
                                  TimedWords::untimed("Third, by hand.")};
    {
      Home setup(_folder);
      awaitTask(setup.transcripts.shelf().write(_talk, "First one. Second one. Third, by hand.", timed));
      // Notes is written with text only, as a transcript without times.
      awaitTask(setup.transcripts.shelf().write(_notes, "Written before times."));
    }
    const QString exported = _temp.filePath("exported 'talk'.srt");
    QString suggested;
    // A HomeRig rather than a Home, because the page needs its saving parts installed from the
    // open callback.
    HomeRig home(_folder);
    home.open([&](RecordingsPage* page) {
      RecordingSaving::Parts parts;
      // Records the name the card suggests and answers with the export path, without any dialog.
      parts.askWhere = [exported, &suggested](QString name) {
        suggested = name;
        return answerWith(exported);
      };
      page->setSavingParts(parts);
    });
    QTRY_VERIFY(home.card(_talk) && home.card(_talk)->words().text);
    RecordingCard* card = home.card(_talk);
    TranscriptSection* words = card->transcript();
    TranscriptSentencesView* sentences = words->sentencesView();
    // One sentence for each TimedWords entry, including the untimed one.
    QTRY_COMPARE(sentences->sentences().size(), 3);
    QVERIFY(!sentences->isVisibleTo(card));  // closed, the text shows as before
    words->textRow()->activate();
    QVERIFY(sentences->isVisibleTo(card));
    QVERIFY(!words->textView()->isVisibleTo(card));
    // Index 2 is the untimed third sentence.
    QVERIFY2(!qobject_cast<KelvoTapTarget*>(sentences->sentenceWidget(2)), "an untimed sentence is no target");

    // A click plays from the sentence's start through the card's player.
    auto* second = qobject_cast<KelvoTapTarget*>(sentences->sentenceWidget(1));
    QVERIFY(second && (second->focusPolicy() & Qt::TabFocus));
    QTest::mouseClick(second, Qt::LeftButton);
    InlinePlayer& player = card->audio()->player();
    QTRY_VERIFY(player.playing());
    // A position of at least 800 ms shows playback started at the second sentence's start rather
    // than at 0.
    QVERIFY2(player.position() >= 800ms, qPrintable(QString::number(player.position().count())));
    awaitTask(home.playing.pause());
    // The sentence heard is marked, wherever the player goes.
    awaitTask(player.seek(100ms));
    // The heard sentence follows the position: 100 ms lies in the first span, 1000 ms in the
    // second.
    QTRY_COMPARE(sentences->heard(), std::optional<qsizetype>(0));
    awaitTask(player.seek(1000ms));
    QTRY_COMPARE(sentences->heard(), std::optional<qsizetype>(1));
    // The keyboard plays from a sentence too.
    awaitTask(player.seek(0ms));
    awaitTask(home.playing.pause());
    second->setFocus(Qt::TabFocusReason);
    // Return on the focused sentence plays from its start, like a click.
    QTest::keyClick(second, Qt::Key_Return);
    QTRY_VERIFY(player.playing());
    QVERIFY2(player.position() >= 800ms, qPrintable(QString::number(player.position().count())));
    // Stopped so playback does not run on while the menu is tested.
    awaitTask(home.playing.stop());

    // Subtitles through the save dialog.
    QList<KelvoIconMenuItem*> rows = moreMenuOf(home, card);
    QStringList labels;
    KelvoIconMenuItem* srt = nullptr;
    for (KelvoIconMenuItem* row : rows) {
      labels << row->label();
      if (row->label() == "Export as subtitles (SRT)") srt = row;
    }
    QVERIFY2(labels.contains("Export as text") && labels.contains("Export as subtitles (WebVTT)") && srt,
             qPrintable(labels.join(", ")));
    // With times there is nothing to gain from transcribing again, so that row is absent.
    QVERIFY(!labels.contains("Transcribe again to get times"));
    srt->activate();
    QTRY_COMPARE(NotificationBar::currentText().value_or(QString()), savedToWords(exported));
    // The suggested name keeps the recording's name and swaps .m4a for .srt.
    QCOMPARE(suggested, QStringLiteral("Talk.srt"));
    // The saved bytes equal what Subtitles::srt makes from the same list.
    QCOMPARE(contentOf(exported), Subtitles::srt(timed));

    // Without times: the text as it was, and a new run offered in place of subtitles.
    QTRY_VERIFY(home.card(_notes) && home.card(_notes)->words().text);
    RecordingCard* notes = home.card(_notes);
    notes->transcript()->textRow()->activate();
    QVERIFY(notes->transcript()->textView()->isVisibleTo(notes));
    // Without times the plain text view shows, not the sentences.
    QVERIFY(!notes->transcript()->sentencesView()->isVisibleTo(notes));
    labels.clear();
    for (KelvoIconMenuItem* row : moreMenuOf(home, notes)) labels << row->label();
    QVERIFY2(labels.contains("Transcribe again to get times") && labels.contains("Export as text"),
             qPrintable(labels.join(", ")));
    QVERIFY(!labels.contains("Export as subtitles (SRT)"));
  }

  void theMoreMenuOffersOnlyFlowsThatExist() {
    Home home(_folder);
    QTRY_VERIFY(home.card(_talk));
    RecordingCard* card = home.card(_talk);
    QVERIFY(card->editButton()->isVisibleTo(card));
    QCOMPARE(card->moreButton()->accessibleName(), QStringLiteral("More"));
    card->moreButton()->activate();
    KelvoMenuPanel* panel = nullptr;
    QTRY_VERIFY((panel = home.navigator->findChild<KelvoMenuPanel*>()));
    QStringList rows;
    KelvoIconMenuItem* rename = nullptr;
    for (KelvoIconMenuItem* row : panel->findChildren<KelvoIconMenuItem*>()) {
      rows << row->label();
      if (row->label() == "Rename") rename = row;
    }
    // With no words the first row is "Transcribe", followed by every flow this home offers, Delete
    // last.
    QCOMPARE(rows, QStringList({"Transcribe", "Edit", "Rename", "Save a copy…", "Save a smaller copy…", "Share", "Delete"}));
    rename->activate();
    QTRY_VERIFY(home.navigator->findChild<KelvoTextDialog*>());
  }

  // The "More" menu as desktop programs give a context menu: a right-click opens it where the
  // pointer is (on the card or on any of its words), Shift+F10 and the Menu key under the
  // "More" button. The system may send the Menu key both as a key and as a context-menu
  // request: one menu opens all the same.
  void theMoreMenuOpensAtThePointerAndFromTheKeyboard_data() {
    QTest::addColumn<QString>("how");
    QTest::addRow("a right-click on the card's details") << "right-click details";
    QTest::addRow("a right-click near the window's right edge") << "right-click edge";
    QTest::addRow("Shift+F10") << "shift+f10";
    QTest::addRow("the Menu key, as a key and as the system's request") << "menu key";
  }
  void theMoreMenuOpensAtThePointerAndFromTheKeyboard() {
    QFETCH(QString, how);
    Home home(_folder);
    QTRY_VERIFY(home.card(_talk));
    RecordingCard* card = home.card(_talk);
    Navigator* navigator = home.navigator.get();
    QPoint clicked;  // in the navigator's coordinates
    if (how.startsWith("right-click")) {
      QWidget* target = card;
      // Near the card's lower right corner: 60 px from its right edge and 3 px above its bottom.
      QPoint at(card->width() - 60, card->height() - 3);
      if (how == "right-click details") {
        // The first QLabel is the details line, which shows the file size in KB.
        QLabel* details = card->findChildren<QLabel*>().first();
        QVERIFY(details->text().contains(" KB"));
        target = details;
        at = QPoint(5, target->height() / 2);
      }
      // The pointer in the navigator's coordinates, to compare with where the menu is drawn.
      clicked = target->mapTo(navigator, at);
      QContextMenuEvent event(QContextMenuEvent::Mouse, at, target->mapToGlobal(at));
      QApplication::sendEvent(target, &event);
    } else if (how == "shift+f10") {
      card->setFocus(Qt::TabFocusReason);
      QTest::keyClick(card, Qt::Key_F10, Qt::ShiftModifier);
    } else {
      card->setFocus(Qt::TabFocusReason);
      // A keyboard context-menu request followed by the Menu key itself, as some systems send
      // both; exactly one panel must open.
      QContextMenuEvent request(QContextMenuEvent::Keyboard, QPoint(10, 10), card->mapToGlobal(QPoint(10, 10)));
      QApplication::sendEvent(card, &request);
      QTest::keyClick(card, Qt::Key_Menu);
    }
    QTRY_COMPARE(navigator->findChildren<KelvoMenuPanel*>().size(), 1);
    KelvoMenuPanel* panel = navigator->findChild<KelvoMenuPanel*>();
    QTRY_VERIFY(panel->isVisible());
    const QRect menu(panel->mapTo(navigator, QPoint(0, 0)), panel->size());
    // However it opens, the whole menu stays inside the navigator.
    QVERIFY(navigator->rect().contains(menu));
    // The card the menu draws, inside the room its shadow takes.
    const int room = KelvoMenuPanel::shadowRoom();
    // The panel is larger by shadowRoom on each side, so shrinking it gives the card actually
    // drawn.
    const QRect drawn = menu.adjusted(room, room, -room, -room);
    if (how == "right-click details") {
      QCOMPARE(drawn.topLeft(), clicked);
    } else if (how == "right-click edge") {
      // No room right of the pointer so near the edge: the menu opens to its left, its
      // corner still at the pointer.
      QCOMPARE(drawn.right() + 1, clicked.x());
      QCOMPARE(drawn.top(), clicked.y());
    } else {
      const QRect more(card->moreButton()->mapTo(navigator, QPoint(0, 0)), card->moreButton()->size());
      // From the keyboard, the menu's right edge lines up with the More button and its top sits
      // just below it.
      QCOMPARE(menu.right(), more.right());
      QCOMPARE(menu.top(), more.bottom() + 1);
    }
    QStringList rows;
    for (KelvoIconMenuItem* row : panel->findChildren<KelvoIconMenuItem*>()) rows << row->label();
    QCOMPARE(rows, QStringList({"Transcribe", "Edit", "Rename", "Save a copy…", "Save a smaller copy…", "Share", "Delete"}));
    for (KelvoIconMenuItem* row : panel->findChildren<KelvoIconMenuItem*>()) {
      if (row->label() == "Rename") row->activate();
    }
    QTRY_VERIFY(home.navigator->findChild<KelvoTextDialog*>());
  }

  void theEditButtonOpensTheEditor() {
    Home home(_folder);
    QTRY_VERIFY(home.card(_talk));
    home.card(_talk)->editButton()->activate();
    QTRY_COMPARE(home.navigator->currentRoute()->settings().name, kAudioEditRouteName);
    // Leaving without Done; the wait gives any write a chance to happen before the folder is
    // checked.
    home.navigator->pop();  // left without Done: nothing is kept
    QTest::qWait(100);
    QCOMPARE(filesIn(_folder), QStringList({"Notes.m4a", "Talk.m4a"}));
  }

  void theKeyboardWorksTheFocusedCard() {
    Home home(_folder);
    QTRY_VERIFY(home.card(_talk) && home.card(_notes));
    RecordingCard* talk = home.card(_talk);
    talk->setFocus(Qt::TabFocusReason);
    // Space starts playback, and a second Space stops it.
    QTest::keyClick(talk, Qt::Key_Space);
    QTRY_VERIFY(home.playing.isFor(_talk) && home.playing.playing());
    QTest::keyClick(talk, Qt::Key_Space);
    QTRY_VERIFY(!home.playing.playing());
    // Down and Up move focus between neighbouring cards, Talk above Notes.
    QTest::keyClick(talk, Qt::Key_Down);
    QCOMPARE(QApplication::focusWidget(), home.card(_notes));
    QTest::keyClick(home.card(_notes), Qt::Key_Up);
    QCOMPARE(QApplication::focusWidget(), talk);
    // F2 opens the rename dialog, like the name box.
    QTest::keyClick(talk, Qt::Key_F2);
    QTRY_VERIFY(home.navigator->findChild<KelvoTextDialog*>());
    // Every control of the card has a name for assistive technology.
    for (QWidget* control : {static_cast<QWidget*>(talk->nameBox()), static_cast<QWidget*>(talk->moreButton()),
                             static_cast<QWidget*>(talk->audio()->speedButton())}) {
      QVERIFY2(!control->accessibleName().isEmpty(), control->metaObject()->className());
    }
    // The card's accessible name is the recording's name.
    QCOMPARE(talk->accessibleName(), QStringLiteral("Talk"));
  }
};

QTEST_MAIN(RecordingCardTest)
#include "recording_card_test.moc"
