/*
 * Checks what editRecordingInLibrary keeps in a recordings folder after an editor visit.
 * ScriptedEditor plays back a set rename, set new sounds and a set result through the callbacks
 * the visit hands it. Each row gets its own folder, numbered by _visit, with a HomeRig over it
 * whose library is read before the visit. A bare route is pushed on a Navigator so the visit has a
 * screen to start from. Afterwards the tests compare the sorted file names, the notification text
 * and the original's bytes, or whether the edited recording got carried words or a whole
 * transcription run.
 */
#include "app/page_editing.h"
#include "audio_editor/sound_steps.h"
#include "support/await_task.h"
#include "support/home_rig.h"
#include "support/media_fixtures.h"
#include "ui/navigator/navigator.h"
#include "ui/notification/notification_bar.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {
// Stands for the editor: during its visit it renames the recording when told to, hands over
// the new sounds it was given, and closes with the result it was given.
struct ScriptedEditor {
  // When set, the visit renames the recording to this before handing anything over.
  std::optional<QString> renameTo;
  QStringList newSounds;
  std::optional<QString> result;  // "own" for the recording's own path
  std::optional<SoundTimeMap> times;  // handed back with a changed result
  // Filled during the visit, so the test can check the name the editor was opened with.
  QString openedWithName;

  // The returned function captures this, so the editor must outlive every call of it.
  OpenAudioEditor function() {
    return [this](QWidget*, QString path, AudioEditPage::OnNewSound onNewSound, QString name,
                  AudioEditPage::OnRename onRename) { return visit(this, path, onNewSound, name, onRename); };
  }
  // A static coroutine taking every argument by value, so all of them live in its own frame rather
  // than in the lambda that started it.
  static QCoro::Task<std::optional<EditedSound>> visit(ScriptedEditor* self, QString path,
                                                       AudioEditPage::OnNewSound onNewSound, QString name,
                                                       AudioEditPage::OnRename onRename) {
    self->openedWithName = name;
    // Order matters: the rename first, then each new sound, each awaited in turn, then the result.
    if (self->renameTo) co_await onRename(*self->renameTo);
    for (const QString& sound : self->newSounds) co_await onNewSound(sound);
    // Hands back the path the visit was opened with, which after a rename is still the old name.
    if (self->result == QStringLiteral("own")) co_return EditedSound{path};
    // No result stands for leaving the editor without choosing done.
    if (!self->result) co_return std::nullopt;
    co_return EditedSound{*self->result, self->times};
  }
};
}  // namespace

// The recordings page's side of editing: what the editor hands over is kept in the library
// under the names of the visit.
class PageEditingTest : public QObject {
  Q_OBJECT
 private:
  QTemporaryDir _root;
  // Numbers the folders, so each row of each test gets a fresh one under the same temporary root.
  int _visit = 0;

  // A scratch sound as the editor would hand one over.
  QString scratch(const QString& name) {
    const QString path = _root.filePath("scratch/" + name);
    // Gives an empty path if the write fails; each scratch file's bytes differ by name.
    return MediaFixtures::bytes(path, "sound " + name.toUtf8()) ? path : QString();
  }
  static QStringList names(const QString& folder) {
    // Sorted so the comparison does not depend on listing order.
    QStringList files = QDir(folder).entryList(QDir::Files);
    files.sort();
    return files;
  }

 private slots:
  void aVisitKeepsItsPartsAndTheEditedSound_data() {
    QTest::addColumn<std::optional<QString>>("renameTo");
    QTest::addColumn<int>("newSounds");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("said");
    // Expected names are listed sorted, as names() gives them.
    QTest::addRow("two parts and a changed sound")
        << std::optional<QString>() << 2 << "changed"
        << QStringList{"Talk (edited).m4a", "Talk (part 2).m4a", "Talk (part 3).m4a", "Talk.m4a"}
        << "Saved as Talk (edited)";
    // A Talk (edited).m4a written before the visit makes the new edit take the number 2.
    QTest::addRow("an edited name already taken gets a number")
        << std::optional<QString>() << 0 << "changed taken"
        << QStringList{"Talk (edited) 2.m4a", "Talk (edited).m4a", "Talk.m4a"} << "Saved as Talk (edited) 2";
    QTest::addRow("renamed during the visit")
        << std::optional<QString>("Meeting") << 1 << "changed"
        << QStringList{"Meeting (edited).m4a", "Meeting (part 2).m4a", "Meeting.m4a"} << "Saved as Meeting (edited)";
    // An empty expected text means no notification is checked.
    QTest::addRow("done without a change") << std::optional<QString>() << 0 << "own" << QStringList{"Talk.m4a"} << "";
    QTest::addRow("renamed, then done without a change")
        << std::optional<QString>("Meeting") << 0 << "own" << QStringList{"Meeting.m4a"} << "";
    // "none" leaves the result unset, yet the part handed over during the visit is still kept.
    QTest::addRow("left without done") << std::optional<QString>() << 1 << "none"
                                       << QStringList{"Talk (part 2).m4a", "Talk.m4a"} << "";
  }
  void aVisitKeepsItsPartsAndTheEditedSound() {
    QFETCH(std::optional<QString>, renameTo);
    QFETCH(int, newSounds);
    QFETCH(QString, result);
    QFETCH(QString, said);
    // A new folder for every row, so no row sees files from another.
    const QString folder = _root.filePath(QString("recordings %1").arg(++_visit));
    const QString talk = folder + "/Talk.m4a";
    QVERIFY(MediaFixtures::bytes(talk, "the recording"));
    if (result == "changed taken") QVERIFY(MediaFixtures::bytes(folder + "/Talk (edited).m4a", "an older edit"));
    HomeRig home(folder);
    RecordingsLibrary& library = *home.library;
    awaitTask(library.read());
    Navigator navigator;
    navigator.resize(600, 400);
    QWidget* screen = nullptr;
    navigator.push(new PageRoute([&screen] { return screen = new QWidget; }, {"/", {}}));
    navigator.show();

    ScriptedEditor editor;
    editor.renameTo = renameTo;
    // Scratch names include the visit and the index, so no two rows share a file.
    for (int n = 0; n < newSounds; ++n) editor.newSounds << scratch(QString("new %1-%2.m4a").arg(_visit).arg(n));
    if (result == "own")
      editor.result = "own";
    else if (result.startsWith("changed"))
      editor.result = scratch(QString("edited %1.m4a").arg(_visit));
    // Runs the whole visit to its end before anything is checked.
    awaitTask(editRecordingInLibrary(screen, library, talk, editor.function()));

    QCOMPARE(editor.openedWithName, QString("Talk"));
    QTEST(names(folder), "files");
    // value_or turns "no text shown" into an empty string for the comparison.
    if (!said.isEmpty()) QTRY_COMPARE(NotificationBar::currentText().value_or(QString()), said);
    // The original is never changed.
    QFile original(renameTo ? folder + "/" + *renameTo + ".m4a" : talk);
    // After a rename, the original's bytes are looked for under its new name.
    QVERIFY(original.open(QIODevice::ReadOnly));
    QCOMPARE(original.readAll(), QByteArray("the recording"));
  }

