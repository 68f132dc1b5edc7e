#include "base/debug_log.h"
#include "base/scratch_folder.h"
#include "platform/whisper/whisper_engine.h"
#include "platform/whisper/whisper_wav.h"
#include "support/await_task.h"
#include "support/whisper_fixtures.h"

#include <QRandomGenerator>
#include <QStandardPaths>
#include <QtEndian>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// The engine with real ffmpeg, real whisper.cpp and a tiny random model: the words it
// writes are made up, so these tests look at structure, never at words.
class WhisperEngineTest : public QObject {
  Q_OBJECT
private:
  QTemporaryDir _folder;
  QString _model;
  QString _speech;  // 45 s of AAC: speech, then silence; two of whisper's 30 s windows
  QString _phrase;  // 5 s of it, where the length does not matter
  QStringList _log;
  // No temperature fallback: a garbage model would otherwise retry every window.
  const WhisperDecoding _fast{0.0f};

  WhisperRequest request(const QString& audio, QList<int>* progress = nullptr, bool withSegments = true) const {
    WhisperRequest request{audio, QStringLiteral("auto"), _model, {}, withSegments};
    if (progress) request.onProgress = [progress](int percent) { progress->append(percent); };
    return request;
  }

  // The engine's converted copies still in the scratch folder.
  static QStringList copiesLeft() { return QDir(ScratchFolder::path()).entryList({"whisper_*"}, QDir::Files); }

private slots:
  void initTestCase() {
    _model = _folder.filePath(QStringLiteral("models/ggml-tiny.bin"));
    QVERIFY(WhisperFixtures::tinyModel(_model));
    _speech = _folder.filePath(QStringLiteral("meeting.m4a"));
    QVERIFY(WhisperFixtures::speech(_speech, 45));
    _phrase = _folder.filePath(QStringLiteral("phrase.m4a"));
    QVERIFY(WhisperFixtures::speech(_phrase, 5));
    setDebugLogSink([this](const QString& line) { _log.append(line); });
  }
  void cleanupTestCase() { setDebugLogSink(nullptr); }
  void init() { _log.clear(); }

  void recognisesARecordingInWhisperUnits() {
    WhisperEngine engine(_fast);
    QList<int> progress;
    const std::optional<WhisperAnswer> answer = awaitTask(engine.recognise(request(_speech, &progress)));
    QVERIFY2(answer, qPrintable(_log.join('\n')));
    QVERIFY(!answer->segments.isEmpty());
    QString joined;
    for (const WhisperSegment& segment : answer->segments) {
      QVERIFY(segment.start >= 0);
      QVERIFY2(segment.start <= segment.end, qPrintable(QStringLiteral("%1 > %2").arg(segment.start).arg(segment.end)));
      joined += segment.text;
    }
    QCOMPARE(answer->text, joined);
    // Whole percents that only rise and end at 100 (whisper's own reach 116 on this piece).
    QVERIFY(!progress.isEmpty());
    QCOMPARE(progress.last(), 100);
    for (qsizetype i = 0; i < progress.size(); ++i) {
      QVERIFY(progress[i] >= 0 && progress[i] <= 100);
      if (i > 0) QVERIFY(progress[i] > progress[i - 1]);
    }
    // The converted copy was the engine's own: nothing beside the recording, nothing left.
    QVERIFY(!QFile::exists(_speech + ".wav"));
    QCOMPARE(copiesLeft(), QStringList());
    QVERIFY(_log.isEmpty());
  }

  void theSameRecordingGivesTheSameTextWithOrWithoutSegments() {
    WhisperEngine engine(_fast);
    const std::optional<WhisperAnswer> timed = awaitTask(engine.recognise(request(_speech)));
    const std::optional<WhisperAnswer> plain = awaitTask(engine.recognise(request(_speech, nullptr, false)));
    QVERIFY(timed && plain);
    QVERIFY(plain->segments.isEmpty());
    QCOMPARE(plain->text, timed->text);
  }

