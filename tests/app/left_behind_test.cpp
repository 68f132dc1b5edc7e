#include "app/left_behind.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

namespace {
bool put(const QString& path, const QDateTime& modified) {
  if (!QDir().mkpath(QFileInfo(path).absolutePath())) return false;
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write("half") == 4 && file.flush() &&
         file.setFileTime(modified, QFileDevice::FileModificationTime);
}
}  // namespace

// What a killed run left in the folders the program owns goes at the next start; what is not
// the program's, or what this run is writing, stays.
class LeftBehindTest : public QObject {
  Q_OBJECT
private slots:
  void whatAKilledRunLeftGoesAtTheNextStart_data() {
    QTest::addColumn<QString>("file");  // under "support/" or "recordings/"
    QTest::addColumn<bool>("written");  // by this run (else long before it started)
    QTest::addColumn<bool>("goes");
    QTest::addRow("a recording's half copy") << "recordings/Talk.m4a.0a1b2c3d.part" << false << true;
    QTest::addRow("a transcript's") << "recordings/.transcripts/Talk.m4a.txt.0a1b2c3d.part" << false << true;
    QTest::addRow("the settings'") << "support/preferences.json.0a1b2c3d.part" << false << true;
    QTest::addRow("a journal's") << "support/transcripts/0123456789abcdef.json.part" << false << true;
    QTest::addRow("a draft's") << "support/drafts/audio_edit-0123456789abcdef0123.json.tmp" << false << true;
    QTest::addRow("one being written now") << "recordings/Talk.m4a.0a1b2c3d.part" << true << false;
    QTest::addRow("the model being fetched") << "support/ggml-base.bin.part" << false << false;
    QTest::addRow("a recording") << "recordings/Talk.m4a" << false << false;
    QTest::addRow("a user's own part") << "recordings/notes.part" << false << false;
    QTest::addRow("a journal") << "support/transcripts/0123456789abcdef.json" << false << false;
  }
  void whatAKilledRunLeftGoesAtTheNextStart() {
    QFETCH(QString, file);
    QFETCH(bool, written);
    QFETCH(bool, goes);
    QTemporaryDir home;
    const QString path = home.filePath(file);
    QVERIFY(put(path, written ? QDateTime::currentDateTime() : QDateTime::currentDateTime().addDays(-2)));
    QCOMPARE(removeLeftBehind({home.filePath("tmp"), home.filePath("support"), home.filePath("recordings")}),
             goes ? 1 : 0);
    QCOMPARE(QFileInfo::exists(path), !goes);
  }

  // A link with the program's name for a half copy is taken for nobody's: neither it nor what
  // it points at goes.
  void linksAreLeftAlone() {
    QTemporaryDir home;
    const QString precious = home.filePath("precious.m4a");
    QVERIFY(put(precious, QDateTime::currentDateTime().addDays(-2)));
    QVERIFY(QDir().mkpath(home.filePath("recordings/inner")));
    QVERIFY(QFile::link(precious, home.filePath("recordings/Talk.m4a.0a1b2c3d.part")));
    QVERIFY(QFile::link(home.path(), home.filePath("recordings/inner/loop")));
    QCOMPARE(removeLeftBehind({home.filePath("tmp"), home.filePath("support"), home.filePath("recordings")}), 0);
    QVERIFY(QFileInfo::exists(precious));
    QVERIFY(QFileInfo(home.filePath("recordings/Talk.m4a.0a1b2c3d.part")).isSymLink());
  }
};

QTEST_GUILESS_MAIN(LeftBehindTest)
#include "left_behind_test.moc"
