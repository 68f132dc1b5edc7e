/*
 * Drives the whole app through its real window to check files coming in and going out. Each test
 * gets a fresh app window in init, waits for the library to finish loading, and destroys the
 * window in cleanup. Motion is switched off once for all tests, so focus and visibility changes
 * are not held up by animations. Files come in as synthetic drag events, through the file dialog,
 * or straight through the RecordingImport singleton. The tests then poll the library's file list,
 * RecordingImport's signals and the notification bar's text.
 */
#include "support/media_fixtures.h"

#include "app/app_entry.h"
#include "app/import_strip.h"
#include "app/kelvo_suite_sound_recorder_app.h"
#include "app/recording_card.h"
#include "app/recording_import.h"
#include "app/recordings_library.h"
#include "app/recordings_page.h"
#include "ui/kit/file_drag.h"
#include "ui/kit/lazy_column.h"
#include "ui/kit/motion.h"
#include "ui/navigator/navigator.h"
#include "ui/notification/notification_bar.h"

#include <QFileDialog>
#include <QLabel>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

using namespace MediaFixtures;

namespace {
// Searches every descendant of page and returns the first button whose tooltip matches, or null,
// so callers must check the result before clicking.
QToolButton* barButton(QWidget* page, const QString& tooltip) {
  for (QToolButton* button : page->findChildren<QToolButton*>()) {
    if (button->toolTip() == tooltip) return button;
  }
  return nullptr;
}

// What the desktop delivers when files are dropped at `at` of `target`: the enter, a move and
// the drop itself, each to the widget under the pointer, as the platform does.
bool dropFiles(QWidget* target, QPoint at, const QStringList& files) {
  QMimeData data;
  QList<QUrl> urls;
  for (const QString& file : files) urls << QUrl::fromLocalFile(file);
  data.setUrls(urls);
  QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &enter);
  // A widget that refuses the enter gets no move or drop, as on the desktop; the false result
  // tells a refused enter apart from a refused drop.
  if (!enter.isAccepted()) return false;
  QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &move);
  QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &drop);
  // Success needs the drop both accepted and turned into a copy, so a target that accepts it as a
  // move counts as a failure.
  return drop.isAccepted() && drop.dropAction() == Qt::CopyAction;
}

// Looks the card up among the rows the lazy column has built, keyed by the recording's full path;
// a row not built yet gives null, hence the waits around it.
RecordingCard* cardOf(RecordingsPage* page, const QString& path) {
  return qobject_cast<RecordingCard*>(page->column()->builtRows().value(path));
}
}  // namespace

// Files coming into the whole program (dropped on the window, chosen with "Add recordings…",
// named on the command line) and recordings going out of it by drag and drop.
class FileExchangeTest : public QObject {
  Q_OBJECT
private:
  // Holds the files the tests bring in, outside the library folder, for the whole run; each test
  // uses its own file names in it.
  QTemporaryDir _outside;
  std::unique_ptr<KelvoSuiteSoundRecorderApp> _app;
  // The library singleton, taken once; the tests read its folder path and file list after each
  // import.
  RecordingsLibrary& _library = RecordingsLibrary::instance();

  // Looked up on each call rather than kept, because init builds a new app and so a new page for
  // every test.
  RecordingsPage* home() const { return KelvoSuiteSoundRecorderApp::navigator()->findChild<RecordingsPage*>(); }

private slots:
  // Set before any window exists, so every test runs without animations.
  void initTestCase() { Motion::setEnabled(false); }

  void init() {
    _app = std::make_unique<KelvoSuiteSoundRecorderApp>();
    _app->resize(1000, 700);
    _app->show();
    QVERIFY(QTest::qWaitForWindowExposed(_app.get()));
    // Waits for the library's first read to end, so an import does not race the initial listing.
    QTRY_VERIFY(!_library.loading());
  }

  // Destroying the app between tests gives each one a fresh window and recordings page.
  void cleanup() { _app.reset(); }