  // Requests take turns from conversion to answer: two requests for one recording must not
  // have two ffmpeg runs writing its one copy, nor two whisper runs on one context.
  void requestsMadeTogetherTakeTurns() {
    // Stands in for ffmpeg on the PATH: the real one, with its start and end written down.
    const QTemporaryDir bin;
    const QString log = bin.filePath(QStringLiteral("runs.log"));
    const QString script =
        QStringLiteral("#!/bin/sh\necho start >> '%1'\n'%2' \"$@\"\ncode=$?\necho end >> '%1'\nexit $code\n")
            .arg(log, QStandardPaths::findExecutable(QStringLiteral("ffmpeg")));
    QVERIFY(MediaFixtures::bytes(bin.filePath(QStringLiteral("ffmpeg")), script.toUtf8()));
    QVERIFY(QFile::setPermissions(bin.filePath(QStringLiteral("ffmpeg")), QFile::ReadOwner | QFile::ExeOwner));
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", bin.path().toLocal8Bit() + ":" + path);
    WhisperEngine engine(_fast);
    QCoro::Task<std::optional<WhisperAnswer>> first = engine.recognise(request(_speech));
    QCoro::Task<std::optional<WhisperAnswer>> second = engine.recognise(request(_speech));
    const std::optional<WhisperAnswer> a = awaitTask(std::move(first));
    const std::optional<WhisperAnswer> b = awaitTask(std::move(second));
    qputenv("PATH", path);
    QVERIFY2(a && b, qPrintable(_log.join('\n')));
    QCOMPARE(a->text, b->text);
    QFile runs(log);
    QVERIFY(runs.open(QIODevice::ReadOnly));
    QCOMPARE(runs.readAll(), QByteArray("start\nend\nstart\nend\n"));
  }

  void oddFileNamesAreJustNames_data() {
    QTest::addColumn<QString>("name");
    QTest::addRow("quotes and spaces") << "it's a \"take\" 1.m4a";
    QTest::addRow("shell syntax") << "$(touch pwned); `id` | x.m4a";
    QTest::addRow("non-ASCII letters") << "Ünïcödé — запись 録音.m4a";
  }
  void oddFileNamesAreJustNames() {
    QFETCH(QString, name);
    const QString path = _folder.filePath(QStringLiteral("odd/") + name);
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    QVERIFY(QFile::copy(_phrase, path));
    WhisperEngine engine(_fast);
    QVERIFY2(awaitTask(engine.recognise(request(path))), qPrintable(_log.join('\n')));
    QVERIFY(!QFile::exists(path + ".wav"));
    QCOMPARE(copiesLeft(), QStringList());
    QVERIFY(!QFile::exists(_folder.filePath(QStringLiteral("odd/pwned"))));
    QVERIFY(!QFile::exists(QStringLiteral("pwned")));
  }

  // A file beside the recording at the copy's old name ("talk.m4a.wav") is a recording of its
  // own, and names in the shared temporary folder can be guessed and taken by a link to
  // someone's file: the copy goes to neither, and neither is written.
  void theCopyGoesOnlyToTheScratchFolder() {
    const QString path = _folder.filePath(QStringLiteral("beside/talk.m4a"));
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    QVERIFY(QFile::copy(_phrase, path));
    QVERIFY(MediaFixtures::bytes(path + ".wav", "another recording"));
    const QString precious = _folder.filePath(QStringLiteral("precious.m4a"));
    QVERIFY(MediaFixtures::bytes(precious, "someone's recording"));
    for (int n = 0; n < 64; ++n) {
      const QString guessed = QStringLiteral("whisper_%1_%2.wav").arg(QCoreApplication::applicationPid()).arg(n);
      QVERIFY(QFile::link(precious, QDir::temp().filePath(guessed)));
    }
    const QStringList before = QDir::temp().entryList(QDir::Files | QDir::System);
    WhisperEngine engine(_fast);
    const std::optional<WhisperAnswer> answer = awaitTask(engine.recognise(request(path)));
    QVERIFY2(answer, qPrintable(_log.join('\n')));
    QFile other(path + ".wav");
    QVERIFY(other.open(QIODevice::ReadOnly));
    QCOMPARE(other.readAll(), QByteArray("another recording"));
    QFile target(precious);
    QVERIFY(target.open(QIODevice::ReadOnly));
    QCOMPARE(target.readAll(), QByteArray("someone's recording"));
    QCOMPARE(QDir::temp().entryList(QDir::Files | QDir::System), before);
    QCOMPARE(copiesLeft(), QStringList());
    for (const QString& link : QDir::temp().entryList({"whisper_*"}, QDir::Files | QDir::System))
      QDir::temp().remove(link);
  }

