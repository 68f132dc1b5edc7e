/*
 * Drives the card's inline player and the now-playing bar through a real audio player that only
 * follows the engine's clock, so the checks are on widgets rather than on sound. Each test builds
 * a Screen: a text field and an InlineAudio card in a column, wrapped by a NowPlayingBarHost that
 * pushes that column down by the bar's height while something is loaded. Clicks on the card's
 * button, the bar's buttons and slider, and Tab presses all go through the shared NowPlaying
 * service. The tests then read back tooltips, accessible names, time lines and the wrapped child's
 * offset. The last test sets an AudioBarState directly on a lone AudioBar, with no player at all.
 */
#include "media/audio_bar.h"
#include "media/inline_audio.h"
#include "media/now_playing.h"
#include "media/now_playing_bar.h"
#include "media/now_playing_bar_host.h"
#include "media/one_playing.h"
#include "media/seek_slider.h"
#include "platform/audio/audio_engine.h"
#include "support/await_task.h"
#include "support/media_fixtures.h"
#include "ui/kit/kelvo_busy_dot.h"
#include "ui/kit/kelvo_clamped_text.h"
#include "ui/kit/kelvo_elided_label.h"
#include "ui/kit/motion.h"
#include "ui/notification/tabular_figures.h"
#include "ui/theme/app_theme.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

using namespace std::chrono_literals;

namespace {
// Resolves at once to the path it was given, so the card never waits on a lookup here.
QCoro::Task<std::optional<QString>> fileAt(QString path) { co_return path; }
}  // namespace

// The card's player and the now-playing bar over the real audio player, which
// plays against the engine's clock here (nothing is heard).
class PlaybackViewsTest : public QObject {
  Q_OBJECT
private:
  QTemporaryDir _folder;
  QString _tone;  // 3 s

  // The fields are built in the order they are declared, so engine and registry exist before
  // playing takes their addresses.
  struct Screen {
    AudioEngine engine{AudioEngine::Output::clockOnly};
    OnePlaying registry;
    NowPlaying playing{&engine, &registry};
    // The field sits before the card, so Tab presses have a starting point ahead of the card and
    // the bar.
    QLineEdit* field = new QLineEdit;
    InlineAudio* card = nullptr;
    std::unique_ptr<NowPlayingBarHost> host;

    explicit Screen(const QString& path) {
      auto* screen = new QWidget;
      auto* column = new QVBoxLayout(screen);
      column->addWidget(field);
      card = new InlineAudio(
          path, "Tone \"one\"", [path] { return fileAt(path); }, playing);
      column->addWidget(card);
      column->addStretch(1);
      // The host wraps the whole column and is the window that gets shown and activated.
      host = std::make_unique<NowPlayingBarHost>(screen, &playing);
      host->resize(700, 400);
      host->show();
    }
  };

private slots:
  void initTestCase() {
    Motion::setEnabled(false);
    _tone = _folder.filePath("tone.m4a");
    QVERIFY(MediaFixtures::tone(_tone, 3));
  }

  void theBarComesWithPlaybackAndSteersIt() {
    Screen screen(_tone);
    QToolButton* play = screen.card->bar()->playButton();
    QVERIFY(!screen.host->barShown());
    // With no bar shown, the wrapped child sits at the top of the host.
    QCOMPARE(screen.host->child()->y(), 0);  // no room taken
    QCOMPARE(play->accessibleName(), QStringLiteral("Play"));
    QVERIFY(!screen.card->bar()->slider()->isEnabled());
    QVERIFY(!screen.card->bar()->timeLine()->isVisible());  // no length yet

    play->click();
    QTRY_VERIFY(screen.playing.playing());
    QVERIFY(screen.host->barShown());
    NowPlayingBar* bar = screen.host->bar();
    QVERIFY(bar && bar->isVisible());
    QCOMPARE(bar->height(), NowPlayingBar::kHeight);
    QCOMPARE(screen.host->child()->y(), NowPlayingBar::kHeight);
    QCOMPARE(bar->titleView()->text(), QStringLiteral("Tone \"one\""));
    QCOMPARE(play->toolTip(), QStringLiteral("Pause"));
    QTRY_VERIFY(screen.card->bar()->slider()->isEnabled());
    // Only the last seven characters are compared, the " / 0:03" length, because the position
    // before the slash keeps moving while it plays.
    QTRY_COMPARE(bar->timeView()->text().right(7), QStringLiteral(" / 0:03"));
    QTRY_COMPARE(screen.card->bar()->timeLine()->text().right(7), QStringLiteral(" / 0:03"));

    // The bar pauses and resumes, and the card follows.
    QCOMPARE(bar->playButton()->accessibleName(), QStringLiteral("Pause"));
    bar->playButton()->click();
    QTRY_VERIFY(!screen.playing.playing());
    QCOMPARE(play->toolTip(), QStringLiteral("Play"));
    QCOMPARE(bar->playButton()->accessibleName(), QStringLiteral("Play"));
    // Playback is paused here, so after the seek the position stays at exactly 2000 ms and the
    // card's line can be compared whole.
    bar->slider()->setValue(2000);  // as a hand moving it
    QCOMPARE(screen.playing.position(), 2000ms);
    QCOMPARE(screen.card->bar()->timeLine()->text(), QStringLiteral("0:02 / 0:03"));
    bar->playButton()->click();
    QTRY_VERIFY(screen.playing.playing());

    // Stop: the bar goes and the card shows itself stopped, keeping the length.
    QCOMPARE(bar->stopButton()->accessibleName(), QStringLiteral("Stop"));
    bar->stopButton()->click();
    QTRY_VERIFY(!screen.host->barShown());
    QVERIFY(!screen.host->bar());
    QCOMPARE(play->toolTip(), QStringLiteral("Play"));
    QVERIFY(!screen.card->bar()->slider()->isEnabled());
    // After a stop the position reads 0:00, but the length learnt while playing still shows.
    QCOMPARE(screen.card->bar()->timeLine()->text(), QStringLiteral("0:00 / 0:03"));
  }

