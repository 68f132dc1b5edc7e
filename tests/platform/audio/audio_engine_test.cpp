#include "audio_test_support.h"
#include "support/media_fixtures.h"

#include "platform/audio/audio_decoder.h"
#include "platform/audio/audio_engine.h"
#include "platform/audio/audio_error.h"
#include "platform/audio/audio_player.h"
#include "platform/audio/av_util.h"
#include "platform/audio/filter_chain.h"
#include "platform/audio/voice_output.h"
#include "platform/audio/worker_call.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <qcoro/qcorofuture.h>

#include <cmath>

using namespace audiotest;

Q_DECLARE_METATYPE(ChainSettings)

namespace {
// Runs a whole file through a chain; settings may change after `changeAfter` seconds of input.
QVector<qint16> filterFile(const QString& path, ChainSettings settings, double changeAfter = -1,
                           ChainSettings later = {}) {
  AudioDecoder decoder(path);
  FilterChain chain({decoder.sampleRate(), decoder.sampleFormat(), &decoder.channelLayout()}, 44100, 1, settings);
  QByteArray pcm;
  qint64 fed = 0;
  bool changed = false;
  while (true) {
    const FilterChain::Pulled pulled = chain.pull(pcm);
    if (pulled == FilterChain::Pulled::end) break;
    if (pulled == FilterChain::Pulled::data) continue;
    AVFrame* frame = decoder.next();
    if (!frame) {
      chain.pushEnd();
      continue;
    }
    if (!changed && changeAfter >= 0 && fed >= changeAfter * decoder.sampleRate()) {
      chain.apply(later);
      changed = true;
    }
    fed += frame->nb_samples;
    chain.push(frame);
  }
  QVector<qint16> samples(pcm.size() / 2);
  memcpy(samples.data(), pcm.constData(), size_t(samples.size()) * 2);
  return samples;
}

template <typename T>
QCoro::Task<T> awaited(QFuture<T> future) {
  co_return co_await future;
}
QCoro::Task<> awaited(QFuture<void> future) { co_await future; }

// The message of the AudioError the task ends with; empty when it ends without one.
template <typename T>
QString audioErrorOf(QCoro::Task<T> task) {
  try {
    awaitTask(std::move(task));
  } catch (const AudioError& error) {
    return error.message();
  }
  return {};
}

ChainSettings withShift(double shift, double speed = 1.0, double tempo = 1.0) {
  ChainSettings settings;
  settings.shift = shift;
  settings.speed = speed;
  settings.tempo = tempo;
  return settings;
}
}  // namespace

class AudioEngineTest : public QObject {
  Q_OBJECT
private:
  QTemporaryDir _folder;
  QString _oneSecond;
  QString _threeSeconds;

private slots:
  void initTestCase() {
    QVERIFY(_folder.isValid());
    _oneSecond = _folder.filePath("one second.wav");
    _threeSeconds = _folder.filePath("three seconds.wav");
    writeToneWav(_oneSecond, 440, 1.0);
    writeToneWav(_threeSeconds, 440, 3.0);
  }

  // What the engine and the recorder ask of their threads: the answer, or the throw, comes back
  // to the awaiter, and the thread goes on serving.
  void callsOnAWorkerThreadHandBackAnswersAndThrows() {
    QThread thread;
    auto* context = new QObject;
    context->moveToThread(&thread);
    thread.start();
    const auto stopThread = qScopeGuard([&] {
      QMetaObject::invokeMethod(context, [context, &thread] {
        delete context;
        thread.quit();
      });
      thread.wait();
    });
    const auto whereRun = [] { return QThread::currentThread(); };
    QCOMPARE(awaitTask(awaited(callOnWorker(context, whereRun))), &thread);
    const auto failing = []() -> int { throw AudioError("The sound went away."); };
    QCOMPARE(audioErrorOf(awaited(callOnWorker(context, failing))), QString("The sound went away."));
    const auto failingQuietly = [] { throw AudioError("Nothing to stop."); };
    QCOMPARE(audioErrorOf(awaited(callOnWorker(context, failingQuietly))), QString("Nothing to stop."));
    QCOMPARE(awaitTask(awaited(callOnWorker(context, whereRun))), &thread);
  }

