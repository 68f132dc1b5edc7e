/*
 * Checks WhisperTranscriber, which joins an engine with settings, an asset bundle and model
 * installation. Most tests use WhisperFixture with a scripted EngineDouble that records calls,
 * languages and model names. One test swaps in the real WhisperGgmlEngine to check damaged models.
 * The tests cover tidying text, naming what is missing before a read, passing the chosen language
 * through, and leaving no extra file beside recordings. They also cover installing the base model
 * from assets: concurrent installs share one copy, failures are shared and then retried, a partial
 * copy is removed, and ensureDefaultModel copies at most once and only logs failures.
 */
#include "base/debug_log.h"
#include "base/file_error.h"
#include "base/state_error.h"
#include "support/await_task.h"
#include "support/media_fixtures.h"
#include "support/whisper_doubles.h"
#include "transcriber/whisper_ggml_engine.h"
#include "transcriber/whisper_transcriber.h"

#include <QDir>
#include <QRandomGenerator>
#include <qcoro/qcorotimer.h>
#include <QTemporaryDir>
#include <QtTest>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#endif

using namespace std::chrono;

namespace {
// Stands for the application's asset bundle: the same real files, with the reads counted.
// Every read waits for the event loop first, as a read from a slow disk would, so a second
// caller always arrives while the first copy runs.
class CountingAssets : public AssetBundle {
public:
  using AssetBundle::AssetBundle;
  QCoro::Task<QByteArray> load(QString key) const override {
    // The counter rises before the yield, so it counts calls to load rather than finished reads.
    // Two installs that share one copy therefore show as 1.
    ++loads;
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    co_return co_await AssetBundle::load(std::move(key));
  }
  // mutable because load is a const override.
  mutable int loads = 0;
};

// A model-sized stand-in whose every byte counts: any byte lost or moved shows.
QByteArray modelBytes(int size) {
  QByteArray bytes(size, Qt::Uninitialized);
  // Each byte depends on its index through i*131 plus i/251, so a shifted or dropped byte changes
  // the content. For example, byte 0 is 0, byte 1 is 131, and byte 2 is 262 & 0xff = 6.
  for (int i = 0; i < size; ++i) bytes[i] = char((i * 131 + i / 251) & 0xff);
  return bytes;
}

// Hidden files are listed too, so a leftover dot file from a copy would show up in the
// comparisons.
QStringList filesIn(const QString& folder) { return QDir(folder).entryList(QDir::Files | QDir::Hidden); }

// One transcriber installing from a counting asset folder into its own support folder.
struct InstallFixture {
  // Members initialise in declaration order: base comes first, so assets and whisper can use its
  // folder, script and settings.
  WhisperFixture base;
  CountingAssets assets{base.dir.path() + "/assets"};
  // Every engine the factory makes shares base.script, so calls from any engine land in one
  // record.
  WhisperTranscriber whisper{
      [this] { return std::make_unique<EngineDouble>(base.script, base.dir.path() + "/support"); }, base.settings,
      assets, unreachableModels()};

  // Dereferences modelAssetKey's result, so it relies on the base model having an asset key.
  QString assetPath() const { return assets.pathOf(*modelAssetKey("base")); }
};
}  // namespace

class WhisperTranscriberTest : public QObject {
  Q_OBJECT
private slots:
  void cleanup() { setDebugLogSink(nullptr); }

