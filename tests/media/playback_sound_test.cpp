#include "app/kelvo_suite_sound_recorder_app.h"
#include "app/recording_card.h"
#include "app/recordings_page.h"
#include "app/settings_screen.h"
#include "audio_test_support.h"
#include "media/audio_bar.h"
#include "media/inline_audio.h"
#include "media/now_playing.h"
#include "media/now_playing_bar.h"
#include "media/now_playing_bar_host.h"
#include "media/seek_slider.h"
#include "support/media_fixtures.h"
#include "ui/kit/lazy_column.h"
#include "ui/kit/motion.h"
#include "ui/navigator/navigator.h"

#include <QElapsedTimer>
#include <QPushButton>
#include <QStandardPaths>
#include <QToolButton>
#include <QtTest>

#include <algorithm>
#include <vector>

using namespace audiotest;
using namespace std::chrono_literals;

namespace {
constexpr int kRate = 44100;

// Beeps of 440 Hz, 0.2 s on and 0.2 s off: 2.5 a second at normal speed.
bool writeBeeps(const QString& path, double seconds) {
  return MediaFixtures::ffmpeg(
      {"-f", "lavfi", "-i",
       QString("aevalsrc=0.5*sin(2*PI*440*t)*lt(mod(t\\,0.4)\\,0.2):s=%1:d=%2").arg(kRate).arg(seconds), "-c:a", "aac",
       "-b:a", "96k"},
      path);
}

// The time from one beep's start to the next within [fromS, toS), the median over the
// window: a beep starts where a quiet 10 ms block turns loud. A dropout of a loaded machine
// splits or drops one beep at most, which the median passes over.
double beepInterval(const QVector<qint16>& heard, double fromS, double toS) {
  const qsizetype block = kRate / 100;
  std::vector<double> starts;
  bool loud = true;  // a beep already sounding at the window's start does not count
  for (qsizetype at = qsizetype(fromS * kRate); at + block <= heard.size() && at < qsizetype(toS * kRate);
       at += block) {
    const bool now = peakDb(heard, at, at + block) > -20;
    if (now && !loud) starts.push_back(double(at) / kRate);
    loud = now;
  }
  std::vector<double> gaps;
  for (size_t i = 1; i < starts.size(); ++i) gaps.push_back(starts[i] - starts[i - 1]);
  if (gaps.empty()) return 0;
  std::nth_element(gaps.begin(), gaps.begin() + gaps.size() / 2, gaps.end());
  return gaps[gaps.size() / 2];
}

// The pitch of the beeps within [fromS, toS): the median over 40 ms stretches that are loud
// throughout, so the gaps between beeps do not count.
double beepPitch(const QVector<qint16>& heard, double fromS, double toS) {
  const qsizetype block = kRate / 25, step = kRate / 100;
  std::vector<double> pitches;
  for (qsizetype at = qsizetype(fromS * kRate); at + block <= std::min(heard.size(), qsizetype(toS * kRate));
       at += block) {
    bool loud = true;
    for (qsizetype part = at; part < at + block && loud; part += step) loud = peakDb(heard, part, part + step) > -20;
    if (loud) pitches.push_back(toneFrequency(heard, kRate, at, at + block));
  }
  if (pitches.empty()) return 0;
  std::nth_element(pitches.begin(), pitches.begin() + pitches.size() / 2, pitches.end());
  return pitches[pitches.size() / 2];
}

NowPlayingBarHost* hostOf(QWidget* app) { return app->findChild<NowPlayingBarHost*>(); }
}  // namespace

// The whole program plays a recording from its card into the private server's
// virtual speaker, whose monitor is recorded: what plays, pauses, changes speed
// and ends is what is heard.
class PlaybackSoundTest : public QObject {
  Q_OBJECT
private slots:
  void initTestCase() {
    REQUIRE_PULSE_SERVER();
    Motion::setEnabled(false);
  }

