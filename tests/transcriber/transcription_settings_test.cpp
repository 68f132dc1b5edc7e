/*
 * Checks TranscriptionSettings against a Preferences file in a temporary folder. Each test builds
 * Preferences, wraps it in settings, waits for the asynchronous load, and then reads or writes
 * values. Loading is checked to run once, to emit a single change signal, and to fall back to
 * defaults for missing or mistyped keys. Writes are checked by reading the file again through a
 * fresh Preferences. Model and language choices are checked to stay consistent, and a failed write
 * is checked to keep the new value in memory and log one line.
 */
#include "base/debug_log.h"
#include "platform/preferences.h"
#include "support/await_task.h"
#include "support/media_fixtures.h"
#include "transcriber/transcription_settings.h"
#include "transcriber/whisper_transcriber.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <qcoro/qcorofuture.h>

namespace {
// settings.load() returns a QFuture. The lambda coroutine co_awaits it, so awaitTask can run the
// event loop until the load completes.
void waitForLoad(TranscriptionSettings& settings) {
  awaitTask([](QFuture<void> loading) -> QCoro::Task<> { co_await loading; }(settings.load()));
}
}  // namespace

class TranscriptionSettingsTest : public QObject {
  Q_OBJECT
private slots:
  // Some tests install a log sink that captures a local list by reference. Resetting the sink
  // after every test stops later log lines from writing into a list that no longer exists.
  void cleanup() { setDebugLogSink(nullptr); }

  void missingKeysGiveDefaults() {
    // The temporary folder starts empty, so no preferences file exists and every value must come
    // from its default.
    QTemporaryDir dir;
    Preferences preferences(dir.path() + "/preferences.json");
    TranscriptionSettings settings(preferences);
    waitForLoad(settings);
    QVERIFY(settings.isLoaded());
    QVERIFY(settings.recordings());
    QVERIFY(settings.preferDevice());
    QVERIFY(settings.autoDownload());
    QCOMPARE(settings.language(), "auto");
    QCOMPARE(settings.model(), "base");
    // The first entry of the language list is the default language, so a picker built from this
    // list starts on that choice.
    QCOMPARE(TranscriptionSettings::languages().first().code, settings.language());
    QCOMPARE(TranscriptionSettings::languages().first().label, "Let the transcriber tell");
  }

  void storedValuesAreReadOnce() {
    QTemporaryDir dir;
    const QString file = dir.path() + "/preferences.json";
    // The stored file sets language and preferDevice, gives recordings a string instead of a
    // boolean, leaves autoDownload out, and adds an unrelated key that must be ignored.
    QVERIFY(MediaFixtures::bytes(file, "{\"transcription.language\": \"ja\", \"transcription.preferDevice\": false,"
                                       " \"transcription.recordings\": \"yes\", \"other\": 1}"));
    Preferences preferences(file);
    TranscriptionSettings settings(preferences);
    QSignalSpy changes(&settings, &ChangeNotifier::changed);
    // Two loads start back to back. The test expects both futures to finish and only one changed
    // signal for the pair.
    QFuture<void> first = settings.load();
    QFuture<void> second = settings.load();
    QVERIFY(!settings.isLoaded());  // never read while start-up runs
    waitForLoad(settings);
    QVERIFY(first.isFinished() && second.isFinished());
    // One signal covers the whole load, not one per key read.
    QCOMPARE(changes.count(), 1);
    QCOMPARE(settings.language(), "ja");
    QVERIFY(!settings.preferDevice());
    QVERIFY(settings.recordings());  // not a boolean: the default
    QVERIFY(settings.autoDownload());

    // The stored language changes after loading, and a second load must not reread it: the count
    // stays 1 and the language stays ja.
    preferences.setString(TranscriptionSettings::kLanguageKey, "ko");
    waitForLoad(settings);
    // Lets any queued changed signal arrive before the count is checked.
    QCoreApplication::processEvents();
    QCOMPARE(changes.count(), 1);
    QCOMPARE(settings.language(), "ja");
  }