  void failuresAnswerNothingAndLogOneLine_data() {
    QTest::addColumn<QString>("audio");
    QTest::addColumn<QString>("model");
    QTest::addColumn<QString>("logged");
    const QString damaged = _folder.filePath(QStringLiteral("damaged.m4a"));
    QByteArray head;
    {
      QFile speech(_speech);
      if (speech.open(QIODevice::ReadOnly)) head = speech.read(64);
    }
    QVERIFY(MediaFixtures::bytes(damaged, head + QByteArray(4000, '\x5a')));
    const QString text = _folder.filePath(QStringLiteral("notes.txt"));
    QVERIFY(MediaFixtures::bytes(text, "words, not sound\n"));
    const QString empty = _folder.filePath(QStringLiteral("empty.m4a"));
    QVERIFY(MediaFixtures::bytes(empty, {}));
    const QString notAModel = _folder.filePath(QStringLiteral("models/ggml-broken.bin"));
    QVERIFY(MediaFixtures::bytes(notAModel, QByteArray(100000, '\x07')));
    // Damaged models, which whisper.cpp itself would load to an abort or to gigabytes taken.
    QByteArray tiny;
    {
      QFile model(_model);
      if (model.open(QIODevice::ReadOnly)) tiny = model.readAll();
    }
    QRandomGenerator random(34);
    QByteArray noise(tiny.size(), Qt::Uninitialized);
    random.fillRange(reinterpret_cast<quint32*>(noise.data()), noise.size() / 4);
    const QString magicThenNoise = _folder.filePath(QStringLiteral("models/ggml-magic-noise.bin"));
    QVERIFY(MediaFixtures::bytes(magicThenNoise, tiny.left(4) + noise.mid(4)));
    const QString headerThenNoise = _folder.filePath(QStringLiteral("models/ggml-header-noise.bin"));
    QVERIFY(MediaFixtures::bytes(headerThenNoise, tiny.left(48) + noise.mid(48)));
    const QString cutShort = _folder.filePath(QStringLiteral("models/ggml-cut.bin"));
    QVERIFY(MediaFixtures::bytes(cutShort, tiny.left(tiny.size() / 2)));
    // A whole file whose header announces layers of 4096 where it holds 64.
    QByteArray bigger = tiny;
    qToLittleEndian<qint32>(4096, bigger.data() + 4 + 4 * 2);
    qToLittleEndian<qint32>(4096, bigger.data() + 4 + 4 * 6);
    const QString overstated = _folder.filePath(QStringLiteral("models/ggml-overstated.bin"));
    QVERIFY(MediaFixtures::bytes(overstated, bigger));
    QTest::addRow("no model file") << _phrase << _folder.filePath(QStringLiteral("models/ggml-none.bin"))
                                   << "no model file";
    QTest::addRow("a model file that is not one") << _phrase << notAModel << "is damaged or incomplete";
    QTest::addRow("a model's magic, then noise") << _phrase << magicThenNoise << "is damaged or incomplete";
    QTest::addRow("a model's header, then noise") << _phrase << headerThenNoise << "is damaged or incomplete";
    QTest::addRow("a model cut short") << _phrase << cutShort << "is damaged or incomplete";
    QTest::addRow("a header that claims more than the file holds")
        << _phrase << overstated << "is damaged or incomplete";
    QTest::addRow("damaged recording") << damaged << _model << "ffmpeg could not convert";
    QTest::addRow("not sound") << text << _model << "ffmpeg could not convert";
    QTest::addRow("empty file") << empty << _model << "ffmpeg could not convert";
    QTest::addRow("no such recording") << _folder.filePath(QStringLiteral("gone.m4a")) << _model
                                       << "ffmpeg could not convert";
    QTest::addRow("a language whisper does not know") << _phrase << _model << "knows no language";
  }
  void failuresAnswerNothingAndLogOneLine() {
    QFETCH(QString, audio);
    QFETCH(QString, model);
    QFETCH(QString, logged);
    WhisperEngine engine(_fast);
    WhisperRequest asked = request(audio);
    asked.modelPath = model;
    if (QString(QTest::currentDataTag()).contains("language")) asked.language = QStringLiteral("xx");
    QVERIFY(!awaitTask(engine.recognise(asked)));
    QCOMPARE(_log.size(), 1);
    QVERIFY2(_log.first().startsWith("whisper: ") && _log.first().contains(logged), qPrintable(_log.first()));
  }

  // The model is kept loaded, but a changed file is read again.
  void aChangedModelFileIsLoadedAgain() {
    const QString model = _folder.filePath(QStringLiteral("models/ggml-changing.bin"));
    QVERIFY(WhisperFixtures::tinyModel(model));
    WhisperEngine engine(_fast);
    WhisperRequest asked = request(_phrase);
    asked.modelPath = model;
    QVERIFY(awaitTask(engine.recognise(asked)));
    QVERIFY(MediaFixtures::bytes(model, QByteArray(1000, '\x07')));
    QVERIFY(!awaitTask(engine.recognise(asked)));
    QVERIFY2(_log.join('\n').contains("is damaged or incomplete"), qPrintable(_log.join('\n')));
  }