  void aCardPlaysAndTheBarSteersItFromSettings() {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + "/recordings";
    const QString beeps = folder + "/Beeps.m4a";
    QVERIFY(writeBeeps(beeps, 12));
    KelvoSuiteSoundRecorderApp app;
    app.resize(900, 700);
    app.show();
    RecordingsPage* page = app.findChild<RecordingsPage*>();
    QTRY_VERIFY(page && page->column()->builtRows().value(beeps));
    auto* card = static_cast<RecordingCard*>(page->column()->builtRows().value(beeps));
    NowPlaying& playing = NowPlaying::instance();

    SpeakerTap tap;
    QElapsedTimer clock;
    clock.start();
    QTest::qWait(300);
    card->audio()->bar()->playButton()->click();
    QTRY_VERIFY(playing.playing());
    const double started = clock.elapsed() / 1000.0;
    QTest::qWait(2500);

    // Twice as fast, heard at once.
    QPushButton* speed = card->audio()->speedButton();
    for (int i = 0; i < 4; ++i) speed->click();
    QCOMPARE(speed->text(), QStringLiteral("2×"));
    const double faster = clock.elapsed() / 1000.0;
    QTest::qWait(2500);

    // Over to Settings: the bar stays and pauses playback there.
    QToolButton* settings = nullptr;
    for (QToolButton* button : page->findChildren<QToolButton*>())
      if (button->toolTip() == "Settings") settings = button;
    settings->click();
    QTRY_VERIFY(app.findChild<SettingsScreen*>() && app.findChild<SettingsScreen*>()->isVisible());
    QVERIFY(!page->isVisible());
    NowPlayingBar* bar = hostOf(&app)->bar();
    QVERIFY(bar && bar->isVisible());
    bar->playButton()->click();
    QTRY_VERIFY(!playing.playing());
    const double paused = clock.elapsed() / 1000.0;
    QTest::qWait(1000);
    const QVector<qint16> heard = tap.finish();

    // 0.4 s from beep to beep at 1x; 0.2 s at 2x, from just after the change.
    const double normal = beepInterval(heard, started + 0.2, faster);
    const double doubled = beepInterval(heard, faster + 0.3, paused);
    QVERIFY2(std::abs(normal - 0.4) < 0.05, qPrintable(QString("at 1x a beep every %1 s").arg(normal)));
    QVERIFY2(std::abs(doubled - 0.2) < 0.03, qPrintable(QString("at 2x a beep every %1 s").arg(doubled)));
    const qsizetype quietFrom = qsizetype((paused + 0.3) * kRate);
    QVERIFY2(peakDb(heard, quietFrom, heard.size()) < -50, "sound went on after the pause");
    const double pitch = beepPitch(heard, faster + 0.3, paused);
    QVERIFY2(std::abs(pitch - 440) < 9, qPrintable(QString("at 2x the beeps are at %1 Hz").arg(pitch)));

    // Moved near the end from the bar and resumed: the rest is heard, then the
    // bar goes.
    SpeakerTap end;
    QTest::qWait(300);
    bar->slider()->setValue(int(playing.duration().count()) - 1000);
    bar->playButton()->click();
    QTRY_VERIFY_WITH_TIMEOUT(!hostOf(&app)->barShown(), 5000);
    QCOMPARE(playing.current(), std::nullopt);
    QTest::qWait(300);
    const auto [from, to] = soundSpan(end.finish(), kRate, -30);
    const double endHeard = (to - from) / double(kRate);
    // At 2x, the last second of the recording: two beeps, 0.3 s from the first
    // to the end of the last.
    QVERIFY2(endHeard > 0.2 && endHeard < 0.8, qPrintable(QString::number(endHeard)));

    // Back home, the card shows itself stopped with the length it learnt.
    app.findChild<Navigator*>()->pop();
    QTRY_VERIFY(page->isVisible());
    QCOMPARE(card->audio()->bar()->playButton()->toolTip(), QStringLiteral("Play"));
    QCOMPARE(card->audio()->bar()->state().position, 0ms);
    const auto length = card->audio()->bar()->state().length;
    QVERIFY2(length > 11900ms && length < 12100ms, qPrintable(QString::number(length.count())));
  }
};

QTEST_MAIN(PlaybackSoundTest)
#include "playback_sound_test.moc"
