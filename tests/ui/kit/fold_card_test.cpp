/*
 * Exercises the fold panel and the fold card. KelvoPanel shows either its one-line summary while
 * closed or its body while open, turns its arrow, lays out and styles its header, and reports that
 * header to accessibility as an expandable button. KelvoFoldCard wraps a panel, flips it on a
 * header tap and stores the open state through KelvoFolds into Preferences, under "kelvo.fold."
 * followed by the card's key. Each test gets a fresh preferences file in a temporary folder and a
 * KelvoFolds built on it. Cards built after load() finishes read the stored state at once; cards
 * built earlier take it when the load completes.
 */
#include "platform/preferences.h"
#include "support/await_task.h"
#include "ui/kit/kelvo_elided_label.h"
#include "ui/kit/kelvo_fold_arrow.h"
#include "ui/kit/kelvo_fold_card.h"
#include "ui/kit/kelvo_folds.h"
#include "ui/kit/kelvo_panel.h"
#include "ui/kit/tap_target.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/typography.h"

#include <QAccessible>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

#include <qcoro/qcorofuture.h>

#include <cmath>
#include <memory>

namespace {
// Turns the QFuture from load() into a task that awaitTask can run, using QCoro's co_await on
// futures.
QCoro::Task<> finished(QFuture<void> loading) { co_await loading; }

// A label with a fixed height, so panel heights can be checked in exact pixels.
QWidget* fixedBody(int height) {
  auto* body = new QLabel("body");
  body->setFixedHeight(height);
  return body;
}

// isVisibleTo judges visibility relative to the panel, so these helpers work whether or not the
// panel's window is shown.
bool bodyShown(const KelvoPanel& panel) { return panel.body()->isVisibleTo(&panel); }
bool summaryShown(const KelvoPanel& panel) { return panel.summaryLabel()->isVisibleTo(&panel); }
}  // namespace

class FoldCardTest : public QObject {
  Q_OBJECT
private slots:
  // The folder lives as long as the test object, so the file is removed to keep state stored by an
  // earlier test from leaking in.
  void init() {
    QVERIFY(_folder.isValid());
    QFile::remove(path());
    _preferences = std::make_unique<Preferences>(path());
    _folds = std::make_unique<KelvoFolds>(*_preferences);
  }
  // The folds go first, the reverse of creation, since they were built on the preferences object.
  void cleanup() {
    _folds.reset();
    _preferences.reset();
  }

  // The summary label shows only while the panel is closed and the summary is non-empty; the arrow
  // stands at half a turn when open and at 0 when closed.
  void panelShowsSummaryOrBody_data() {
    QTest::addColumn<bool>("open");
    QTest::addColumn<QString>("summary");
    QTest::addColumn<bool>("summaryVisible");
    QTest::addRow("closed with a summary") << false << "Standard" << true;
    QTest::addRow("closed without a summary") << false << "" << false;
    QTest::addRow("open with a summary") << true << "Standard" << false;
  }
  void panelShowsSummaryOrBody() {
    QFETCH(bool, open);
    QFETCH(QString, summary);
    QFETCH(bool, summaryVisible);
    KelvoPanel panel("format_size", "Text size", summary, fixedBody(40), open, {});
    panel.show();
    QCOMPARE(summaryShown(panel), summaryVisible);
    QCOMPARE(panel.summaryLabel()->text(), summary);
    QCOMPARE(bodyShown(panel), open);
    QCOMPARE(panel.arrow()->turn(), open ? 0.5 : 0.0);

    // Flipping swaps them.
    panel.setOpen(!open);
    QCOMPARE(bodyShown(panel), !open);
    // After the flip the panel is closed only if it started open, and then the summary shows only
    // if it has text.
    QCOMPARE(summaryShown(panel), open && !summary.isEmpty());
    QCOMPARE(panel.arrow()->turn(), open ? 0.0 : 0.5);
  }