  void theBarsControlsAreReachedWithTab() {
    Screen screen(_tone);
    screen.card->toggle();
    QTRY_VERIFY(screen.host->barShown());
    NowPlayingBar* bar = screen.host->bar();
    QTRY_VERIFY(bar->slider()->isEnabled());  // once the length is known
    // Tab moves focus only inside the active window, so the test waits for the host to become
    // active first.
    screen.host->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(screen.host.get()));
    screen.field->setFocus(Qt::TabFocusReason);
    QSet<QWidget*> reached;
    // Twelve presses give focus room to travel past the field, the card and the bar. The set
    // records only which widgets were reached, not the order they came in.
    for (int i = 0; i < 12; ++i) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      reached.insert(QApplication::focusWidget());
    }
    QVERIFY(reached.contains(bar->playButton()));
    QVERIFY(reached.contains(bar->stopButton()));
    QVERIFY(reached.contains(bar->slider()));
    QVERIFY(reached.contains(screen.card->speedButton()));
  }

  void theSpeedButtonCyclesAndTheNextPlayUsesIt() {
    Screen screen(_tone);
    QPushButton* speed = screen.card->speedButton();
    QCOMPARE(speed->toolTip(), QStringLiteral("Playback speed"));
    QVERIFY(speed->minimumWidth() >= 48 && speed->minimumHeight() >= 40);
    QStringList labels{speed->text()};
    // Six clicks run the whole cycle from 1× back to 1×. The click after the loop then leaves
    // 1.25× ready for the next play.
    for (int i = 0; i < 6; ++i) {
      speed->click();
      labels << speed->text();
    }
    QCOMPARE(labels, QStringList({"1×", "1.25×", "1.5×", "1.75×", "2×", "0.75×", "1×"}));
    speed->click();
    screen.card->toggle();
    QTRY_VERIFY(screen.playing.playing());
    QCOMPARE(screen.playing.speed(), 1.25);
    speed->click();
    QCOMPARE(screen.playing.speed(), 1.5);
    QVERIFY(screen.playing.playing());
  }

  void theInlinePlayersDrawing_data() {
    QTest::addColumn<bool>("loading");
    QTest::addColumn<QString>("error");
    QTest::addColumn<qint64>("lengthMs");
    QTest::addColumn<QString>("line");
    QTest::addRow("an hour and five minutes") << false << QString() << qint64(65 * 60'000) << "0:00 / 65:00";
    QTest::addRow("a failure") << false << "Could not play it: no sound" << qint64(0) << "Could not play it: no sound";
    // A loading bar shows no time line, so this row's expected line is empty and the test returns
    // before it checks any text.
    QTest::addRow("loading") << true << QString() << qint64(0) << QString();
  }
  void theInlinePlayersDrawing() {
    QFETCH(bool, loading);
    QFETCH(QString, error);
    QFETCH(qint64, lengthMs);
    QFETCH(QString, line);
    AudioBar bar(new QWidget);
    bar.resize(400, 80);
    bar.show();
    AudioBarState state;
    state.loading = loading;
    state.length = std::chrono::milliseconds(lengthMs);
    // An empty error column leaves state.error unset rather than set to an empty string.
    if (!error.isEmpty()) state.error = error;
    bar.setState(state);
    QCOMPARE(bar.busy()->isVisible(), loading);
    QCOMPARE(bar.playButton()->isVisible(), !loading);
    QCOMPARE(bar.timeLine()->isVisible(), !line.isEmpty());
    if (line.isEmpty()) return;
    QCOMPARE(bar.timeLine()->text(), line);
    const ColorScheme& scheme = AppTheme::instance().scheme();
    // The time line's ink tells a failure, drawn in the scheme's error colour, from a plain length
    // drawn in onSurface.
    const QColor ink = bar.timeLine()->palette().color(QPalette::WindowText);
    QCOMPARE(ink, error.isEmpty() ? scheme.onSurface : scheme.error);
  }
};

QTEST_MAIN(PlaybackViewsTest)
#include "playback_views_test.moc"
