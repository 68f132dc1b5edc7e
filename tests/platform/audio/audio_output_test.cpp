#include "audio_test_support.h"

#include "platform/audio/audio_engine.h"
#include "platform/audio/audio_player.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

using namespace audiotest;

// What the engine plays reaches the private server's virtual speaker; its monitor is recorded
// and measured. Only this test plays into that speaker.
class AudioOutputTest : public QObject {
  Q_OBJECT
private:
  QTemporaryDir _folder;
  QString _tone;  // 1.2 s of 440 Hz at -6 dBFS

  struct Heard {
    double seconds = 0;
    double frequency = 0;
    double peakDb = -120;
  };
  static Heard measure(const QVector<qint16>& samples) {
    const auto [from, to] = soundSpan(samples, 44100, -30);
    if (to <= from) return {};
    const qsizetype margin = (to - from) / 10;
    return {(to - from) / 44100.0, toneFrequency(samples, 44100, from + margin, to - margin),
            peakDb(samples, from + margin, to - margin)};
  }

private slots:
  void initTestCase() {
    REQUIRE_PULSE_SERVER();
    _tone = _folder.filePath("tone.wav");
    writeToneWav(_tone, 440, 1.2, -6.0);
  }

  void theEngineHasTheVirtualSpeaker() {
    AudioEngine engine;
    QVERIFY(engine.hasOutputDevice());
  }

  void engineVoicesAreHeard_data() {
    QTest::addColumn<double>("volume");
    QTest::addColumn<double>("speed");
    QTest::addColumn<double>("shift");
    QTest::addColumn<double>("frequency");
    QTest::addColumn<double>("seconds");
    QTest::addColumn<double>("peakDb");
    QTest::addRow("as it is") << 1.0 << 1.0 << 1.0 << 440.0 << 1.2 << -6.0;
    QTest::addRow("half volume") << 0.5 << 1.0 << 1.0 << 440.0 << 1.2 << -12.0;
    QTest::addRow("pitch shift 1.5") << 1.0 << 1.0 << 1.5 << 660.0 << 1.2 << -6.0;
    QTest::addRow("relative speed 2") << 1.0 << 2.0 << 1.0 << 880.0 << 0.6 << -6.0;
  }
  void engineVoicesAreHeard() {
    QFETCH(double, volume);
    QFETCH(double, speed);
    QFETCH(double, shift);
    QFETCH(double, frequency);
    QFETCH(double, seconds);
    QFETCH(double, peakDb);
    AudioEngine engine;
    const SourceHandle source = awaitTask(engine.loadFile(_tone));
    engine.setPitchShiftFilter(source, true);
    QSignalSpy finished(&engine, &AudioEngine::voiceFinished);
    SpeakerTap tap;
    QTest::qWait(200);
    const VoiceHandle voice = engine.play(source, volume, speed, true);
    engine.setPitchShift(voice, shift);
    engine.setPause(voice, false);
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 5000);
    QTest::qWait(300);
    const Heard heard = measure(tap.finish());
    QVERIFY2(std::abs(heard.seconds - seconds) < 0.15, qPrintable(QString::number(heard.seconds)));
    QVERIFY2(std::abs(heard.frequency - frequency) < 0.02 * frequency, qPrintable(QString::number(heard.frequency)));
    QVERIFY2(std::abs(heard.peakDb - peakDb) < 1.5, qPrintable(QString::number(heard.peakDb)));
  }

  void positionFollowsWhatIsHeard() {
    AudioEngine engine;
    const VoiceHandle voice = engine.play(awaitTask(engine.loadFile(_tone)));
    QTest::qWait(600);
    const double position = engine.position(voice);
    QVERIFY2(position > 0.3 && position < 0.75, qPrintable(QString::number(position)));
    QTRY_VERIFY_WITH_TIMEOUT(!engine.isValidVoiceHandle(voice), 3000);
  }

  void playerRateKeepsThePitch() {
    AudioEngine engine;
    AudioPlayer player(engine);
    QSignalSpy completed(&player, &AudioPlayer::completed);
    SpeakerTap tap;
    QTest::qWait(200);
    awaitTask(player.play(_tone));
    awaitTask(player.setRate(2.0));
    QTRY_COMPARE_WITH_TIMEOUT(completed.count(), 1, 5000);
    QTest::qWait(300);
    const Heard heard = measure(tap.finish());
    // The rate is set just after the start, so a sliver plays at 1x.
    QVERIFY2(heard.seconds > 0.5 && heard.seconds < 0.8, qPrintable(QString::number(heard.seconds)));
    QVERIFY2(std::abs(heard.frequency - 440) < 9, qPrintable(QString::number(heard.frequency)));
  }
};

QTEST_GUILESS_MAIN(AudioOutputTest)
#include "audio_output_test.moc"