  void summaryChangesWhileClosedAndOpen() {
    KelvoPanel panel("tune", "Quality", "", fixedBody(40), false, {});
    panel.show();
    panel.setSummary("High");
    QVERIFY(summaryShown(panel));
    QCOMPARE(panel.summaryLabel()->text(), "High");
    panel.setOpen(true);
    // While open, the new summary is taken in but stays hidden until the panel closes.
    panel.setSummary("Low");
    QVERIFY(!summaryShown(panel));
    panel.setOpen(false);
    QVERIFY(summaryShown(panel));
    QCOMPARE(panel.summaryLabel()->text(), "Low");
  }

  void openingAddsTheBodyBelowTheHeader() {
    constexpr int kBody = 50;
    constexpr int kWidth = 400;
    // No summary, so the header is the same height open and closed.
    KelvoPanel panel("tune", "Quality", "", fixedBody(kBody), false, {});
    panel.show();
    const int closed = panel.heightForWidth(kWidth);
    panel.setOpen(true);
    const int open = panel.heightForWidth(kWidth);
    // The body and its 16 of bottom space.
    QCOMPARE(open - closed, kBody + 16);
    panel.resize(kWidth, open);
    // The body starts 13 pixels in from the panel's left edge, 1 plus 12, and no higher than the
    // header's bottom.
    QCOMPARE(panel.body()->mapTo(&panel, QPoint(0, 0)).x(), 1 + 12);
    QVERIFY(panel.body()->mapTo(&panel, QPoint(0, 0)).y() >= panel.header()->height());
  }

  void headerTextStyles() {
    KelvoPanel panel("tune", "Quality", "High", fixedBody(40), false, {});
    // findChild returns the first QLabel found, which the test expects to be the title.
    QLabel* title = panel.findChild<QLabel*>();
    QVERIFY(title);
    QCOMPARE(title->text(), "Quality");
    QCOMPARE(title->font().weight(), QFont::Bold);
    QCOMPARE(title->font().pixelSize(), Typography::font(TextRole::titleMedium).pixelSize());
    // QFont keeps spacing in 64ths of a pixel.
    QVERIFY(std::abs(title->font().letterSpacing() - 0.2) <= 1.0 / 64);
    const ColorScheme& scheme = AppTheme::instance().scheme();
    QCOMPARE(title->palette().color(QPalette::WindowText), scheme.onSurface);
    KelvoElidedLabel* summary = panel.summaryLabel();
    QCOMPARE(summary->font().pixelSize(), Typography::font(TextRole::bodySmall).pixelSize());
    QCOMPARE(summary->palette().color(QPalette::WindowText), scheme.onSurfaceVariant);
    // One line: a long summary is cut, never wrapped or widening the card.
    summary->setText(QString("A summary far too long for the card ").repeated(6));
    // Resizing to the panel's own height for 360 and then showing it forces a layout, so the
    // eliding is decided at that width.
    panel.resize(360, panel.heightForWidth(360));
    panel.show();
    QVERIFY(summary->isElided());
    QCOMPARE(summary->height(), summary->fontMetrics().height());
    QCOMPARE(panel.width(), 360);
  }

  void headerIsAnnouncedAsAButtonWithItsState() {
    KelvoPanel panel("tune", "Quality", "High", fixedBody(40), false, {});
    // The same accessible interface is asked again after setOpen, so its state must follow the
    // panel as it changes.
    QAccessibleInterface* header = QAccessible::queryAccessibleInterface(panel.header());
    QVERIFY(header);
    QCOMPARE(header->role(), QAccessible::Button);
    QCOMPARE(header->text(QAccessible::Name), "Quality");
    QVERIFY(header->state().expandable);
    QVERIFY(header->state().collapsed);
    QVERIFY(!header->state().expanded);
    panel.setOpen(true);
    QVERIFY(header->state().expanded);
    QVERIFY(!header->state().collapsed);
  }