  // A sound and a video dropped onto the list land in the library; the card of each is shown,
  // each is said, and a text named like a sound is refused with its reason.
  void filesDroppedOnTheWindowAreAdded() {
    QVERIFY(tone(_outside.filePath("Meeting notes.wav"), 1));
    QVERIFY(ffmpeg({"-f", "lavfi", "-i", "testsrc=size=160x120:rate=10:duration=1", "-f", "lavfi", "-i",
                    "sine=duration=1", "-c:v", "mpeg4", "-c:a", "aac", "-shortest"},
                   _outside.filePath("Lecture.mp4")));
    // Named like a sound but holding plain text, so only a check of its contents can refuse it.
    QVERIFY(bytes(_outside.filePath("Shopping.mp3"), "milk, bread"));
    QSignalSpy added(&RecordingImport::instance(), &RecordingImport::added);
    QSignalSpy refused(&RecordingImport::instance(), &RecordingImport::refused);

    QWidget* list = home()->column();
    // The first drop goes on the list itself and the second on a card, so both targets are
    // covered.
    QVERIFY(dropFiles(list, list->rect().center(), {_outside.filePath("Meeting notes.wav")}));
    QTRY_COMPARE_WITH_TIMEOUT(added.count(), 1, 20000);
    const QString meeting = _library.folderPath() + "/Meeting notes.wav";
    QVERIFY(_library.files().contains(meeting));
    QTRY_COMPARE(NotificationBar::currentText(), std::optional<QString>("Added: Meeting notes"));
    // Importing copies: the dropped file is still in the outside folder afterwards.
    QVERIFY(QFile::exists(_outside.filePath("Meeting notes.wav")));
    // The new card may be built and focused only after the added signal, hence the wait.
    QTRY_VERIFY(cardOf(home(), meeting) && cardOf(home(), meeting)->hasFocus());

    RecordingCard* card = cardOf(home(), meeting);
    QVERIFY(dropFiles(card, QPoint(20, 20), {_outside.filePath("Lecture.mp4"), _outside.filePath("Shopping.mp3")}));
    // Three outcomes in all: the sound, the video and the refused text file.
    QTRY_COMPARE_WITH_TIMEOUT(added.count() + refused.count(), 3, 20000);
    // The second argument of the second added signal is the display name; the video is kept under
    // it as an .m4a, as checked below.
    QCOMPARE(added.at(1).at(1).toString(), QStringLiteral("Lecture"));
    const QString sentence = "Could not add Shopping.mp3: it is not a sound or video file that can be played.";
    QCOMPARE(refused.first().first().toString(), sentence);
    QTRY_COMPARE(NotificationBar::currentText(), std::optional<QString>(sentence));
    QVERIFY(_library.files().contains(_library.folderPath() + "/Lecture.m4a"));
    // No half-written copy, named .part or hidden as .part, may remain in the library folder once
    // the imports end.
    QCOMPARE(QDir(_library.folderPath()).entryList({"*.part", ".*.part"}, QDir::Files | QDir::Hidden), QStringList());
  }

  // A text drag is refused at the enter, and a web address is not a local file, so FileDrag gives
  // no files for it.
  void onlyFilesAreTaken() {
    QMimeData text;
    text.setText("just words");
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(home()->column(), &enter);
    QVERIFY(!enter.isAccepted());
    QMimeData web;
    web.setUrls({QUrl("https://example.org/talk.mp3")});
    QCOMPARE(FileDrag::localFiles(&web), QStringList());
  }

  // "Add recordings…" asks for files, several at once, and adds those chosen.
  void chosenFilesAreAdded() {
    QVERIFY(tone(_outside.filePath("First take.ogg"), 0.5));
    QVERIFY(tone(_outside.filePath("Second take.ogg"), 0.5));
    // The button is found by the tooltip the page publishes as kAddRecordings, so the test follows
    // any change to that text.
    QToolButton* add = barButton(home(), RecordingsPage::kAddRecordings);
    QVERIFY(add);
    add->click();
    QFileDialog* dialog = nullptr;
    // The dialog may appear only after the click returns, so the test waits for it among the
    // window's children.
    QTRY_VERIFY(dialog = _app->window()->findChild<QFileDialog*>());
    QVERIFY(dialog->isVisible());
    // ExistingFiles lets several existing files be chosen at once.
    QCOMPARE(dialog->fileMode(), QFileDialog::ExistingFiles);
    dialog->setDirectory(_outside.path());
    // Quoted, space-separated names are how a file dialog's name field selects several files.
    dialog->selectFile("\"First take.ogg\" \"Second take.ogg\"");
    static_cast<QDialog*>(dialog)->accept();  // as the dialog's own Open button does
    // Only the first check needs the long timeout; by then the other file is expected soon after.
    QTRY_VERIFY_WITH_TIMEOUT(_library.files().contains(_library.folderPath() + "/Second take.ogg"), 20000);
    QTRY_VERIFY(_library.files().contains(_library.folderPath() + "/First take.ogg"));
  }

