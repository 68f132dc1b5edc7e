/*
 * Checks WhisperGgmlEngine against the real Whisper engine. It uses a tiny random model written as
 * the base model and a generated speech recording. initTestCase writes both files once into a
 * temporary folder shared by all slots, and it silences the debug log. The tests cover how model
 * names map to file paths, which language the engine asks for, whether the adapter's timed words
 * match SentencePieces cut from the raw engine's segments, and whether every kind of unreadable
 * input surfaces as one StateError message.
 */
#include "base/debug_log.h"
#include "base/state_error.h"
#include "platform/standard_folders.h"
#include "support/await_task.h"
#include "support/whisper_fixtures.h"
#include "transcriber/sentence_pieces.h"
#include "transcriber/whisper_ggml_engine.h"

#include <QTemporaryDir>
#include <QtTest>

using std::chrono::microseconds;

// The adapter over the real Whisper engine with a tiny random model as "base".
class WhisperGgmlEngineTest : public QObject {
  Q_OBJECT
private:
  QTemporaryDir _folder;
  QString _models;
  QString _speech;
  // The raw WhisperEngine and the adapter share this decoding setting, so both give the same
  // output and their results can be compared exactly.
  const WhisperDecoding _fast{0.0f};

private slots:
  void initTestCase() {
    _models = _folder.filePath(QStringLiteral("models"));
    QVERIFY(WhisperFixtures::tinyModel(_models + "/ggml-base.bin"));
    _speech = _folder.filePath(QStringLiteral("interview.m4a"));
    QVERIFY(WhisperFixtures::speech(_speech, 20));
    // An empty sink swallows engine log lines for the whole case. cleanupTestCase puts the default
    // sink back.
    setDebugLogSink([](const QString&) {});
  }
  void cleanupTestCase() { setDebugLogSink(nullptr); }

  void modelPaths() {
    // Model files are named ggml-<name>.bin inside the given folder; for example, base.en maps to
    // ggml-base.en.bin.
    QCOMPARE(WhisperGgmlEngine(_models).modelPath("base"), _models + "/ggml-base.bin");
    QCOMPARE(WhisperGgmlEngine(_models).modelPath("base.en"), _models + "/ggml-base.en.bin");
    // An engine made by createEngine, with no folder given, looks in the platform support folder.
    QCOMPARE(createEngine()->modelPath("base"), StandardFolders::instance().support() + "/ggml-base.bin");
  }

  void language_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("model");
    QTest::addColumn<QString>("asked");
    QTest::addRow("detect with a multilingual model") << "auto"
                                                      << "base"
                                                      << "auto";
    QTest::addRow("a chosen language") << "de"
                                       << "base"
                                       << "de";
    QTest::addRow("nothing chosen") << ""
                                    << "base"
                                    << "";
    // An English-only model asks for en whatever language was chosen, including auto or another
    // language.
    QTest::addRow("English-only model, detect") << "auto"
                                                << "base.en"
                                                << "en";
    QTest::addRow("English-only model, another language") << "fr"
                                                          << "tiny.en"
                                                          << "en";
    // A model named english is not treated as English-only, so merely containing en is not enough.
    QTest::addRow("a name that only contains en") << "auto"
                                                  << "english"
                                                  << "auto";
  }
  void language() {
    QFETCH(QString, language);
    QFETCH(QString, model);
    QFETCH(QString, asked);
    QCOMPARE(WhisperGgmlEngine::lang(language, model), asked);
  }

  void timedWordsAreTheSegmentsCutByTokenTimes() {
    // The raw engine runs once here to produce the reference that the adapter's output must equal.
    WhisperEngine whisper(_fast);
    const std::optional<WhisperAnswer> raw =
        awaitTask(whisper.recognise({_speech, "auto", _models + "/ggml-base.bin", {}, true}));
    QVERIFY(raw && !raw->segments.isEmpty());
    QList<TimedWords> expected;
    for (const WhisperSegment& segment : raw->segments) {
      // The segment's text tokens, special ones left out, are its text.
      QByteArray tokens;
      for (const WhisperToken& token : segment.tokens) tokens += token.text;
      QCOMPARE(QString::fromUtf8(tokens), segment.text);
      // SentencePieces::of cuts one segment into timed pieces. Appending them segment by segment
      // gives the list the adapter must return.
      expected.append(SentencePieces::of(segment));
    }

    QVERIFY(!expected.isEmpty());
    WhisperGgmlEngine engine(_models, _fast);
    QList<int> progress;
    const QList<TimedWords> words = awaitTask(
        engine.transcribeTimed(_speech, "auto", "base", [&progress](int percent) { progress.append(percent); }));
    QCOMPARE(words, expected);
    for (const TimedWords& piece : words) {
      // Each piece is non-empty and has no surrounding whitespace.
      QVERIFY(!piece.text().isEmpty() && piece.text() == piece.text().trimmed());
      QVERIFY(piece.start().count() >= 0 && piece.start() <= piece.end());
      // Start times must fall on multiples of 10000 ticks of their duration type.
      QCOMPARE(piece.start().count() % 10000, 0);
    }
    // value() returns 0 for index -1, so an empty progress list also fails. The last report must
    // be 100.
    QCOMPARE(progress.value(progress.size() - 1), 100);

    // The whole text comes as whisper writes it, leading spaces and all.
    QCOMPARE(awaitTask(engine.transcribe(_speech, "auto", "base", {})), raw->text);
  }

  void anUnreadableRecordingIsAStateError_data() {
    QTest::addColumn<QString>("audio");
    QTest::addColumn<QString>("model");
    const QString damaged = _folder.filePath(QStringLiteral("damaged.m4a"));
    // 3000 bytes of one repeated value give a file with the recording's extension but no readable
    // audio.
    QVERIFY(MediaFixtures::bytes(damaged, QByteArray(3000, '\x33')));
    // A model name whose file is not in _models also ends in the unreadable-recording error.
    QTest::addRow("model not installed") << _speech << "small";
    QTest::addRow("damaged recording") << damaged << "base";
    QTest::addRow("missing recording") << _folder.filePath(QStringLiteral("gone.m4a")) << "base";
  }
  void anUnreadableRecordingIsAStateError() {
    QFETCH(QString, audio);
    QFETCH(QString, model);
    WhisperGgmlEngine engine(_models, _fast);
    // Both the text read and the timed read are tried for every row, and each must throw the same
    // message.
    for (bool timed : {false, true}) {
      try {
        if (timed) {
          awaitTask(engine.transcribeTimed(audio, "auto", model, {}));
        } else {
          awaitTask(engine.transcribe(audio, "auto", model, {}));
        }
        QFAIL("no failure");
      } catch (const StateError& error) {
        QCOMPARE(error.message(), QStringLiteral("The transcriber could not read the recording."));
      }
    }
  }
};

QTEST_GUILESS_MAIN(WhisperGgmlEngineTest)
#include "whisper_ggml_engine_test.moc"