  void filtersChangePitchAndLength_data() {
    QTest::addColumn<ChainSettings>("settings");
    QTest::addColumn<double>("frequency");
    QTest::addColumn<double>("seconds");
    QTest::addRow("untouched") << ChainSettings{} << 440.0 << 2.0;
    QTest::addRow("pitch shift 1.5") << withShift(1.5) << 660.0 << 2.0;
    QTest::addRow("pitch shift 0.5") << withShift(0.5) << 220.0 << 2.0;
    QTest::addRow("relative speed 2: pitch moves along") << withShift(1.0, 2.0) << 880.0 << 1.0;
    QTest::addRow("speed 2 with shift 0.5: pitch back") << withShift(0.5, 2.0) << 440.0 << 1.0;
    QTest::addRow("tempo 2: pitch kept") << withShift(1.0, 1.0, 2.0) << 440.0 << 1.0;
    QTest::addRow("tempo 0.75") << withShift(1.0, 1.0, 0.75) << 440.0 << 2.0 / 0.75;
  }
  void filtersChangePitchAndLength() {
    QFETCH(ChainSettings, settings);
    QFETCH(double, frequency);
    QFETCH(double, seconds);
    QTemporaryDir folder;
    const QString path = folder.filePath("tone.wav");
    writeToneWav(path, 440, 2.0);
    const QVector<qint16> out = filterFile(path, settings);
    const double length = out.size() / 44100.0;
    QVERIFY2(std::abs(length - seconds) < 0.06 * seconds, qPrintable(QString::number(length)));
    const qsizetype quarter = out.size() / 4;
    const double heard = toneFrequency(out, 44100, quarter, 3 * quarter);
    QVERIFY2(std::abs(heard - frequency) < 0.02 * frequency, qPrintable(QString::number(heard)));
  }

  // rubberband refuses its final flush after a command; the sound must still come out whole.
  void liveShiftChangesWhatFollows() {
    const QVector<qint16> out = filterFile(_threeSeconds, withShift(1.0, 1.0), 1.0, withShift(2.0));
    const double length = out.size() / 44100.0;
    QVERIFY2(length > 2.8 && length < 3.1, qPrintable(QString::number(length)));
    const qsizetype second = 44100;
    QVERIFY(std::abs(toneFrequency(out, 44100, second / 4, second * 3 / 4) - 440) < 9);
    QVERIFY(std::abs(toneFrequency(out, 44100, 2 * second, 5 * second / 2) - 880) < 18);
  }

