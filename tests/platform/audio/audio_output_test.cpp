#include "audio_test_support.h"

#include "platform/audio/audio_engine.h"
#include "platform/audio/audio_player.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace audiotest;

// What the engine plays reaches the private server's virtual speaker; its monitor is recorded
// and measured. Only this test plays into that speaker.
class AudioOutputTest : public QObject {
  Q_OBJECT
private:
  QTemporaryDir _folder;
  QString _tone;  // 1.2 s of 440 Hz at -6 dBFS

  struct Heard {
    double seconds = 0;  // loud
    double peakDb = -120;
    // The tone's frequency in each 40 ms stretch that is loud throughout, in order. A
    // dropout (a machine too busy to feed the speaker in time) is a gap, not a lower tone:
    // counting zero crossings across it would read as one.
    std::vector<double> frequencies;

    double frequency() const {
      if (frequencies.empty()) return 0;
      std::vector<double> sorted = frequencies;
      std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
      return sorted[sorted.size() / 2];
    }
    // The share of stretches within `tolerance` of `expected`: a start that came out
    // unshifted, or a shift that came late, lowers it.
    double shareNear(double expected, double tolerance) const {
      const auto near = std::count_if(frequencies.begin(), frequencies.end(),
                                      [&](double f) { return std::abs(f - expected) < tolerance * expected; });
      return frequencies.empty() ? 0 : double(near) / double(frequencies.size());
    }
    QString profile() const {
      QStringList shown;
      for (double f : frequencies) shown << QString::number(qRound(f));
      return QString("%1 s, %2 dB, Hz by 40 ms: %3").arg(seconds).arg(peakDb).arg(shown.join(' '));
    }
  };
  static Heard measure(const QVector<qint16>& samples) {
    const auto [from, to] = soundSpan(samples, 44100, -30);
    if (to <= from) return {};
    const qsizetype margin = (to - from) / 10;
    constexpr qsizetype kStretch = 44100 / 25, kBlock = 44100 / 100;
    // How long it sounded, gaps left out: a busy machine's dropout does not make the sound
    // longer, the player's speed does.
    qsizetype loud = 0;
    for (qsizetype at = from; at + kBlock <= to; at += kBlock)
      loud += peakDb(samples, at, at + kBlock) > -30 ? kBlock : 0;
    Heard heard{loud / 44100.0, peakDb(samples, from + margin, to - margin), {}};
    // From the first loud stretch on, only the end (where the tone fades out) is left aside.
    for (qsizetype at = from; at + kStretch <= to - kBlock * 3; at += kStretch) {
      bool throughout = true;
      for (qsizetype part = at; part < at + kStretch && throughout; part += kBlock)
        throughout = peakDb(samples, part, part + kBlock) > -30;
      if (throughout) heard.frequencies.push_back(toneFrequency(samples, 44100, at, at + kStretch));
    }
    return heard;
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
    QVERIFY2(std::abs(heard.seconds - seconds) < 0.15, qPrintable(heard.profile()));
    QVERIFY2(std::abs(heard.frequency() - frequency) < 0.02 * frequency, qPrintable(heard.profile()));
    QVERIFY2(heard.shareNear(frequency, 0.03) > 0.9, qPrintable(heard.profile()));
    QVERIFY2(std::abs(heard.peakDb - peakDb) < 1.5, qPrintable(heard.profile()));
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
    QVERIFY2(heard.seconds > 0.5 && heard.seconds < 0.8, qPrintable(heard.profile()));
    QVERIFY2(std::abs(heard.frequency() - 440) < 9, qPrintable(heard.profile()));
  }
};

QTEST_GUILESS_MAIN(AudioOutputTest)
#include "audio_output_test.moc"