  void tidy_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("tidied");
    // Bracketed tags are removed and runs of whitespace collapse to single spaces.
    QTest::addRow("only a blank-audio tag") << "[BLANK_AUDIO]" << "";
    QTest::addRow("tag and spaces between words") << "  Hello [Music]   world  " << "Hello world";
    // Text left with only digits and spaces after tidying comes out empty.
    QTest::addRow("digits and spaces only") << " 12  345 " << "";
    QTest::addRow("a word between two tags") << "[MUSIC] yes [BLANK_AUDIO]" << "yes";
    QTest::addRow("line breaks and tabs") << "one\n\ttwo" << "one two";
    QTest::addRow("letters of other scripts") << " 你好 [音乐] " << "你好";
    // Only a closed bracket pair counts as a tag.
    QTest::addRow("an unclosed bracket stays") << "see [note" << "see [note";
    QTest::addRow("empty") << "" << "";
  }
  void tidy() {
    QFETCH(QString, text);
    QFETCH(QString, tidied);
    QCOMPARE(WhisperTranscriber::tidy(text), tidied);
  }

  void problemNamesWhatIsMissing() {
    WhisperFixture f;
    // A fresh fixture has no model file, so the problem is the no-model text.
    QCOMPARE(awaitTask(f.whisper.problem()), std::optional<QString>(WhisperTranscriber::kNoModelText));
    QVERIFY(f.installModelFile());
    QCOMPARE(awaitTask(f.whisper.problem()), std::nullopt);
    {
      NoFfmpegOnPath noFfmpeg;
      QVERIFY(!WhisperTranscriber::ffmpegOnPath());
      const std::optional<QString> problem = awaitTask(f.whisper.problem());
      // With the model present but ffmpeg hidden from PATH, the problem is the ffmpeg text.
      QCOMPARE(problem, std::optional<QString>(WhisperTranscriber::ffmpegMissingText()));
      QVERIFY(problem->startsWith("ffmpeg was not found on PATH. Install FFmpeg (https://ffmpeg.org), put its bin"));
    }
    QVERIFY(QFile::remove(f.modelPath()));
    // Removing the model file brings the no-model answer back, so problem() reflects the files as
    // they are now rather than an earlier answer.
    QCOMPARE(awaitTask(f.whisper.problem()), std::optional<QString>(WhisperTranscriber::kNoModelText));
  }

  // whisper.cpp believes what a model file says of itself, so a damaged one never reaches it:
  // the first use finds it, says so and sets it aside, after which the model counts as missing
  // and is got again like one never installed.
  void aDamagedModelIsSetAsideBeforeTheRecogniserSeesIt() {
    WhisperFixture f;
    // The real engine is used here, so the check for a damaged model runs on an actual model file.
    WhisperTranscriber whisper([&f] { return std::make_unique<WhisperGgmlEngine>(f.dir.path() + "/support"); },
                               f.settings, f.assets);
    QByteArray noise(200000, Qt::Uninitialized);
    // Seed 34 gives the same noise on every run. fillRange writes size/4 32-bit words, which
    // covers all 200000 bytes.
    QRandomGenerator(34).fillRange(reinterpret_cast<quint32*>(noise.data()), noise.size() / 4);
    QVERIFY(MediaFixtures::bytes(f.modelPath(), "lmgg" + noise));  // the ggml magic, then noise
    const QString recording = f.dir.path() + "/a.m4a";
    QVERIFY(MediaFixtures::bytes(recording, "sound"));
    QStringList lines;
    setDebugLogSink([&lines](const QString& line) { lines << line; });
    try {
      awaitTask(whisper.transcribe(recording));
      QFAIL("read with a damaged model");
    } catch (const StateError& error) {
      QCOMPARE(error.message(), WhisperTranscriber::kDamagedModelText);
    }
    QVERIFY(!QFile::exists(f.modelPath()));
    // The set-aside file keeps every byte: 4 header bytes plus 200000 of noise gives 200004.
    QCOMPARE(QFileInfo(f.modelPath() + ".damaged").size(), noise.size() + 4);
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines.first().startsWith("whisper model: ") && lines.first().contains("set aside"), qPrintable(lines.first()));
    QCOMPARE(awaitTask(whisper.problem()), std::optional<QString>(WhisperTranscriber::kNoModelText));
  }

  void readsFailAtOnceWithTheProblem() {
    WhisperFixture f;
    const QString recording = f.dir.path() + "/a.wav";
    QVERIFY(MediaFixtures::bytes(recording, "sound"));
    try {
      awaitTask(f.whisper.transcribe(recording));
      QFAIL("read without a model");
    } catch (const StateError& error) {
      QCOMPARE(error.message(), WhisperTranscriber::kNoModelText);
    }
    // The model check fails before the engine is reached, so the script records no calls.
    QVERIFY(f.script->calls.isEmpty());
  }

  void transcribeTidiesInTheChosenLanguage() {
    WhisperFixture f;
    QVERIFY(f.installModelFile());
    const QString recording = f.dir.path() + "/a.m4a";
    QVERIFY(MediaFixtures::bytes(recording, "sound"));
    // The scripted text has tags and runs of spaces, and transcribe must return it tidied.
    f.script->text = [](const QString&) { return QStringLiteral(" [MUSIC] Hello   world [BLANK_AUDIO] "); };
    QList<int> percents;
    QCOMPARE(awaitTask(f.whisper.transcribe(recording, [&percents](int p) { percents << p; })), "Hello world");
    // Changing the language between reads shows each read uses the current setting: auto first,
    // then de.
    f.settings.setLanguage("de");
    const QList<TimedWords> raw{TimedWords(milliseconds(0), milliseconds(900), " [MUSIC] hi ")};
    f.script->timed = [&raw](const QString&) { return raw; };
    QCOMPARE(awaitTask(f.whisper.transcribeTimed(recording)), raw);  // the callers tidy timed words
    QCOMPARE(f.script->calls, QStringList({"text " + recording, "timed " + recording}));
    QCOMPARE(f.script->languages, QStringList({"auto", "de"}));
    QCOMPARE(f.script->modelNames, QStringList({"base", "base"}));
    // A single 100 is the only progress that reaches the callback for this read.
    QCOMPARE(percents, QList<int>{100});
  }

  void readingLeavesNothingBesideTheRecording_data() {
    QTest::addColumn<bool>("timed");
    QTest::addColumn<bool>("fails");
    QTest::addRow("text read") << false << false;
    QTest::addRow("text read fails") << false << true;
    QTest::addRow("timed read") << true << false;
    QTest::addRow("timed read fails") << true << true;
  }
  void readingLeavesNothingBesideTheRecording() {
    QFETCH(bool, timed);
    QFETCH(bool, fails);
    WhisperFixture f;
    QVERIFY(f.installModelFile());
    // A name with quotes, a $( ) sequence and a non-ASCII letter checks that the recording path is
    // used exactly as given.
    const QString recording = f.dir.path() + "/it's \"$(x)\" ü.m4a";
    QVERIFY(MediaFixtures::bytes(recording, "sound"));
    const QString unread = QStringLiteral("The transcriber could not read the recording.");
    f.script->text = [&](const QString&) -> QString {
      if (fails) throw StateError(unread);
      return "words";
    };
    f.script->timed = [&](const QString&) -> QList<TimedWords> {
      if (fails) throw StateError(unread);
      return {TimedWords(milliseconds(0), milliseconds(1), "words")};
    };
    QString failure;
    try {
      if (timed) {
        QCOMPARE(awaitTask(f.whisper.transcribeTimed(recording)).size(), 1);
      } else {
        QCOMPARE(awaitTask(f.whisper.transcribe(recording)), "words");
      }
    } catch (const StateError& error) {
      failure = error.message();
    }
    QCOMPARE(failure, fails ? unread : QString());
    QCOMPARE(f.script->calls.size(), 1);
    // Whether the read succeeds or throws, no recording.wav copy remains and the recording itself
    // is kept.
    QVERIFY(!QFile::exists(recording + ".wav"));
    QVERIFY(QFile::exists(recording));
  }

  // "talk.m4a.wav" beside "talk.m4a" is a recording of its own, not the engine's copy.
  void aFileAlreadyAtTheCopysNameStays() {
    WhisperFixture f;
    QVERIFY(f.installModelFile());
    const QString recording = f.dir.path() + "/talk.m4a";
    QVERIFY(MediaFixtures::bytes(recording, "sound"));
    QVERIFY(MediaFixtures::bytes(recording + ".wav", "another recording"));
    f.script->text = [](const QString&) { return QStringLiteral("words"); };
    QCOMPARE(awaitTask(f.whisper.transcribe(recording)), QStringLiteral("words"));
    // Its bytes are read back to show the other recording was neither overwritten nor removed.
    QFile other(recording + ".wav");
    QVERIFY(other.open(QIODevice::ReadOnly));
    QCOMPARE(other.readAll(), QByteArray("another recording"));
  }

  void concurrentInstallsMakeOneCopy() {
    InstallFixture f;
    // 3000000 patterned bytes, so a copy that drops or moves any byte fails the comparison.
    const QByteArray model = modelBytes(3'000'000);
    QVERIFY(MediaFixtures::bytes(f.assetPath(), model));
    QList<InstallStep> reports;
    QCoro::Task<> first = f.whisper.installModel(QStringLiteral("base"),
                                                 [&reports](const InstallProgress& p) { reports << p.step; });
    QCoro::Task<> second = f.whisper.installModel(QStringLiteral("base"));
    // Both tasks start before either is awaited. CountingAssets yields, so the first is still
    // running here and the install shows as in progress.
    QVERIFY(!first.isReady());
    QVERIFY(f.whisper.isInstalling(QStringLiteral("base")));
    QVERIFY(!f.whisper.isInstalled(QStringLiteral("base")));
    awaitTask(std::move(first));
    awaitTask(std::move(second));
    // Two installs made only one asset read.
    QCOMPARE(f.assets.loads, 1);
    QVERIFY(!f.whisper.isInstalling(QStringLiteral("base")));
    QVERIFY(f.whisper.isInstalled(QStringLiteral("base")));
    QFile installed(f.base.modelPath());
    QVERIFY(installed.open(QIODevice::ReadOnly));
    QVERIFY(installed.readAll() == model);
    // Only the final file remains in support, with no part file or other leftover.
    QCOMPARE(filesIn(f.base.dir.path() + "/support"), QStringList{"ggml-base.bin"});
    QCOMPARE(reports, QList<InstallStep>{InstallStep::copying});  // and nothing more: a copy has no steps

    // Installed: nothing more to copy.
    awaitTask(f.whisper.installModel(QStringLiteral("base")));
    // Installing a model that is already installed reads no asset.
    QCOMPARE(f.assets.loads, 1);
  }

  void failedInstallIsSharedThenTriedAgain() {
    InstallFixture f;
    // An asset that cannot be read: a folder where the model's file belongs.
    QVERIFY(QDir().mkpath(f.assetPath()));
    QCoro::Task<> first = f.whisper.installModel(QStringLiteral("base"));
    QCoro::Task<> second = f.whisper.installModel(QStringLiteral("base"));
    int failures = 0;
    // Both awaits must throw a FileError naming the asset file, and failures counts them.
    for (QCoro::Task<>* task : {&first, &second}) {
      try {
        awaitTask(std::move(*task));
      } catch (const FileError& error) {
        QVERIFY2(error.message().contains("ggml-base-q5_1.bin"), qPrintable(error.message()));
        ++failures;
      }
    }
    QCOMPARE(failures, 2);
    // The two requests shared one failed load.
    QCOMPARE(f.assets.loads, 1);
    // After the failure the install is no longer in progress and nothing was written, so a later
    // install can start afresh.
    QVERIFY(!f.whisper.isInstalling(QStringLiteral("base")));
    QVERIFY(filesIn(f.base.dir.path() + "/support").isEmpty());

    // The blocking folder is replaced with a readable asset. The retry makes a second load and
    // succeeds.
    QVERIFY(QDir().rmdir(f.assetPath()));
    QVERIFY(MediaFixtures::bytes(f.assetPath(), modelBytes(1000)));
    awaitTask(f.whisper.installModel(QStringLiteral("base")));
    QCOMPARE(f.assets.loads, 2);
    QVERIFY(f.whisper.isInstalled(QStringLiteral("base")));
  }

