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

// Beeps that start within [fromS, toS) of the recording: quiet 10 ms blocks
// turning loud.
int beepsBetween(const QVector<qint16>& heard, double fromS, double toS) {
  const qsizetype block = kRate / 100;
  int beeps = 0;
  bool loud = true;  // a beep already sounding at the window's start does not count
  for (qsizetype at = qsizetype(fromS * kRate); at + block <= heard.size() && at < qsizetype(toS * kRate);
       at += block) {
    const bool now = peakDb(heard, at, at + block) > -20;
    if (now && !loud) ++beeps;
    loud = now;
  }
  return beeps;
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

    const int normal = beepsBetween(heard, started + 0.3, started + 2.3);
    const int doubled = beepsBetween(heard, faster + 0.3, faster + 2.3);
    QVERIFY2(normal >= 4 && normal <= 6, qPrintable(QString("at 1x: %1 beeps in 2 s").arg(normal)));
    QVERIFY2(doubled >= 9 && doubled <= 11, qPrintable(QString("at 2x: %1 beeps in 2 s").arg(doubled)));
    const qsizetype quietFrom = qsizetype((paused + 0.3) * kRate);
    QVERIFY2(peakDb(heard, quietFrom, heard.size()) < -50, "sound went on after the pause");
    QVERIFY2(
        std::abs(toneFrequency(heard, kRate, qsizetype((started + 0.5) * kRate), qsizetype((paused - 0.5) * kRate)) -
                 440) < 9,
        "the speed changed the pitch");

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