  void headerTapFlipsRedrawsAndStores() {
    // The card stores under "kelvo.fold." plus this key, which is the name read back below. No
    // load() is awaited first, yet each tap still writes the new state.
    KelvoFoldCard card(*_folds, "soundrecorder.settings.save_quality", "tune", "Quality", fixedBody(40), "High");
    card.show();
    QVERIFY(!card.isOpen());
    QSignalSpy changes(&card, &KelvoFoldCard::openChanged);

    QTest::mouseClick(card.panel()->header(), Qt::LeftButton);
    QVERIFY(card.isOpen());
    QVERIFY(bodyShown(*card.panel()));
    QVERIFY(!summaryShown(*card.panel()));
    QCOMPARE(_preferences->boolValue("kelvo.fold.soundrecorder.settings.save_quality"), std::optional<bool>(true));

    QTest::mouseClick(card.panel()->header(), Qt::LeftButton);
    QVERIFY(!card.isOpen());
    QVERIFY(!bodyShown(*card.panel()));
    QVERIFY(summaryShown(*card.panel()));
    QCOMPARE(_preferences->boolValue("kelvo.fold.soundrecorder.settings.save_quality"), std::optional<bool>(false));
    // One openChanged for each tap.
    QCOMPARE(changes.size(), 2);
  }

  void aPressDraggedOffTheHeaderDoesNotFlip() {
    KelvoFoldCard card(*_folds, "k", "tune", "Quality", fixedBody(40));
    card.show();
    KelvoTapTarget* header = card.panel()->header();
    QTest::mousePress(header, Qt::LeftButton, {}, QPoint(5, 5));
    // The release lands outside the header's rectangle, so the press and release together do not
    // make a tap.
    QTest::mouseRelease(header, Qt::LeftButton, {}, QPoint(-20, header->height() + 20));
    QVERIFY(!card.isOpen());
  }

  void cardsWithTheSameKeyShareTheStoredState() {
    // Loading finishes first, so the state the first card stores is what later cards with the same
    // key read when they are built.
    awaitTask(finished(_folds->load()));
    KelvoFoldCard first(*_folds, "audio_edit.tools.edit", "content_cut", "Edit", fixedBody(40));
    QTest::mouseClick(first.panel()->header(), Qt::LeftButton);
    QVERIFY(first.isOpen());

    KelvoFoldCard second(*_folds, "audio_edit.tools.edit", "content_cut", "Edit", fixedBody(40));
    KelvoFoldCard other(*_folds, "audio_edit.tools.effects", "graphic_eq", "Effects", fixedBody(40));
    // second reads the open state stored by first; other, under another key, keeps the closed
    // default.
    QVERIFY(second.isOpen());
    QVERIFY(!other.isOpen());
  }

  void aCardBuiltBeforeTheLoadTakesTheLoadedState() {
    // Stored before the KelvoFolds below exists, so it can reach the card only through load().
    _preferences->setBool("kelvo.fold.soundrecorder.settings.text_size", true);
    KelvoFolds folds(*_preferences);  // a fresh start: nothing loaded yet
    KelvoFoldCard card(folds, "soundrecorder.settings.text_size", "format_size", "Text size", fixedBody(40),
                       "Standard");
    card.show();
    auto* gone = new KelvoFoldCard(folds, "soundrecorder.settings.text_size", "format_size", "Text size",
                                   fixedBody(40));
    // Until the load finishes, the card shows the default closed state with its summary.
    QVERIFY(!card.isOpen());
    QVERIFY(summaryShown(*card.panel()));
    // The spy is attached after construction, so only changes caused by the load are counted.
    QSignalSpy changes(&card, &KelvoFoldCard::openChanged);
    delete gone;  // closed before the load finished: nothing may touch it

    awaitTask(finished(folds.load()));
    QVERIFY(card.isOpen());
    QVERIFY(bodyShown(*card.panel()));
    QVERIFY(!summaryShown(*card.panel()));
    // Exactly one openChanged, from the loaded value arriving.
    QCOMPARE(changes.size(), 1);
  }

private:
  // Every test uses the same file name inside the folder owned by the test object.
  QString path() const { return _folder.filePath("preferences.json"); }
  QTemporaryDir _folder;
  std::unique_ptr<Preferences> _preferences;
  std::unique_ptr<KelvoFolds> _folds;
};

// Runs every slot of FoldCardTest and returns QTest's result, which is non-zero when any test
// fails.
int runFoldCardTest(int argc, char** argv) {
  FoldCardTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "fold_card_test.moc"
