#include "app/page_editing.h"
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
  std::optional<QString> renameTo;
  QStringList newSounds;
  std::optional<QString> result;  // "own" for the recording's own path
  QString openedWithName;

  OpenAudioEditor function() {
    return [this](QWidget*, QString path, AudioEditPage::OnNewSound onNewSound, QString name,
                  AudioEditPage::OnRename onRename) { return visit(this, path, onNewSound, name, onRename); };
  }
  static QCoro::Task<std::optional<QString>> visit(ScriptedEditor* self, QString path,
                                                   AudioEditPage::OnNewSound onNewSound, QString name,
                                                   AudioEditPage::OnRename onRename) {
    self->openedWithName = name;
    if (self->renameTo) co_await onRename(*self->renameTo);
    for (const QString& sound : self->newSounds) co_await onNewSound(sound);
    if (self->result == QStringLiteral("own")) co_return path;
    co_return self->result;
  }
};
}  // namespace

// The recordings page's side of editing: what the editor hands over is kept in the library
// under the names of the visit.
class PageEditingTest : public QObject {
  Q_OBJECT
 private:
  QTemporaryDir _root;
  int _visit = 0;

  // A scratch sound as the editor would hand one over.
  QString scratch(const QString& name) {
    const QString path = _root.filePath("scratch/" + name);
    return MediaFixtures::bytes(path, "sound " + name.toUtf8()) ? path : QString();
  }
  static QStringList names(const QString& folder) {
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
    QTest::addRow("two parts and a changed sound")
        << std::optional<QString>() << 2 << "changed"
        << QStringList{"Talk (edited).m4a", "Talk (part 2).m4a", "Talk (part 3).m4a", "Talk.m4a"}
        << "Saved as Talk (edited)";
    QTest::addRow("an edited name already taken gets a number")
        << std::optional<QString>() << 0 << "changed taken"
        << QStringList{"Talk (edited) 2.m4a", "Talk (edited).m4a", "Talk.m4a"} << "Saved as Talk (edited) 2";
    QTest::addRow("renamed during the visit")
        << std::optional<QString>("Meeting") << 1 << "changed"
        << QStringList{"Meeting (edited).m4a", "Meeting (part 2).m4a", "Meeting.m4a"} << "Saved as Meeting (edited)";
    QTest::addRow("done without a change") << std::optional<QString>() << 0 << "own" << QStringList{"Talk.m4a"} << "";
    QTest::addRow("renamed, then done without a change")
        << std::optional<QString>("Meeting") << 0 << "own" << QStringList{"Meeting.m4a"} << "";
    QTest::addRow("left without done") << std::optional<QString>() << 1 << "none"
                                       << QStringList{"Talk (part 2).m4a", "Talk.m4a"} << "";
  }
  void aVisitKeepsItsPartsAndTheEditedSound() {
    QFETCH(std::optional<QString>, renameTo);
    QFETCH(int, newSounds);
    QFETCH(QString, result);
    QFETCH(QString, said);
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
    for (int n = 0; n < newSounds; ++n) editor.newSounds << scratch(QString("new %1-%2.m4a").arg(_visit).arg(n));
    if (result == "own")
      editor.result = "own";
    else if (result.startsWith("changed"))
      editor.result = scratch(QString("edited %1.m4a").arg(_visit));
    awaitTask(editRecordingInLibrary(screen, library, talk, editor.function()));

    QCOMPARE(editor.openedWithName, QString("Talk"));
    QTEST(names(folder), "files");
    if (!said.isEmpty()) QTRY_COMPARE(NotificationBar::currentText().value_or(QString()), said);
    // The original is never changed.
    QFile original(renameTo ? folder + "/" + *renameTo + ".m4a" : talk);
    QVERIFY(original.open(QIODevice::ReadOnly));
    QCOMPARE(original.readAll(), QByteArray("the recording"));
  }
};

QTEST_MAIN(PageEditingTest)
#include "page_editing_test.moc"