  // The edited recording's transcript follows the original's as far as it can be known; the
  // carrying itself is tested as tables and through the real editor elsewhere.
  void theEditedRecordingsTranscriptFollows_data() {
    QTest::addColumn<QString>("original");  // "timed", "untimed" (kept before times were) or "none"
    QTest::addColumn<bool>("timesKnown");
    QTest::addColumn<QString>("editedWords");  // what the edited recording keeps at once
    QTest::addColumn<bool>("writtenDownWhole");
    // With 2.5 s to 5.5 s cut out of 6 s, "one" at 0 to 2 s is untouched and "two" at 3 to 5 s
    // falls wholly inside the cut, so only "one" is carried.
    QTest::addRow("timed words and a cut: carried, nothing to write down") << "timed" << true << "one 0-2000" << false;
    QTest::addRow("words kept before times were: all written down") << "untimed" << true << "" << true;
    QTest::addRow("times not known: all written down") << "timed" << false << "" << true;
    QTest::addRow("never written down: nothing follows") << "none" << true << "" << false;
  }
  void theEditedRecordingsTranscriptFollows() {
    QFETCH(QString, original);
    QFETCH(bool, timesKnown);
    QFETCH(bool, writtenDownWhole);
    const QString folder = _root.filePath(QString("recordings %1").arg(++_visit));
    const QString talk = folder + "/Talk.m4a", edited = folder + "/Talk (edited).m4a";
    QVERIFY(MediaFixtures::bytes(talk, "the recording"));
    HomeRig home(folder);
    const TranscriptShelf& shelf = home.transcripts.shelf();
    using std::chrono::milliseconds;
    if (original == "timed")
      awaitTask(shelf.write(talk, "one two", QList<TimedWords>{{milliseconds(0), milliseconds(2000), "one"},
                                                               {milliseconds(3000), milliseconds(5000), "two"}}));
    else if (original == "untimed")
      awaitTask(shelf.write(talk, "one two"));
    // The library is read after the transcript is written, so the recording is listed with it.
    awaitTask(home.library->read());
    Navigator navigator;
    QWidget* screen = nullptr;
    navigator.push(new PageRoute([&screen] { return screen = new QWidget; }, {"/", {}}));

    ScriptedEditor editor;
    editor.result = scratch(QString("edited %1.m4a").arg(_visit));
    // "two" and the half seconds around it cut out of 6 s.
    if (timesKnown) editor.times = SoundTimeMap::whole(6000).then(SoundSteps::remove(2500, 5500), 6000, 3000);
    awaitTask(editRecordingInLibrary(screen, *home.library, talk, editor.function()));
    // Waits until the transcripts are idle or a whole run has been asked for on the scripted side.
    QTRY_VERIFY(!home.transcripts.busy() || !home.scripted.calls().isEmpty());

    // A call on the scripted side means the edited recording was sent to be written down whole.
    const bool wholeRun = !home.scripted.calls().isEmpty();
    QCOMPARE(wholeRun, writtenDownWhole);
    if (wholeRun) QCOMPARE(home.scripted.last().path, edited);
    QStringList kept;
    for (const TimedWords& each : shelf.readWords(edited).value_or(QList<TimedWords>()))
      kept << QString("%1 %2-%3").arg(each.text()).arg(each.start().count() / 1000).arg(each.end().count() / 1000);
    QTEST(kept.join(", "), "editedWords");
    // A stored text exists exactly when words were carried.
    QCOMPARE(shelf.read(edited).has_value(), !kept.isEmpty());
    // Answering the pending run with nothing lets the transcripts settle, so the test ends idle.
    if (wholeRun) home.scripted.last().answer.complete(std::nullopt);
    QTRY_VERIFY(!home.transcripts.busy());
  }
};

QTEST_MAIN(PageEditingTest)
#include "page_editing_test.moc"