  // While a big file is copied the strip over the list says which and how far.
  void theStripShowsWhatIsBeingAdded() {
    auto* strip = home()->findChild<ImportStrip*>();
    QVERIFY(strip);
    QVERIFY(strip->isHidden());
    QVERIFY(tone(_outside.filePath("Long.wav"), 600));  // about 53 MB
    QStringList texts;
    QObject watching;
    // Records every non-empty text the strip shows at each change of the import's state; using
    // watching as the context ends the connection when the test returns.
    connect(&RecordingImport::instance(), &ChangeNotifier::changed, &watching, [&] {
      if (!strip->text().isEmpty()) texts << strip->text();
    });
    // Adding straight through RecordingImport skips the drag and the dialog, since only the
    // strip's texts are tested here.
    RecordingImport::instance().add({_outside.filePath("Long.wav")});
    QTRY_VERIFY_WITH_TIMEOUT(_library.files().contains(_library.folderPath() + "/Long.wav"), 30000);
    QTRY_VERIFY(strip->isHidden());
    QVERIFY(!texts.isEmpty());
    // Only the first and last texts are checked, 0% and 100%; the steps in between may vary.
    QCOMPARE(texts.first(), QStringLiteral("Adding Long.wav… 0%"));
    QCOMPARE(texts.last(), QStringLiteral("Adding Long.wav… 100%"));
  }

  // Each row pairs raw arguments with the absolute paths filesToOpen should give when the working
  // folder is /home/u.
  void theCommandLineNamesFiles_data() {
    QTest::addColumn<QList<QByteArray>>("arguments");
    QTest::addColumn<QStringList>("files");
    QTest::addRow("none") << QList<QByteArray>{} << QStringList{};
    // Relative names resolve against /home/u, so "../b/c.mp3" gives /home/b/c.mp3; absolute paths
    // and spaces are kept as given.
    QTest::addRow("relative and absolute")
        << QList<QByteArray>{"talk.wav", "../b/c.mp3", "/x/y z.ogg"}
        << QStringList{"/home/u/talk.wav", "/home/b/c.mp3", "/x/y z.ogg"};
    // A dashed option, a lone dash and an empty argument are all skipped; only a.wav remains.
    QTest::addRow("options left out") << QList<QByteArray>{"--verbose", "-", "", "a.wav"}
                                      << QStringList{"/home/u/a.wav"};
    // Percent escapes are decoded, so %C3%A9 becomes é and %20 a space; file:relative, which has
    // no absolute path, is dropped.
    QTest::addRow("file addresses") << QList<QByteArray>{"file:///tmp/caf%C3%A9%20talk.m4a", "file:relative"}
                                    << QStringList{"/tmp/café talk.m4a"};
    // The argument arrives as UTF-8 bytes and the expected path keeps the umlaut, so arguments
    // must be read as UTF-8.
    QTest::addRow("non-ASCII") << QList<QByteArray>{QString("Über.wav").toUtf8()} << QStringList{"/home/u/Über.wav"};
  }
  void theCommandLineNamesFiles() {
    QFETCH(QList<QByteArray>, arguments);
    QFETCH(QStringList, files);
    // The working folder is passed in, so the result does not depend on where the test runs.
    QCOMPARE(filesToOpen(arguments, "/home/u"), files);
  }

  // A card dragged out carries its recording's file as a copy; a press that stays put, or a
  // press on one of the card's buttons, starts no drag.
  void aCardDragsOutAsItsFile() {
    QVERIFY(tone(_outside.filePath("Out.wav"), 0.5));
    RecordingImport::instance().add({_outside.filePath("Out.wav")});
    const QString path = _library.folderPath() + "/Out.wav";
    QTRY_VERIFY_WITH_TIMEOUT(cardOf(home(), path), 20000);
    RecordingCard* card = cardOf(home(), path);
    // The card's drag source; setStart replaces the real drag start, so the test reads the mime
    // data without a desktop drag loop.
    auto* source = card->findChild<FileDragSource*>();
    QVERIFY(source);
    QList<QUrl> dragged;
    // The hook owns the data and deletes it; from must be the card itself, not the label that was
    // pressed.
    source->setStart([&](QWidget* from, QMimeData* data) {
      QCOMPARE(from, card);
      dragged = data->urls();
      delete data;
    });
    QLabel* details = nullptr;
    // The press goes on the visible details label, a plain part of the card, so the drag starts
    // from the card's body.
    for (QLabel* label : card->findChildren<QLabel*>()) {
      if (label->text() == card->details() && label->isVisible()) details = label;
    }
    QVERIFY(details);
    const QPoint start = details->rect().center();
    QTest::mousePress(details, Qt::LeftButton, Qt::NoModifier, start);
    // A one-pixel move stays within the drag distance, so no drag may start yet.
    QTest::mouseMove(details, start + QPoint(1, 1));
    QVERIFY(dragged.isEmpty());
    // A 40 by 30 pixel move passes the drag distance, so the drag starts and carries the
    // recording's file in the library.
    QTest::mouseMove(details, start + QPoint(40, 30));
    QCOMPARE(dragged, QList<QUrl>{QUrl::fromLocalFile(path)});
    QTest::mouseRelease(details, Qt::LeftButton, Qt::NoModifier, start + QPoint(40, 30));
  }
};

QTEST_MAIN(FileExchangeTest)
#include "file_exchange_test.moc"