  // Without ffmpeg the recording itself is read, so it must be whisper's own WAV form.
  void withoutFfmpegOnlyA16kMonoWavIsRead() {
    const QString wav = _folder.filePath(QStringLiteral("direct.wav"));
    QVERIFY(WhisperFixtures::whisperWav(_phrase, wav));
    const QString cdQuality = _folder.filePath(QStringLiteral("cdQuality.wav"));
    QVERIFY(MediaFixtures::tone(cdQuality, 2));
    const QByteArray path = qgetenv("PATH");
    const QTemporaryDir nothing;
    qputenv("PATH", nothing.path().toLocal8Bit());
    WhisperEngine engine(_fast);
    const std::optional<WhisperAnswer> direct = awaitTask(engine.recognise(request(wav)));
    const std::optional<WhisperAnswer> refused = awaitTask(engine.recognise(request(cdQuality)));
    const std::optional<WhisperAnswer> compressed = awaitTask(engine.recognise(request(_phrase)));
    qputenv("PATH", path);
    QVERIFY2(direct, qPrintable(_log.join('\n')));
    QVERIFY(!QFile::exists(wav + ".wav"));
    QVERIFY(!refused);
    QVERIFY(!compressed);
    QCOMPARE(_log.size(), 2);
    QVERIFY2(_log[0].contains("not 16 kHz mono"), qPrintable(_log[0]));
    QVERIFY2(_log[1].contains("not a WAV file"), qPrintable(_log[1]));
  }

  // A piece cut for the recogniser is already in its form: it is read without another ffmpeg run.
  void aWavInWhispersOwnFormIsReadWithoutACopy() {
    const QString wav = _folder.filePath(QStringLiteral("piece 'ü' $(x).wav"));
    QVERIFY(WhisperFixtures::whisperWav(_phrase, wav));
    WhisperEngine engine(_fast);
    QVERIFY2(awaitTask(engine.recognise(request(wav))), qPrintable(_log.join('\n')));
    QVERIFY(!QFile::exists(wav + ".wav"));
    QVERIFY(isWhisperWav(wav));
    QVERIFY(!isWhisperWav(_phrase));
  }

  void aWavWithoutSamplesHasNoWords() {
    const QString silent = _folder.filePath(QStringLiteral("nothing.wav"));
    QVERIFY(MediaFixtures::ffmpeg({"-f", "lavfi", "-i", "anullsrc=r=16000:cl=mono", "-t", "0", "-c:a", "pcm_s16le"},
                                  silent));
    WhisperEngine engine(_fast);
    // A run first, so a spectrogram of real speech is there to be wrongly reused.
    QVERIFY(awaitTask(engine.recognise(request(_phrase))));
    const std::optional<WhisperAnswer> answer = awaitTask(engine.recognise(request(silent)));
    QVERIFY2(answer, qPrintable(_log.join('\n')));
    QVERIFY(answer->text.isEmpty());
    QVERIFY(answer->segments.isEmpty());
  }

  // Closing the program closes the engine: a run in flight stops between two steps.
  void closingTheEngineStopsARunInFlight() {
    const QString minutes = _folder.filePath(QStringLiteral("long.wav"));
    QVERIFY(MediaFixtures::ffmpeg(
        {"-f", "lavfi", "-i", "anoisesrc=r=16000:a=0.3", "-t", "120", "-ac", "1", "-c:a", "pcm_s16le"}, minutes));
    auto engine = std::make_unique<WhisperEngine>();  // with the slow fallback
    QList<int> progress;
    QCoro::Task<std::optional<WhisperAnswer>> running = engine->recognise(request(minutes, &progress));
    while (progress.isEmpty() && !running.isReady()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QVERIFY2(!progress.isEmpty(), qPrintable(_log.join('\n')));
    engine.reset();
    QVERIFY(!awaitTask(std::move(running)));
    QCOMPARE(_log.size(), 1);
    QVERIFY2(_log.first().contains("stopped"), qPrintable(_log.first()));
    QVERIFY(progress.last() < 100);
  }
};

QTEST_GUILESS_MAIN(WhisperEngineTest)
#include "whisper_engine_test.moc"