  void loadFileRejectsWhatHasNoSound_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("exists");
    QTest::addRow("missing") << QByteArray() << false;
    QTest::addRow("empty") << QByteArray() << true;
    QTest::addRow("damaged") << QByteArray(2048, '\x17') << true;
  }
  void loadFileRejectsWhatHasNoSound() {
    QFETCH(QByteArray, content);
    QFETCH(bool, exists);
    const QString path = _folder.filePath("bad.m4a");
    QFile::remove(path);
    if (exists) {
      QFile file(path);
      QVERIFY(file.open(QIODevice::WriteOnly));
      file.write(content);
    }
    AudioEngine engine(AudioEngine::Output::clockOnly);
    QVERIFY_THROWS_EXCEPTION(AudioError, awaitTask(engine.loadFile(path)));
  }

  void positionsAdvanceAndCompletionComesOnce() {
    AudioEngine engine(AudioEngine::Output::clockOnly);
    const SourceHandle source = awaitTask(engine.loadFile(_oneSecond));
    QVERIFY(std::abs(engine.sourceDuration(source) - 1.0) < 0.01);
    QSignalSpy finished(&engine, &AudioEngine::voiceFinished);
    QElapsedTimer clock;
    clock.start();
    const VoiceHandle voice = engine.play(source);
    QVERIFY(engine.isValidVoiceHandle(voice));
    double last = 0;
    int advances = 0;
    while (engine.isValidVoiceHandle(voice) && clock.elapsed() < 3000) {
      QTest::qWait(50);
      if (!engine.isValidVoiceHandle(voice)) break;  // an unknown voice has no position
      const double now = engine.position(voice);
      QVERIFY2(now >= last, "positions went back");
      if (now > last) ++advances;
      last = now;
    }
    QVERIFY(!engine.isValidVoiceHandle(voice));
    QVERIFY2(clock.elapsed() >= 900 && clock.elapsed() < 1600, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(advances >= 5);
    QTRY_COMPARE(finished.count(), 1);
    QCOMPARE(finished.at(0).at(0).value<VoiceHandle>(), voice);
    QTest::qWait(200);
    QCOMPARE(finished.count(), 1);
  }

  void pauseHoldsThePosition() {
    AudioEngine engine(AudioEngine::Output::clockOnly);
    const VoiceHandle voice = engine.play(awaitTask(engine.loadFile(_threeSeconds)));
    QTest::qWait(300);
    engine.setPause(voice, true);
    QVERIFY(engine.isPaused(voice));
    QTest::qWait(50);
    const double held = engine.position(voice);
    QVERIFY2(held > 0.15 && held < 0.6, qPrintable(QString::number(held)));
    QTest::qWait(300);
    QCOMPARE(engine.position(voice), held);
    engine.setPause(voice, false);
    QTRY_VERIFY(engine.position(voice) > held + 0.1);
  }

  // Both voices run on the same clock: three seconds from 2.5 (half a second left) against
  // two seconds from the start. Unseeked, the three seconds would end last.
  void seekMovesThePositionAndShortensThePlay() {
    const QString twoSeconds = _folder.filePath("two seconds.wav");
    writeToneWav(twoSeconds, 440, 2.0);
    AudioEngine engine(AudioEngine::Output::clockOnly);
    QSignalSpy finished(&engine, &AudioEngine::voiceFinished);
    const VoiceHandle seeked = engine.play(awaitTask(engine.loadFile(_threeSeconds)), 1.0, 1.0, true);
    const VoiceHandle whole = engine.play(awaitTask(engine.loadFile(twoSeconds)), 1.0, 1.0, true);
    engine.seek(seeked, 2.5);
    // At once, before the audio worker has taken the seek: a play line drawn now stands there.
    QCOMPARE(engine.position(seeked), 2.5);
    engine.setPause(seeked, false);
    engine.setPause(whole, false);
    QTRY_VERIFY(engine.position(seeked) >= 2.5);
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 2, 20000);
    QCOMPARE(finished.at(0).at(0).value<VoiceHandle>(), seeked);
  }

  // A voice made paused hears nothing until it is let go: the clock is not running yet.
  void aPausedClockTakesNothingUntilItRuns() {
    QAudioFormat format;
    format.setSampleFormat(QAudioFormat::Int16);
    format.setSampleRate(44100);
    format.setChannelCount(1);
    qint64 taken = 0;
    NullOutput output(format, [&taken](char*, qint64 maxBytes) {
      taken += maxBytes;
      return maxBytes;
    });
    output.setPaused(true);
    output.start();
    QTest::qWait(100);
    QCOMPARE(taken, 0);
    output.setPaused(false);
    QTRY_VERIFY(taken > 0);
  }

  void speedAndTempoChangeHowLongItPlays_data() {
    QTest::addColumn<double>("speed");
    QTest::addColumn<double>("tempo");
    QTest::addColumn<int>("expectedMs");
    QTest::addRow("normal") << 1.0 << 1.0 << 1000;
    QTest::addRow("relative speed 2") << 2.0 << 1.0 << 500;
    QTest::addRow("tempo 2") << 1.0 << 2.0 << 500;
    QTest::addRow("tempo 0.5") << 1.0 << 0.5 << 2000;
  }
  void speedAndTempoChangeHowLongItPlays() {
    QFETCH(double, speed);
    QFETCH(double, tempo);
    QFETCH(int, expectedMs);
    AudioEngine engine(AudioEngine::Output::clockOnly);
    QSignalSpy finished(&engine, &AudioEngine::voiceFinished);
    const VoiceHandle voice = engine.play(awaitTask(engine.loadFile(_oneSecond)), 1.0, speed, true);
    engine.setTempo(voice, tempo);
    QElapsedTimer clock;
    clock.start();
    engine.setPause(voice, false);
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 5000);
    QVERIFY2(std::abs(clock.elapsed() - expectedMs) < 250, qPrintable(QString::number(clock.elapsed())));
  }

  void stoppedVoicesAreForgottenWithoutCompletion() {
    AudioEngine engine(AudioEngine::Output::clockOnly);
    QSignalSpy finished(&engine, &AudioEngine::voiceFinished);
    const SourceHandle source = awaitTask(engine.loadFile(_oneSecond));
    const VoiceHandle stopped = engine.play(source);
    const VoiceHandle disposed = engine.play(source);
    awaitTask(engine.stop(stopped));
    QVERIFY(!engine.isValidVoiceHandle(stopped));
    QVERIFY(engine.isValidVoiceHandle(disposed));
    awaitTask(engine.disposeSource(source));
    QVERIFY(!engine.isValidVoiceHandle(disposed));
    QCOMPARE(engine.play(source), VoiceHandle(0));
    QTest::qWait(1300);
    QCOMPARE(finished.count(), 0);
  }

  void pitchShiftIsClamped() {
    AudioEngine engine(AudioEngine::Output::clockOnly);
    const SourceHandle source = awaitTask(engine.loadFile(_oneSecond));
    engine.setPitchShiftFilter(source, true);
    const VoiceHandle voice = engine.play(source, 1.0, 1.0, true);
    // Out-of-range shifts are held at the ends instead of failing the voice.
    engine.setPitchShift(voice, 10.0);
    engine.setPitchShift(voice, 0.0);
    engine.setPause(voice, false);
    QSignalSpy failed(&engine, &AudioEngine::voiceFailed);
    QSignalSpy finished(&engine, &AudioEngine::voiceFinished);
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 4000);
    QCOMPARE(failed.count(), 0);
  }

  void playerReportsItsEvents() {
    AudioEngine engine(AudioEngine::Output::clockOnly);
    AudioPlayer player(engine);
    QSignalSpy positions(&player, &AudioPlayer::positionChanged);
    QSignalSpy durations(&player, &AudioPlayer::durationChanged);
    QSignalSpy states(&player, &AudioPlayer::stateChanged);
    QSignalSpy completed(&player, &AudioPlayer::completed);
    awaitTask(player.play(_oneSecond));
    QVERIFY(player.isPlaying());
    QCOMPARE(durations.count(), 1);
    QVERIFY(std::abs(durations.at(0).at(0).toLongLong() - 1000) <= 5);
    QTRY_COMPARE_WITH_TIMEOUT(completed.count(), 1, 3000);
    QVERIFY(!player.isPlaying());
    QVERIFY(!player.isLoaded());
    QCOMPARE(states.count(), 2);
    QCOMPARE(states.at(0).at(0).toBool(), true);
    QCOMPARE(states.at(1).at(0).toBool(), false);
    QVERIFY(positions.count() >= 3);
    for (int i = 1; i < positions.count(); ++i)
      QVERIFY(positions.at(i).at(0).toLongLong() >= positions.at(i - 1).at(0).toLongLong());
    QVERIFY(std::abs(positions.last().at(0).toLongLong() - 1000) <= 5);
    QTest::qWait(300);
    QCOMPARE(completed.count(), 1);
  }

  void playerPausesSeeksAndStops() {
    AudioEngine engine(AudioEngine::Output::clockOnly);
    AudioPlayer player(engine);
    QSignalSpy completed(&player, &AudioPlayer::completed);
    QSignalSpy states(&player, &AudioPlayer::stateChanged);
    awaitTask(player.play(_threeSeconds));
    awaitTask(player.pause());
    QVERIFY(!player.isPlaying());
    awaitTask(player.seek(2000));
    QTRY_COMPARE(player.position(), qint64(2000));
    QTest::qWait(250);
    QCOMPARE(player.position(), qint64(2000));
    awaitTask(player.resume());
    QTRY_VERIFY(player.position() > 2100);
    awaitTask(player.stop());
    QVERIFY(!player.isLoaded());
    QCOMPARE(player.position(), qint64(0));
    QTest::qWait(1200);
    QCOMPARE(completed.count(), 0);
    QCOMPARE(states.last().at(0).toBool(), false);
  }

  void playerRateShortensThePlay() {
    AudioEngine engine(AudioEngine::Output::clockOnly);
    AudioPlayer player(engine);
    QSignalSpy completed(&player, &AudioPlayer::completed);
    QElapsedTimer clock;
    clock.start();
    awaitTask(player.play(_threeSeconds));
    awaitTask(player.setRate(2.0));
    QTRY_COMPARE_WITH_TIMEOUT(completed.count(), 1, 5000);
    QVERIFY2(std::abs(clock.elapsed() - 1500) < 300, qPrintable(QString::number(clock.elapsed())));
  }

  void playingAnotherFileReplacesTheFirst() {
    AudioEngine engine(AudioEngine::Output::clockOnly);
    AudioPlayer player(engine);
    QSignalSpy completed(&player, &AudioPlayer::completed);
    QSignalSpy durations(&player, &AudioPlayer::durationChanged);
    awaitTask(player.play(_oneSecond));
    awaitTask(player.setRate(1.5));
    awaitTask(player.play(_threeSeconds));
    // Each file starts at the normal rate.
    QCOMPARE(player.rate(), 1.0);
    QCOMPARE(durations.last().at(0).toLongLong(), qint64(3000));
    QTest::qWait(1300);
    QCOMPARE(completed.count(), 0);  // the first file's end is not this one's
    QVERIFY(player.isPlaying());
  }

  // atempo plays nothing slower than 0.5: a slower tempo is held there, and the positions
  // must follow what is played, not what was asked for.
  void positionsFollowTheTempoPlayed() {
    AudioEngine engine(AudioEngine::Output::clockOnly);
    const VoiceHandle voice = engine.play(awaitTask(engine.loadFile(_oneSecond)), 1.0, 1.0, true);
    engine.setTempo(voice, 0.25);
    engine.setPause(voice, false);
    double furthest = 0;  // before the end, which publishes the whole length
    const QDeadlineTimer enough(30000);
    while (engine.isValidVoiceHandle(voice) && !enough.hasExpired()) {
      const double now = engine.position(voice);
      if (now < 0.999) furthest = std::max(furthest, now);
      QTest::qWait(20);
    }
    QVERIFY(!engine.isValidVoiceHandle(voice));
    QVERIFY2(furthest > 0.8, qPrintable(QString::number(furthest)));
  }

  // A recording whose sound changes its form half-way (mono, then stereo) cannot be played
  // on: the player says so, with the reason, and unloads it.
  void playerReportsAFileThatFailsHalfWay() {
    const QString mono = _folder.filePath("mono.aac");
    const QString stereo = _folder.filePath("stereo.aac");
    QVERIFY(MediaFixtures::ffmpeg({"-f", "lavfi", "-i", "sine=duration=1", "-ac", "1", "-c:a", "aac"}, mono));
    QVERIFY(MediaFixtures::ffmpeg({"-f", "lavfi", "-i", "sine=duration=1", "-ac", "2", "-c:a", "aac"}, stereo));
    QFile first(mono), second(stereo);
    QVERIFY(first.open(QIODevice::ReadOnly) && second.open(QIODevice::ReadOnly));
    const QString changing = _folder.filePath("changing form.aac");
    QVERIFY(MediaFixtures::bytes(changing, first.readAll() + second.readAll()));

    AudioEngine engine(AudioEngine::Output::clockOnly);
    AudioPlayer player(engine);
    QSignalSpy failed(&player, &AudioPlayer::failed);
    QSignalSpy completed(&player, &AudioPlayer::completed);
    QSignalSpy states(&player, &AudioPlayer::stateChanged);
    awaitTask(player.play(changing));
    QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 1, 10000);
    QVERIFY(!failed.at(0).at(0).toString().isEmpty());
    QVERIFY(!player.isLoaded());
    QVERIFY(!player.isPlaying());
    QCOMPARE(states.last().at(0).toBool(), false);
    QCOMPARE(completed.count(), 0);
  }

  void playerFailsClearlyAndKeepsNothing() {
    AudioEngine engine(AudioEngine::Output::clockOnly);
    AudioPlayer player(engine);
    awaitTask(player.play(_threeSeconds));
    QVERIFY_THROWS_EXCEPTION(AudioError, awaitTask(player.play(_folder.filePath("missing.m4a"))));
    QVERIFY(!player.isLoaded());
    QVERIFY(!player.isPlaying());
  }
};

QTEST_GUILESS_MAIN(AudioEngineTest)
#include "audio_engine_test.moc"