  void changesAreStored() {
    QTemporaryDir dir;
    const QString file = dir.path() + "/preferences.json";
    Preferences preferences(file);
    TranscriptionSettings settings(preferences);
    waitForLoad(settings);
    // The spy starts after the load, so it counts only changes made by the setters below.
    QSignalSpy changes(&settings, &ChangeNotifier::changed);
    QString heard;
    // The slot reads the language inside the changed signal. This checks that the new value is
    // already in place when the signal fires.
    connect(&settings, &ChangeNotifier::changed, this, [&] { heard = settings.language(); });
    settings.setLanguage("fr");
    QCOMPARE(heard, "fr");
    // autoDownload is already true by default, and the count of 1 shows this call added no signal.
    // The reread below shows that it still stored true.
    settings.setAutoDownload();
    QCOMPARE(changes.count(), 1);

    // A fresh Preferences on the same path reads the file from disk, so these checks prove the
    // writes were persisted.
    Preferences reread(file);
    QCOMPARE(reread.stringValue(TranscriptionSettings::kLanguageKey), std::optional<QString>("fr"));
    QCOMPARE(reread.boolValue(TranscriptionSettings::kAutoDownloadKey), std::optional<bool>(true));
    TranscriptionSettings again(reread);
    waitForLoad(again);
    QCOMPARE(again.language(), "fr");
  }

  // An English-only model and any language but English never go together: the model sets the
  // language, and another language takes the multilingual model of the same size.
  void englishOnlyModelsAndLanguagesAgree_data() {
    QTest::addColumn<QString>("model");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("thenModel");
    QTest::addColumn<QString>("thenLanguage");
    // An empty language column skips setLanguage, so only setModel's effect on the language is
    // checked: small.en forces en, while tiny leaves the default auto.
    QTest::addRow("choose an English-only model") << "small.en" << "" << "small.en" << "en";
    QTest::addRow("choose a multilingual model") << "tiny" << "" << "tiny" << "auto";
    QTest::addRow("another language after an English-only model") << "base.en" << "fr" << "base" << "fr";
    // auto counts as not English, so tiny.en drops to tiny, the multilingual model of the same
    // size.
    QTest::addRow("let it tell after an English-only model") << "tiny.en" << "auto" << "tiny" << "auto";
    QTest::addRow("English after an English-only model") << "tiny.en" << "en" << "tiny.en" << "en";
  }
  void englishOnlyModelsAndLanguagesAgree() {
    QFETCH(QString, model);
    QFETCH(QString, language);
    QFETCH(QString, thenModel);
    QFETCH(QString, thenLanguage);
    QTemporaryDir dir;
    const QString file = dir.path() + "/preferences.json";
    Preferences preferences(file);
    TranscriptionSettings settings(preferences);
    waitForLoad(settings);
    settings.setModel(model);
    if (!language.isEmpty()) settings.setLanguage(language);
    QCOMPARE(settings.model(), thenModel);
    QCOMPARE(settings.language(), thenLanguage);

    // Rereading checks that both the adjusted model and the adjusted language were written, not
    // only held in memory.
    Preferences reread(file);
    TranscriptionSettings again(reread);
    waitForLoad(again);
    QCOMPARE(again.model(), thenModel);
    QCOMPARE(again.language(), thenLanguage);
  }

  void aStoreThatCannotBeWrittenIsLogged() {
    QTemporaryDir dir;
    // A plain file stands where the preferences folder should be, so the store cannot create its
    // file under it.
    QVERIFY(MediaFixtures::bytes(dir.path() + "/file", "not a folder"));
    Preferences preferences(dir.path() + "/file/preferences.json");
    TranscriptionSettings settings(preferences);
    waitForLoad(settings);
    QStringList lines;
    // The sink is set after loading, so only the write failure is captured.
    setDebugLogSink([&lines](const QString& line) { lines << line; });
    settings.setLanguage("nl");
    // Even when the write fails, the in-memory value changes, and exactly one line with the
    // settings prefix is logged.
    QCOMPARE(settings.language(), "nl");
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines.first().startsWith("transcription settings: "), qPrintable(lines.first()));
  }
};

// Runs the slots under a QCoreApplication, which gives signals, futures and the event loop without
// widgets.
QTEST_GUILESS_MAIN(TranscriptionSettingsTest)
#include "transcription_settings_test.moc"