#ifdef Q_OS_UNIX
  // A disk that fills up halfway through the copy, made real with a file size limit.
  void copyFailingHalfwayLeavesNoPart() {
    InstallFixture f;
    QVERIFY(MediaFixtures::bytes(f.assetPath(), modelBytes(2'000'000)));
    rlimit saved{};
    QVERIFY(getrlimit(RLIMIT_FSIZE, &saved) == 0);
    // Going past RLIMIT_FSIZE raises SIGXFSZ, which ends the process by default. Ignoring the
    // signal makes the write fail with an error instead.
    const auto previousSignal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // 1000000 bytes is half the 2000000-byte asset, so the copy fails midway.
    small.rlim_cur = 1'000'000;
    QVERIFY(setrlimit(RLIMIT_FSIZE, &small) == 0);
    QString failure;
    try {
      awaitTask(f.whisper.installModel(QStringLiteral("base")));
    } catch (const FileError& error) {
      failure = error.message();
    }
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousSignal);
    // The error names the .part file being written. Afterwards the support folder is empty and the
    // model does not count as installed.
    QVERIFY2(failure.contains("ggml-base.bin.part"), qPrintable(failure));
    QVERIFY(filesIn(f.base.dir.path() + "/support").isEmpty());
    QVERIFY(!f.whisper.isInstalled(QStringLiteral("base")));

    // With the limit lifted, the retry writes the full 2000000 bytes under the final name.
    awaitTask(f.whisper.installModel(QStringLiteral("base")));
    QCOMPARE(QFileInfo(f.base.modelPath()).size(), 2'000'000);
    QCOMPARE(filesIn(f.base.dir.path() + "/support"), QStringList{"ggml-base.bin"});
  }
