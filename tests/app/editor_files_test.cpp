/*
 * Checks where the audio editor keeps its files outside the recordings folder: the draft JSON
 * named from the recording's key, and the work folder named from its fingerprint. Each test starts
 * a fresh app window holding one recording, Talk.m4a, and drives it with mouse and keys as a user
 * would. It then measures files on disk. The test runs the app under the same organization and
 * application names as the program, so its support folder is the real one.
 */
#include "app/app_entry.h"
#include "app/kelvo_suite_sound_recorder_app.h"
#include "app/recording_card.h"
#include "app/recordings_library.h"
#include "app/recordings_page.h"
#include "audio_editor/audio_edit_page.h"
#include "audio_editor/sound_waveform.h"
#include "media/media_drafts.h"
#include "platform/standard_folders.h"
#include "support/media_fixtures.h"
#include "support/shown_buttons.h"
#include "ui/dialogs/kelvo_dialog_frame.h"
#include "ui/kit/kelvo_icon_circle.h"
#include "ui/kit/lazy_column.h"
#include "ui/kit/motion.h"
#include "ui/navigator/navigator.h"
#include "ui/navigator/overlay.h"
#include "ui/notification/notification_bar.h"

#include <QDirIterator>
#include <QPushButton>
#include <QStandardPaths>
#include <QtTest>

#include <memory>

namespace {
QString recordingsFolder() {
  return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + "/recordings";
}
QString support() { return StandardFolders::instance().support(); }
// The draft path depends only on MediaDrafts::keyOf, so a rename is expected to move the draft to
// the new name's key.
QString draftOf(const QString& recording) { return support() + "/drafts/" + MediaDrafts::keyOf(recording) + ".json"; }
QString workFolderOf(const QString& recording) {
  // Named by MediaDrafts::fingerprint of the recording, which the rename test expects to follow
  // the new path.
  return support() + "/audio_edit/" + MediaDrafts::fingerprint(recording);
}

// Bytes under a folder, all files in it and below.
qint64 bytesUnder(const QString& folder) {
  qint64 total = 0;
  // Hidden files count too. A folder that does not exist yields no entries, so it adds 0.
  for (QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();) {
    it.next();
    total += it.fileInfo().size();
  }
  return total;
}
// What the editor keeps outside the recordings folder.
qint64 editorBytes() { return bytesUnder(support() + "/drafts") + bytesUnder(support() + "/audio_edit"); }

}  // namespace

// The editor's drafts and work folders, with the real editor opened from the home list as the
// user opens it: they follow their recording through a rename and a delete, a visit with no
// edit leaves nothing, and whatever an earlier run left for a recording that is gone goes at
// the next start.
class EditorFilesTest : public QObject {
  Q_OBJECT
 private:
  std::unique_ptr<KelvoSuiteSoundRecorderApp> _app;

  RecordingsPage* home() const { return _app->findChild<RecordingsPage*>(); }
  RecordingCard* card(const QString& path) const {
    // Looked up by path among the rows the list has built; value() gives null while the row is not
    // built.
    return static_cast<RecordingCard*>(home()->column()->builtRows().value(path));
  }
  AudioEditPage* openEditor(const QString& path) {
    // Returns null on any timeout, so callers fail on a QVERIFY instead of dereferencing null.
    if (!QTest::qWaitFor([&] { return card(path) != nullptr; })) return nullptr;
    card(path)->editButton()->activate();
    AudioEditPage* page = nullptr;
    if (!QTest::qWaitFor([&] { return (page = _app->findChild<AudioEditPage*>()) != nullptr; })) return nullptr;
    // Waits up to 20 s, because the page exists before its sound has loaded.
    if (!QTest::qWaitFor([&] { return page->model().sound() != nullptr; }, 20000)) return nullptr;
    return page;
  }
  void leaveEditor() {
    // Pops the editor route, then waits until the page is really gone, so file clean-up tied to
    // leaving can begin.
    KelvoSuiteSoundRecorderApp::navigator()->pop();
    QTRY_VERIFY(!_app->findChild<AudioEditPage*>());
  }
  // Drags across the middle of the waveform and deletes what it selected.
  static void cutTheMiddle(AudioEditPage* page) {
    QWidget* wave = page->waveform();
    const int y = wave->height() / 2;
    // Press at a quarter of the width, pass the middle, and release at three quarters, selecting
    // the middle half before Delete removes it.
    QTest::mousePress(wave, Qt::LeftButton, {}, QPoint(wave->width() / 4, y));
    QTest::mouseMove(wave, QPoint(wave->width() / 2, y));
    QTest::mouseMove(wave, QPoint(wave->width() * 3 / 4, y));
    QTest::mouseRelease(wave, Qt::LeftButton, {}, QPoint(wave->width() * 3 / 4, y));
    QTest::keyClick(wave, Qt::Key_Delete);
  }
  void answer(const QString& label) {
    QPushButton* button = nullptr;
    // Retries until a dialog button with this label is shown, because the dialog appears after the
    // key that asks for it.
    QTRY_VERIFY(button = dialogButton(_app.get(), label));
    button->click();
  }

