/*
 * Checks NotificationBar, which shows at most one banner at a time as an overlay entry of the
 * navigator above a given widget, and is reached only through static calls. Each test gets a fresh
 * navigator with a home label from init, and cleanup dismisses any banner left behind before that
 * navigator goes, since the bar's current entry is static. The display time and the tabular figure
 * boxes are checked against tables. Live banners are driven by calling tick directly, each tick
 * taking 250 ms off, so no test waits on a real timer.
 */
#include "ui/navigator/navigator.h"
#include "ui/navigator/overlay.h"
#include "ui/notification/notification_banner.h"
#include "ui/notification/notification_bar.h"
#include "ui/notification/notification_countdown.h"
#include "ui/notification/tabular_figures.h"
#include "ui/kit/kelvo_clamped_text.h"
#include "ui/theme/style/kelvo_style.h"

#include <QLabel>
#include <QPushButton>
#include <QtTest>

namespace {
NotificationBanner* banner() {
  OverlayEntry* entry = NotificationBar::currentEntry();
  // currentEntry is the one entry the bar tracks; its widget is cast back to a banner, giving null
  // when nothing shows.
  return entry ? qobject_cast<NotificationBanner*>(entry->widget()) : nullptr;
}

qsizetype bannersIn(Overlay* overlay) {
  qsizetype count = 0;
  // Other overlay entries, such as a popup's, are left out of the count.
  for (OverlayEntry* entry : overlay->entries()) count += qobject_cast<NotificationBanner*>(entry->widget()) ? 1 : 0;
  return count;
}
}  // namespace

class NotificationBarTest : public QObject {
  Q_OBJECT
  std::unique_ptr<Navigator> _navigator;
  QLabel* _screen = nullptr;

private slots:
  void init() {
    _navigator = std::make_unique<Navigator>();
    _navigator->resize(800, 600);
    _navigator->show();
    _screen = new QLabel("home");
    _navigator->push(new PageRoute([this] { return _screen; }));
  }
  void cleanup() {
    // A banner can outlive its test through the bar's static state, so it is dismissed while its
    // navigator still exists.
    if (banner()) banner()->dismissButton()->click();
    _navigator.reset();
  }

  void timeGrowsWithTheTextWithinOneToFourSeconds_data() {
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("ms");
    QTest::addRow("empty") << 0 << 1000;
    QTest::addRow("5 characters") << 5 << 1000;
    QTest::addRow("10 characters") << 10 << 1000;
    // 100 ms a character: 11 characters give 1100 and 25 give 2500, with 1000 as the floor for 10
    // or fewer and 4000 as the ceiling from 40 on.
    QTest::addRow("11 characters") << 11 << 1100;
    QTest::addRow("25 characters") << 25 << 2500;
    QTest::addRow("40 characters") << 40 << 4000;
    QTest::addRow("300 characters") << 300 << 4000;
  }
  void timeGrowsWithTheTextWithinOneToFourSeconds() {
    QFETCH(int, length);
    QFETCH(int, ms);
    QCOMPARE(NotificationBar::timeFor(QString(length, QLatin1Char('x'))), ms);
  }

