#include "app/recordings_library.h"
#include "base/state_error.h"
#include "platform/audio/audio_engine.h"
#include "platform/audio/audio_error.h"
#include "platform/media_module.h"
#include "sound_recorder/take_recovery.h"
#include "support/await_task.h"
#include "support/media_fixtures.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

// The media layer as the program has it: a module loaded at run time. This test carries
// kelvo_core as the program does and loads the module built beside the program; its own
// MediaModule::instance() finds no module beside the test, as a program whose module is
// missing would.
class MediaModuleTest : public QObject {
  Q_OBJECT
private:
  QTemporaryDir _temp;

  static void expectUnavailable(MediaModule& module) {
    module.load();
    try {
      awaitTask(module.ready());
      QFAIL("the layer was there");
    } catch (const StateError& error) {
      QVERIFY2(error.message().startsWith(MediaModule::kUnavailable), qPrintable(error.message()));
    }
    QVERIFY(!module.loaded());
  }

private slots:
  void initTestCase() { MediaModule::instance().load(); }

  void theBuiltModuleLoadsAndWorks() {
    const QString sound = _temp.filePath("tone.m4a");
    QVERIFY(MediaFixtures::tone(sound, 1.5));
    MediaModule module(QStringLiteral(KELVO_MEDIA_MODULE_PATH));
    module.load();
    MediaLayer* layer = awaitTask(module.ready());
    QCOMPARE(module.loaded(), layer);
    QCOMPARE(qRound(layer->soundSeconds(sound) * 10), 15);
    QCOMPARE(layer->probe(sound).streams.value(0).type, QStringLiteral("audio"));
  }

  void aModuleThatDoesNotLoadIsSaid_data() {
    QTest::addColumn<QByteArray>("content");  // empty: no file at all
    QTest::addRow("missing") << QByteArray();
    QTest::addRow("not a library") << QByteArray("\x7f" "ELF but no more");
  }
  void aModuleThatDoesNotLoadIsSaid() {
    QFETCH(QByteArray, content);
    const QString path = _temp.filePath(QString(QTest::currentDataTag()).replace(' ', '_') + "/libkelvo_media.so");
    if (!content.isEmpty()) QVERIFY(MediaFixtures::bytes(path, content));
    MediaModule module(path);
    expectUnavailable(module);
  }

  // Names, dates and sizes come without the layer; lengths are unknown.
  void theListGoesOnWithoutTheLayer() {
    expectUnavailable(MediaModule::instance());
    const QString folder = _temp.filePath("recordings");
    QVERIFY(MediaFixtures::tone(folder + "/Talk.m4a", 1.0));
    RecordingsLibrary library({folder, {}, nullptr});
    awaitTask(library.read());
    QCOMPARE(library.files().size(), 1);
    QVERIFY(library.detailsOf(folder + "/Talk.m4a").endsWith(" KB"));
    library.showing({folder + "/Talk.m4a"});
    QTRY_VERIFY(library.lengthOf(folder + "/Talk.m4a").has_value());
    QVERIFY(!library.lengthOf(folder + "/Talk.m4a")->has_value());
  }

  void playingSaysWhy() {
    const QString sound = _temp.filePath("play.m4a");
    QVERIFY(MediaFixtures::tone(sound, 1.0));
    AudioEngine engine(AudioEngine::Output::clockOnly);
    try {
      awaitTask(engine.loadFile(sound));
      QFAIL("loaded without the layer");
    } catch (const AudioError& error) {
      QVERIFY2(error.message().startsWith(MediaModule::kUnavailable), qPrintable(error.message()));
    }
    QVERIFY(!engine.hasOutputDevice());
  }

  // Without the layer no take can be probed for sound; none may count as empty and go.
  void cutShortTakesWaitForTheLayer() {
    const QString staging = _temp.filePath("staging");
    const QString take = staging + "/audio_1709647629000.m4a";
    QVERIFY(MediaFixtures::tone(take, 1.0));
    QStringList kept;
    TakeRecovery recovery(
        [&kept](QString source, QString name) -> QCoro::Task<QString> {
          kept << source;
          co_return name;
        },
        staging);
    bool refused = false;
    try {
      awaitTask(recovery.recover());
    } catch (const StateError&) {
      refused = true;
    }
    QVERIFY(QFile::exists(take));
    QVERIFY(kept.isEmpty());
    QVERIFY(refused);
  }
};

QTEST_GUILESS_MAIN(MediaModuleTest)
#include "media_module_test.moc"