 private slots:
  void initTestCase() {
    Motion::setEnabled(false);
    // As the program names itself, so that its support folder is the one it uses.
    QCoreApplication::setOrganizationName(QStringLiteral("Kelvo"));
    QCoreApplication::setApplicationName(QStringLiteral("kelvo_suite_sound_recorder"));
  }

  void init() {
    // Each test starts from an empty recordings folder with just Talk.m4a, so no leftover
    // recording changes the list.
    QDir(recordingsFolder()).removeRecursively();
    QVERIFY(MediaFixtures::tone(recordingsFolder() + "/Talk.m4a", 4));
    _app = std::make_unique<KelvoSuiteSoundRecorderApp>();
    _app->resize(900, 800);
    _app->show();
    _app->activateWindow();
    // Key clicks later need the window active; the test fails here if it never becomes so.
    QVERIFY(QTest::qWaitForWindowActive(_app.get()));
  }

  void cleanup() {
    // Pops every route before destroying the app; the navigator may be null if init failed before
    // creating it.
    if (Navigator* navigator = KelvoSuiteSoundRecorderApp::navigator()) {
      while (navigator->canPop()) navigator->pop();
    }
    _app.reset();
  }

  void aVisitWithNoEditLeavesNothing() {
    const QString talk = recordingsFolder() + "/Talk.m4a";
    AudioEditPage* page = openEditor(talk);
    QVERIFY(page);
    // The work folder exists as soon as the editor is open, even before any edit.
    QVERIFY(QFileInfo(workFolderOf(talk)).isDir());
    leaveEditor();
    // After a visit with no edit, the work folder goes and no draft is written, leaving 0 bytes in
    // both editor folders.
    QTRY_VERIFY(!QFileInfo::exists(workFolderOf(talk)));
    QVERIFY(!QFileInfo::exists(draftOf(talk)));
    QCOMPARE(editorBytes(), 0);
  }