  void digitsTakeTheWidestDigitsRoom_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<QRectF>>("boxes");
    // A font whose "1" is narrow: every digit still takes the 8 of the widest.
    QTest::addRow("4s") << "4s" << QList<QRectF>{{7, 0, 8, 10}, {15, 0, 5, 10}};
    // "1" is only 4 wide yet still gets an 8-wide box, so "1s" lays out exactly as "4s" does.
    QTest::addRow("1s") << "1s" << QList<QRectF>{{7, 0, 8, 10}, {15, 0, 5, 10}};
    // The boxes end at x 20 with a height of 10: "10s" needs 8 + 8 + 5 = 21, so it starts at −1.
    QTest::addRow("10s") << "10s" << QList<QRectF>{{-1, 0, 8, 10}, {7, 0, 8, 10}, {15, 0, 5, 10}};
  }
  void digitsTakeTheWidestDigitsRoom() {
    QFETCH(QString, text);
    QFETCH(QList<QRectF>, boxes);
    // Gives each character's width: 4 for "1", 5 for "s" and 8 for any other.
    auto advance = [](QChar c) { return c == QLatin1Char('1') ? 4.0 : c == QLatin1Char('s') ? 5.0 : 8.0; };
    QCOMPARE(tabularBoxes(text, advance, 20, 10), boxes);
  }

  void theCountdownsFiguresKeepTheirPlace() {
    // Forty characters give the full 4000 ms, so the countdown starts at "4s".
    NotificationBar::show(_screen, QString(40, QLatin1Char('a')));
    NotificationCountdown* countdown = banner()->countdown();
    const QRect message = banner()->message()->geometry();
    const QList<QRectF> first = countdown->figures()->characterBoxes();
    QCOMPARE(countdown->shownText(), QStringLiteral("4s"));
    for (int tick = 0; tick < 12; ++tick) {
      countdown->tick();
      // Pending layout requests are run so any reflow caused by the new text shows before the
      // comparison.
      QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
      QCOMPARE(countdown->figures()->characterBoxes(), first);
      QCOMPARE(banner()->message()->geometry(), message);
    }
    // Twelve ticks of 250 ms leave 1000 ms, shown as "1s".
    QCOMPARE(countdown->shownText(), QStringLiteral("1s"));
  }

  void aBannerCountsDownInQuarterSecondsAndLeaves() {
    const QString text(25, QLatin1Char('a'));
    NotificationBar::show(_screen, text);
    NotificationCountdown* countdown = banner()->countdown();
    QVERIFY(countdown->isRunning());
    // Seconds are rounded up: 2500 and 2250 show "3s", 2000 shows "2s", and both 1000 and 250 show
    // "1s".
    const QStringList expected = {"3s", "3s", "2s", "2s", "2s", "2s", "1s", "1s", "1s", "1s"};
    QCOMPARE(countdown->shownText(), expected.at(0));
    for (int tick = 1; tick <= 9; ++tick) {
      countdown->tick();
      QCOMPARE(countdown->shownText(), expected.at(tick));
      QCOMPARE(countdown->leftMs(), 2500 - tick * 250);
    }
    QCOMPARE(countdown->accessibleLabel(), QStringLiteral("1 seconds left"));
    // The tenth tick uses the last 250 ms, and the banner is gone at once.
    countdown->tick();
    QCOMPARE(NotificationBar::currentEntry(), nullptr);
    QCOMPARE(NotificationBar::currentText(), std::nullopt);
    QCOMPARE(bannersIn(_navigator->overlay()), 0);
  }

  void theSameTextAgainKeepsTheBannerAndItsTime() {
    NotificationBar::show(_screen, "Transcript saved.");
    OverlayEntry* first = NotificationBar::currentEntry();
    banner()->countdown()->tick();
    const int left = banner()->countdown()->leftMs();
    NotificationBar::show(_screen, "Transcript saved.");
    QCOMPARE(NotificationBar::currentEntry(), first);
    // Showing the same words while their banner lives keeps that entry and does not restart its
    // time.
    QCOMPARE(banner()->countdown()->leftMs(), left);
    QCOMPARE(bannersIn(_navigator->overlay()), 1);
  }

  void aNewTextReplacesTheOldBannerAtOnce() {
    NotificationBar::show(_screen, "Could not read the recording.");
    QPointer<OverlayEntry> old = NotificationBar::currentEntry();
    NotificationBar::show(_screen, "Saved as Talk");
    // The old entry may already be deleted, so a null QPointer also passes.
    QVERIFY(!old || !old->isMounted());
    QCOMPARE(bannersIn(_navigator->overlay()), 1);
    QCOMPARE(banner()->text(), QStringLiteral("Saved as Talk"));
    // The new banner starts with the full time for its own text.
    QCOMPARE(banner()->countdown()->leftMs(), NotificationBar::timeFor("Saved as Talk"));
  }

  void dismissingAnOldBannerLeavesTheNewerOne() {
    NotificationBar::show(_screen, "first");
    QPushButton* oldDismiss = banner()->dismissButton();
    QPointer<QPushButton> guard(oldDismiss);
    NotificationBar::show(_screen, "second");
    if (guard) guard->click();  // still alive until deleted: pressing it does nothing
    QCOMPARE(NotificationBar::currentText(), std::optional<QString>("second"));
    banner()->dismissButton()->click();
    QCOMPARE(NotificationBar::currentText(), std::nullopt);
    QCOMPARE(bannersIn(_navigator->overlay()), 0);
  }

  void theSameTextAfterItsBannerWentShowsAfresh() {
    NotificationBar::show(_screen, "Recorded: Talk");
    banner()->countdown()->tick();
    banner()->dismissButton()->click();
    NotificationBar::show(_screen, "Recorded: Talk");
    QVERIFY(banner());
    // Once dismissed, the same words get a new banner with the full time, not the 250 ms less that
    // the old one had.
    QCOMPARE(banner()->countdown()->leftMs(), NotificationBar::timeFor("Recorded: Talk"));
  }

  void aPausedCountdownHoldsItsTime() {
    NotificationBar::show(_screen, QString(25, QLatin1Char('b')));
    NotificationCountdown* countdown = banner()->countdown();
    countdown->tick();
    countdown->tick();
    // Two ticks from 2500 leave 2000, shown as "2s".
    QCOMPARE(countdown->shownText(), QStringLiteral("2s"));
    countdown->togglePause();
    QVERIFY(!countdown->isRunning());
    QCOMPARE(countdown->accessibleLabel(), QStringLiteral("Paused, 2 seconds left"));
    countdown->togglePause();
    QVERIFY(countdown->isRunning());
    // Pausing and resuming loses no time: it is still 2000.
    QCOMPARE(countdown->leftMs(), 2000);
  }

  void aDialogOpenedLaterLiesAboveTheBanner() {
    NotificationBar::show(_screen, "Saved");
    OverlayEntry* entry = NotificationBar::currentEntry();
    _navigator->push(new PopupRoute([] { return new QLabel("question"); }, {}));
    // The banner's entry is not last, so the dialog pushed after it lies above it.
    QVERIFY(_navigator->overlay()->entries().indexOf(entry) < _navigator->overlay()->entries().size() - 1);
    QCOMPARE(entry->widget()->geometry().top(), 0);
    // The banner still spans the navigator's full 800 width from the top.
    QCOMPARE(entry->widget()->width(), 800);
  }

  void aLongMessageWrapsBesideTheCountdownInANarrowWindow() {
    _navigator->resize(360, 600);
    NotificationBar::show(_screen, "Saved as Recording_2024-05-01_10.15.00_edited_with_a_long_name.m4a");
    NotificationBanner* shown = banner();
    // Polled, since the banner takes the new width only after the resize reaches it.
    QTRY_COMPARE(shown->width(), 360);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // The whole message is laid out in its own room, left of the countdown.
    QVERIFY(shown->message()->geometry().right() < shown->countdown()->geometry().left());
    // The message's height is the height it needs for its width, so wrapped lines are not cut off.
    QCOMPARE(shown->message()->height(), shown->message()->heightForWidth(shown->message()->width()));
    QVERIFY(shown->height() >= shown->message()->height());
    // "Dismiss" in the banner's own foreground colour.
    QCOMPARE(KelvoStyle::buttonTone(shown->dismissButton()), ButtonTone::inverse);
  }

  void theBannerLiesUnderTheSafeAreasTopInset() {
    _navigator->setSafeArea(QMargins(0, 24, 0, 0));
    NotificationBar::show(_screen, "Saved");
    QCOMPARE(NotificationBar::currentEntry()->widget()->geometry().top(), 24);
    _navigator->setSafeArea(QMargins());
    // The 24 top inset moves the banner down, and clearing the safe area moves it back to 0 while
    // it shows.
    QCOMPARE(NotificationBar::currentEntry()->widget()->geometry().top(), 0);
  }

  // A banner with a button: pressed, it runs once and the banner goes; however the banner
  // goes, its action hears it once, after the banner is gone.
  void aBannersButtonIsOfferedWhileItShows_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("runs");
    for (const char* how : {"pressed", "dismissed", "timed out", "replaced"}) {
      // Only the "pressed" row expects the action to run.
      QTest::addRow("%s", how) << QString::fromLatin1(how) << (QByteArray(how) == "pressed" ? 1 : 0);
    }
  }
  void aBannersButtonIsOfferedWhileItShows() {
    QFETCH(QString, how);
    QFETCH(int, runs);
    int ran = 0, gone = 0;
    NotificationAction undo{QStringLiteral("Undo"), [&ran] { ++ran; }, [&gone] { ++gone; }};
    NotificationBar::show(_screen, "Moved to the trash: Talk", undo);
    QVERIFY(banner()->actionButton());
    QCOMPARE(banner()->actionButton()->text(), QStringLiteral("Undo"));
    // Time to reach the button, however short the words.
    QCOMPARE(banner()->countdown()->leftMs(), 8000);
    if (how == "pressed") banner()->actionButton()->click();
    if (how == "dismissed") banner()->dismissButton()->click();
    if (how == "timed out") {
      // 32 ticks of 250 ms use up the 8000 ms an action banner gets.
      for (int tick = 0; tick < 32; ++tick) banner()->countdown()->tick();
    }
    if (how == "replaced") NotificationBar::show(_screen, "Recorded: Talk");
    QCOMPARE(gone, 0);  // told on a later turn
    QTRY_COMPARE(gone, 1);
    QCOMPARE(ran, runs);
    // Replacing leaves the new banner showing; every other way leaves none.
    QCOMPARE(bannersIn(_navigator->overlay()), how == "replaced" ? 1 : 0);
    QTest::qWait(20);
    // A short wait shows that gone is not called a second time.
    QCOMPARE(gone, 1);
  }

  void theSameWordsWithAButtonShowAfresh() {
    int gone = 0;
    NotificationBar::show(_screen, "Moved to the trash: Talk", {QStringLiteral("Undo"), {}, [&gone] { ++gone; }});
    QPointer<OverlayEntry> first = NotificationBar::currentEntry();
    NotificationBar::show(_screen, "Moved to the trash: Talk", {QStringLiteral("Undo"), {}, [&gone] { ++gone; }});
    // With an action, the same words do not keep the old banner: a new entry takes its place and
    // the first one's gone runs.
    QVERIFY(NotificationBar::currentEntry() != first);
    QCOMPARE(bannersIn(_navigator->overlay()), 1);
    QTRY_COMPARE(gone, 1);  // the first one's
  }

  void withoutAnOverlayNothingHappens() {
    QLabel outside("alone");
    // outside has no navigator above it, so there is no overlay and nothing shows.
    NotificationBar::show(&outside, "Nobody sees this");
    QCOMPARE(NotificationBar::currentText(), std::nullopt);
    // An action that cannot be offered is over at once.
    int gone = 0;
    NotificationBar::show(&outside, "Nobody sees this", {QStringLiteral("Undo"), {}, [&gone] { ++gone; }});
    // gone runs within the call here, unlike the later turn used when a shown banner leaves.
    QCOMPARE(gone, 1);
  }
};

QTEST_MAIN(NotificationBarTest)
#include "notification_bar_test.moc"