#endif

  void ensureDefaultModelInstallsOnceAndNeverFails() {
    QStringList lines;
    setDebugLogSink([&lines](const QString& line) { lines << line; });
    {
      // Nothing among the assets: start-up leaves the model to the user, who downloads it.
      InstallFixture missing;
      awaitTask(missing.whisper.ensureDefaultModel());
      QCOMPARE(lines, QStringList());
      QVERIFY(!missing.whisper.isInstalled(QStringLiteral("base")));
    }
    {
      InstallFixture unreadable;
      QVERIFY(QDir().mkpath(unreadable.assetPath()));
      // An unreadable asset does not make ensureDefaultModel throw. It logs instead: two lines in
      // all, the second from the failed copy.
      awaitTask(unreadable.whisper.ensureDefaultModel());
      QCOMPARE(lines.size(), 2);
      QVERIFY2(lines[1].startsWith("whisper model copy: "), qPrintable(lines[1]));
    }
    lines.clear();
    InstallFixture f;
    QVERIFY(MediaFixtures::bytes(f.assetPath(), modelBytes(1000)));
    awaitTask(f.whisper.ensureDefaultModel());
    // A readable asset gives exactly one log line and installs the model.
    QCOMPARE(lines, QStringList{"whisper: copying the base model from the program's assets"});
    QVERIFY(f.whisper.isInstalled(QStringLiteral("base")));
    // A second call finds the model installed, so it adds no log line and makes no second asset
    // load.
    awaitTask(f.whisper.ensureDefaultModel());
    QCOMPARE(lines.size(), 1);
    QCOMPARE(f.assets.loads, 1);
  }
};

QTEST_GUILESS_MAIN(WhisperTranscriberTest)
#include "whisper_transcriber_test.moc"