  void unfinishedEditsFollowTheirRecordingAndGoWithIt() {
    const QString talk = recordingsFolder() + "/Talk.m4a";
    AudioEditPage* page = openEditor(talk);
    QVERIFY(page);
    cutTheMiddle(page);
    // Waits until the history holds two entries and the model is idle, so the cut has finished
    // before its length is read.
    QTRY_VERIFY_WITH_TIMEOUT(page->model().history().size() == 2 && !page->model().busy(), 20000);
    const qint64 edited = page->model().lengthMs();
    // Cutting the middle half must bring the length under 3500 ms, which shows the cut took
    // effect.
    QVERIFY2(edited < 3500, qPrintable(QString::number(edited)));
    QTRY_VERIFY(QFile::exists(draftOf(talk)));
    leaveEditor();
    // The short wait lets any removal on leaving happen first, so the next checks show the draft
    // and work folder really stay.
    QTest::qWait(200);
    QVERIFY(QFile::exists(draftOf(talk)));
    QVERIFY(QFileInfo(workFolderOf(talk)).isDir());

    // Renamed on the home list, as the user does: F2 on its card.
    QTRY_VERIFY(card(talk));
    card(talk)->setFocus(Qt::TabFocusReason);
    QTest::keyClick(card(talk), Qt::Key_F2);
    QTRY_VERIFY(_app->findChild<KelvoDialogFrame*>() &&
                _app->findChild<KelvoDialogFrame*>()->parentWidget()->isAncestorOf(QApplication::focusWidget()));
    // Ctrl+A selects the old name so that typing replaces it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(QApplication::focusWidget(), "Meeting");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    const QString meeting = recordingsFolder() + "/Meeting.m4a";
    QTRY_VERIFY(QFile::exists(meeting));
    QTRY_VERIFY(QFile::exists(draftOf(meeting)));
    QVERIFY(QFileInfo(workFolderOf(meeting)).isDir());
    // The old name's draft and work folder are gone, not copied: the edit moved with the
    // recording.
    QVERIFY(!QFileInfo::exists(draftOf(talk)));
    QVERIFY(!QFileInfo::exists(workFolderOf(talk)));

    // The unfinished edit is there under the new name.
    page = openEditor(meeting);
    QVERIFY(page);
    // The reopened editor restores the unfinished edit, at the same length as before the rename.
    QCOMPARE(page->model().lengthMs(), edited);
    leaveEditor();
    const qint64 kept = editorBytes();
    QVERIFY(kept > 0);

    // Deleted: kept while Undo is offered, gone once it is not.
    QTRY_VERIFY(card(meeting));
    card(meeting)->setFocus(Qt::TabFocusReason);
    QTest::keyClick(card(meeting), Qt::Key_Delete);
    answer("Delete");
    QTRY_VERIFY(!QFile::exists(meeting));
    QTRY_VERIFY(bannerButton("Undo"));
    QTest::qWait(100);
    // While Undo is offered, the editor's files stay at their size so the deleted recording can
    // come back with its edit.
    QCOMPARE(editorBytes(), kept);
    bannerButton("Dismiss")->click();
    // Dismissing the banner ends the chance to undo, and every editor byte for the recording then
    // goes.
    QTRY_COMPARE(editorBytes(), 0);
  }

  void whatAnEarlierRunLeftGoesAtStart() {
    // The running app is destroyed first, so the start below is the only one that sees the seeded
    // files.
    _app.reset();
    const QString talk = recordingsFolder() + "/Talk.m4a";
    const QString gone = recordingsFolder() + "/Gone.m4a";
    for (const QString& recording : {talk, gone}) {
      // Each recording gets a draft and a 4096-byte step file in its work folder. Talk.m4a exists,
      // but Gone.m4a was never created.
      QVERIFY(MediaFixtures::bytes(draftOf(recording), "{}"));
      QVERIFY(MediaFixtures::bytes(workFolderOf(recording) + "/step-1-0.wav", QByteArray(4096, 's')));
    }
    QVERIFY(MediaFixtures::bytes(draftOf(gone) + ".tmp", "{"));
    // A file in the drafts folder that the editor does not name, which the start must leave alone.
    QVERIFY(MediaFixtures::bytes(support() + "/drafts/not the editor's.txt", "kept"));
    const QString shared =
        QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + "/Kelvo/shared/Talk.txt";
    QVERIFY(MediaFixtures::bytes(shared, "words shared in the earlier run"));

    // A full start through startApplication, the path the program takes. The root it returns is
    // owned here and destroyed at the end of the test.
    std::unique_ptr<QWidget> root(startApplication({}));
    // Files of the recording that no longer exists, including the half-written .tmp, go at start.
    QTRY_VERIFY(!QFileInfo::exists(workFolderOf(gone)));
    QTRY_VERIFY(!QFileInfo::exists(draftOf(gone)));
    QVERIFY(!QFileInfo::exists(draftOf(gone) + ".tmp"));
    // Files shared in the earlier run are removed from the cache at start.
    QTRY_VERIFY(!QFileInfo::exists(shared));
    // Files of a recording that still exists, and files the editor does not own, are kept.
    QVERIFY(QFile::exists(draftOf(talk)));
    QVERIFY(QFile::exists(workFolderOf(talk) + "/step-1-0.wav"));
    QVERIFY(QFile::exists(support() + "/drafts/not the editor's.txt"));
  }
};

QTEST_MAIN(EditorFilesTest)
#include "editor_files_test.moc"
