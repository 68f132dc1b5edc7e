#include "audio_test_support.h"
#include "support/manual_clock.h"
#include "support/media_fixtures.h"

#include "platform/audio/audio_decoder.h"
#include "platform/audio/audio_engine.h"
#include "platform/audio/audio_error.h"
#include "platform/audio/audio_player.h"
#include "platform/audio/av_util.h"
#include "platform/audio/filter_chain.h"
#include "platform/audio/voice_output.h"
#include "platform/audio/worker_call.h"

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

// Returns once the engine's thread has carried out every call made before (it takes them in
// turn, and the stop of a voice of its own is awaited), so the clock moves after them.
void settle(AudioEngine& engine, SourceHandle source) { awaitTask(engine.stop(engine.play(source, 1.0, 1.0, true))); }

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

  // The voice goes as far as its clock, never further, and ends once, when the clock passes
  // its length.
  void positionsAdvanceAndCompletionComesOnce() {
    const auto clock = std::make_shared<ManualClock>();
    AudioEngine engine(clock);
    const SourceHandle source = awaitTask(engine.loadFile(_oneSecond));
    QVERIFY(std::abs(engine.sourceDuration(source) - 1.0) < 0.01);
    QSignalSpy finished(&engine, &AudioEngine::voiceFinished);
    const VoiceHandle voice = engine.play(source);
    QVERIFY(engine.isValidVoiceHandle(voice));
    settle(engine, source);
    double last = 0;
    for (int tenths = 1; tenths <= 9; ++tenths) {
      clock->advance(0.1);
      QTRY_VERIFY2(std::abs(engine.position(voice) - tenths / 10.0) < 0.005,
                   qPrintable(QString::number(engine.position(voice))));
      QVERIFY2(engine.position(voice) > last, "positions went back");
      last = engine.position(voice);
      QVERIFY(engine.isValidVoiceHandle(voice));
    }
    QCOMPARE(finished.count(), 0);
    clock->advance(0.2);
    QTRY_VERIFY(!engine.isValidVoiceHandle(voice));
    QTRY_COMPARE(finished.count(), 1);
    QCOMPARE(finished.at(0).at(0).value<VoiceHandle>(), voice);
    clock->advance(1.0);
    QTest::qWait(200);
    QCOMPARE(finished.count(), 1);
  }

  void pauseHoldsThePosition() {
    const auto clock = std::make_shared<ManualClock>();
    AudioEngine engine(clock);
    const SourceHandle source = awaitTask(engine.loadFile(_threeSeconds));
    const VoiceHandle voice = engine.play(source);
    settle(engine, source);
    clock->advance(0.3);
    QTRY_VERIFY(engine.position(voice) > 0.29);
    engine.setPause(voice, true);
    QVERIFY(engine.isPaused(voice));
    settle(engine, source);
    const double held = engine.position(voice);
    QVERIFY2(std::abs(held - 0.3) < 0.005, qPrintable(QString::number(held)));
    clock->advance(0.5);
    QTest::qWait(100);  // the engine's ticks, which would have taken the half second
    QCOMPARE(engine.position(voice), held);
    engine.setPause(voice, false);
    settle(engine, source);
    clock->advance(0.2);
    QTRY_VERIFY(engine.position(voice) > held + 0.19);
  }

  // Both voices run on the same clock: three seconds from 2.5 (half a second left) against
  // two seconds from the start. Unseeked, the three seconds would end last.
  void seekMovesThePositionAndShortensThePlay() {
    const QString twoSeconds = _folder.filePath("two seconds.wav");
    writeToneWav(twoSeconds, 440, 2.0);
    const auto clock = std::make_shared<ManualClock>();
    AudioEngine engine(clock);
    QSignalSpy finished(&engine, &AudioEngine::voiceFinished);
    const SourceHandle source = awaitTask(engine.loadFile(_threeSeconds));
    const VoiceHandle seeked = engine.play(source, 1.0, 1.0, true);
    const VoiceHandle whole = engine.play(awaitTask(engine.loadFile(twoSeconds)), 1.0, 1.0, true);
    engine.seek(seeked, 2.5);
    // At once, before the audio worker has taken the seek: a play line drawn now stands there.
    QCOMPARE(engine.position(seeked), 2.5);
    engine.setPause(seeked, false);
    engine.setPause(whole, false);
    settle(engine, source);
    clock->advance(0.7);
    QTRY_VERIFY(engine.position(seeked) >= 2.5);
    QTRY_COMPARE(finished.count(), 1);
    QCOMPARE(finished.at(0).at(0).value<VoiceHandle>(), seeked);
    QVERIFY(engine.isValidVoiceHandle(whole));
    clock->advance(1.5);
    QTRY_COMPARE(finished.count(), 2);
  }

  // A voice made paused hears nothing until it is let go: the clock is not running yet.
  void aPausedClockTakesNothingUntilItRuns() {
    QAudioFormat format;
    format.setSampleFormat(QAudioFormat::Int16);
    format.setSampleRate(44100);
    format.setChannelCount(1);
    qint64 taken = 0;
    const auto clock = std::make_shared<ManualClock>();
    NullOutput output(
        format,
        [&taken](char*, qint64 maxBytes) {
          taken += maxBytes;
          return maxBytes;
        },
        clock);
    output.setPaused(true);
    output.start();
    clock->advance(0.1);
    QTest::qWait(100);  // its ticks, which would have taken the tenth of a second
    QCOMPARE(taken, 0);
    output.setPaused(false);
    clock->advance(0.1);
    QTRY_COMPARE(taken, qint64(4410 * 2));  // a tenth of a second, from when it was let go
  }

  // It goes on until the clock is near its length at that rate and ends soon after.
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
    const auto clock = std::make_shared<ManualClock>();
    AudioEngine engine(clock);
    QSignalSpy finished(&engine, &AudioEngine::voiceFinished);
    const SourceHandle source = awaitTask(engine.loadFile(_oneSecond));
    const VoiceHandle voice = engine.play(source, 1.0, speed, true);
    engine.setTempo(voice, tempo);
    engine.setPause(voice, false);
    settle(engine, source);
    const double rate = speed * tempo;
    clock->advance(expectedMs / 1000.0 - 0.2);
    QTRY_VERIFY2(engine.position(voice) >= 1.0 - 0.2 * rate - 0.02, qPrintable(QString::number(engine.position(voice))));
    QVERIFY(engine.isValidVoiceHandle(voice));
    QCOMPARE(finished.count(), 0);
    clock->advance(0.4);
    QTRY_COMPARE(finished.count(), 1);
  }

  void stoppedVoicesAreForgottenWithoutCompletion() {
    const auto clock = std::make_shared<ManualClock>();
    AudioEngine engine(clock);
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
    clock->advance(1.3);
    QTest::qWait(200);  // the engine's ticks, which would have ended a voice that still played
    QCOMPARE(finished.count(), 0);
  }

  void pitchShiftIsClamped() {
    const auto clock = std::make_shared<ManualClock>();
    AudioEngine engine(clock);
    const SourceHandle source = awaitTask(engine.loadFile(_oneSecond));
    engine.setPitchShiftFilter(source, true);
    const VoiceHandle voice = engine.play(source, 1.0, 1.0, true);
    // Out-of-range shifts are held at the ends instead of failing the voice.
    engine.setPitchShift(voice, 10.0);
    engine.setPitchShift(voice, 0.0);
    engine.setPause(voice, false);
    QSignalSpy failed(&engine, &AudioEngine::voiceFailed);
    QSignalSpy finished(&engine, &AudioEngine::voiceFinished);
    settle(engine, source);
    clock->advance(1.2);
    QTRY_COMPARE(finished.count(), 1);
    QCOMPARE(failed.count(), 0);
  }

  void playerReportsItsEvents() {
    const auto clock = std::make_shared<ManualClock>();
    AudioEngine engine(clock);
    const SourceHandle spare = awaitTask(engine.loadFile(_oneSecond));
    AudioPlayer player(engine);
    QSignalSpy positions(&player, &AudioPlayer::positionChanged);
    QSignalSpy durations(&player, &AudioPlayer::durationChanged);
    QSignalSpy states(&player, &AudioPlayer::stateChanged);
    QSignalSpy completed(&player, &AudioPlayer::completed);
    awaitTask(player.play(_oneSecond));
    QVERIFY(player.isPlaying());
    QCOMPARE(durations.count(), 1);
    QVERIFY(std::abs(durations.at(0).at(0).toLongLong() - 1000) <= 5);
    settle(engine, spare);
    for (int quarters = 1; quarters <= 3; ++quarters) {
      clock->advance(0.25);
      // The player's own ticker tells each position it reaches.
      QTRY_VERIFY(!positions.isEmpty() && positions.last().at(0).toLongLong() >= quarters * 250 - 5);
    }
    clock->advance(0.35);
    QTRY_COMPARE(completed.count(), 1);
    QVERIFY(!player.isPlaying());
    QVERIFY(!player.isLoaded());
    QCOMPARE(states.count(), 2);
    QCOMPARE(states.at(0).at(0).toBool(), true);
    QCOMPARE(states.at(1).at(0).toBool(), false);
    QVERIFY(positions.count() >= 3);
    for (int i = 1; i < positions.count(); ++i)
      QVERIFY(positions.at(i).at(0).toLongLong() >= positions.at(i - 1).at(0).toLongLong());
    QVERIFY(std::abs(positions.last().at(0).toLongLong() - 1000) <= 5);
    clock->advance(1.0);
    QTest::qWait(200);
    QCOMPARE(completed.count(), 1);
  }

  void playerPausesSeeksAndStops() {
    const auto clock = std::make_shared<ManualClock>();
    AudioEngine engine(clock);
    const SourceHandle spare = awaitTask(engine.loadFile(_oneSecond));
    AudioPlayer player(engine);
    QSignalSpy completed(&player, &AudioPlayer::completed);
    QSignalSpy states(&player, &AudioPlayer::stateChanged);
    awaitTask(player.play(_threeSeconds));
    awaitTask(player.pause());
    QVERIFY(!player.isPlaying());
    awaitTask(player.seek(2000));
    QTRY_COMPARE(player.position(), qint64(2000));
    settle(engine, spare);
    clock->advance(0.25);
    QTest::qWait(100);  // the engine's ticks, which would have played on
    QCOMPARE(player.position(), qint64(2000));
    awaitTask(player.resume());
    settle(engine, spare);
    clock->advance(0.2);
    QTRY_VERIFY(player.position() > 2100);
    awaitTask(player.stop());
    QVERIFY(!player.isLoaded());
    QCOMPARE(player.position(), qint64(0));
    clock->advance(1.2);
    QTest::qWait(200);
    QCOMPARE(completed.count(), 0);
    QCOMPARE(states.last().at(0).toBool(), false);
  }

  void playerRateShortensThePlay() {
    const auto clock = std::make_shared<ManualClock>();
    AudioEngine engine(clock);
    const SourceHandle spare = awaitTask(engine.loadFile(_oneSecond));
    AudioPlayer player(engine);
    QSignalSpy completed(&player, &AudioPlayer::completed);
    awaitTask(player.play(_threeSeconds));
    awaitTask(player.setRate(2.0));
    settle(engine, spare);
    clock->advance(1.3);  // 2.6 s of the sound
    QTRY_VERIFY(player.position() >= 2550);
    QCOMPARE(completed.count(), 0);
    clock->advance(0.4);
    QTRY_COMPARE(completed.count(), 1);
  }

  void playingAnotherFileReplacesTheFirst() {
    const auto clock = std::make_shared<ManualClock>();
    AudioEngine engine(clock);
    const SourceHandle spare = awaitTask(engine.loadFile(_oneSecond));
    AudioPlayer player(engine);
    QSignalSpy completed(&player, &AudioPlayer::completed);
    QSignalSpy durations(&player, &AudioPlayer::durationChanged);
    awaitTask(player.play(_oneSecond));
    awaitTask(player.setRate(1.5));
    awaitTask(player.play(_threeSeconds));
    // Each file starts at the normal rate.
    QCOMPARE(player.rate(), 1.0);
    QCOMPARE(durations.last().at(0).toLongLong(), qint64(3000));
    settle(engine, spare);
    clock->advance(1.3);
    QTRY_VERIFY(player.position() >= 1250);  // past the first file's end
    QTest::qWait(100);
    QCOMPARE(completed.count(), 0);  // the first file's end is not this one's
    QVERIFY(player.isPlaying());
  }

  // atempo plays nothing slower than 0.5: a slower tempo is held there, and the positions
  // must follow what is played, not what was asked for.
  void positionsFollowTheTempoPlayed() {
    const auto clock = std::make_shared<ManualClock>();
    AudioEngine engine(clock);
    const SourceHandle source = awaitTask(engine.loadFile(_oneSecond));
    const VoiceHandle voice = engine.play(source, 1.0, 1.0, true);
    engine.setTempo(voice, 0.25);
    engine.setPause(voice, false);
    settle(engine, source);
    // At half speed, 1.8 s in: 0.9 s of the sound, before the end (which publishes the whole
    // length). Positions of the tempo asked for would stand at 0.45.
    clock->advance(1.8);
    QTRY_VERIFY2(engine.position(voice) > 0.8, qPrintable(QString::number(engine.position(voice))));
    QVERIFY2(engine.position(voice) < 0.999, qPrintable(QString::number(engine.position(voice))));
    QVERIFY(engine.isValidVoiceHandle(voice));
    clock->advance(0.5);
    QTRY_VERIFY(!engine.isValidVoiceHandle(voice));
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

    const auto clock = std::make_shared<ManualClock>();
    AudioEngine engine(clock);
    const SourceHandle spare = awaitTask(engine.loadFile(_oneSecond));
    AudioPlayer player(engine);
    QSignalSpy failed(&player, &AudioPlayer::failed);
    QSignalSpy completed(&player, &AudioPlayer::completed);
    QSignalSpy states(&player, &AudioPlayer::stateChanged);
    awaitTask(player.play(changing));
    settle(engine, spare);
    clock->advance(2.5);
    QTRY_COMPARE(failed.count(), 1);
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
