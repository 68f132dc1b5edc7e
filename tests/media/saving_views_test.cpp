/*
 * Tests the save-quality card of the Settings screen, the smaller-copy sheet with its slider
 * chooser, and the Linux share sheet, using QtTest. Each test gets a fresh Navigator whose root
 * page widget becomes `_caller`, the parent handed to the ask and share calls. Those calls return
 * coroutine tasks that stay pending while a sheet is open. The test finds the popup among the
 * navigator's children, activates a tile, then `awaitTask` yields the answer. Screens are also
 * captured at each text size for comparison.
 */
#include "audio_editor/audio_shrink_ask.h"
#include "audio_editor/file_size.h"
#include "media/audio_save_quality.h"
#include "media/audio_save_quality_card.h"
#include "media/desktop_share_sheet.h"
#include "platform/preferences.h"
#include "support/await_task.h"
#include "support/screenshots.h"
#include "support/shown_buttons.h"
#include "ui/dialogs/kelvo_dialog_frame.h"
#include "ui/dialogs/kelvo_menu_sheet.h"
#include "ui/kit/kelvo_folds.h"
#include "ui/kit/motion.h"
#include "ui/navigator/navigator.h"
#include "ui/notification/notification_bar.h"
#include "ui/theme/style/kelvo_style.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QtTest>

#include <qcoro/qcorofuture.h>

#include <memory>

namespace {
// Keeps the tiles' order, so a comparison checks both which choices are offered and where they
// sit.
QStringList titlesOf(const KelvoMenuSheet* sheet) {
  QStringList titles;
  for (const KelvoMenuSheetTile* tile : sheet->tiles()) titles << tile->accessibleName();
  return titles;
}
}  // namespace

// What the user sees of saving and sharing: the quality card of the Settings screen, the
// smaller-copy sheet with its size chooser, and the Linux share sheet.
class SavingViewsTest : public QObject {
  Q_OBJECT
 private:
  // Shared by every test of the case; the preferences file and the share folder are made inside
  // it, and it is removed with the test object.
  QTemporaryDir _temp;
  std::unique_ptr<Navigator> _navigator;
  // Assigned by the builder lambda given to PageRoute, so it belongs to the root page and goes
  // away with the navigator.
  QWidget* _caller = nullptr;

  // findChild searches recursively and returns null while nothing of type T is open, which is why
  // callers poll it with QTRY_VERIFY.
  template <typename T>
  T* popup() const {
    return _navigator->findChild<T*>();
  }

 private slots:
  void initTestCase() {
    // Runs once before any widget is built: animation is turned off and the style is installed on
    // the whole application.
    Motion::setEnabled(false);
    KelvoStyle::install(*qApp);
  }

  void init() {
    _navigator = std::make_unique<Navigator>();
    _navigator->resize(600, 800);
    _navigator->push(new PageRoute([this] { return _caller = new QWidget(); }, {"/", {}}));
    _navigator->show();
    // Later popups and screenshots need a window that is already exposed.
    QVERIFY(QTest::qWaitForWindowExposed(_navigator.get()));
  }
  // Destroying the navigator also destroys any sheet still open and the caller, so popup() in the
  // next test cannot find a leftover.
  void cleanup() { _navigator.reset(); }

  void theQualityCardShowsAndChangesTheSetting() {
    const QString file = _temp.filePath("preferences.json");
    QFile stored(file);
    QVERIFY(stored.open(QIODevice::WriteOnly));
    // 20000 b/s matches none of the steps, which is the case the summary check below relies on;
    // the second key stores a fold entry for the card.
    stored.write(
        "{\"kelvo_media.audio_save_quality\": 20000, \"kelvo.fold.soundrecorder.settings.save_quality\": true}");
    stored.close();
    Preferences preferences(file);
    KelvoFolds folds(preferences);
    AudioSaveQuality quality(preferences);
    AudioSaveQualityCard card(quality, folds);
    card.resize(500, 900);
    card.show();
    // load() is asynchronous, and the rate read below is only meaningful once its future has
    // finished.
    QTRY_VERIFY(quality.load().isFinished());
    QCOMPARE(quality.bitsPerSecond(), 20000);
    // No step of 20,000: the summary says as recorded and no row is marked.
    QCOMPARE(card.summary(), QStringLiteral("As recorded"));
    QCOMPARE(card.rows().size(), 8);
    for (SaveQualityRow* row : card.rows()) QVERIFY(!row->isChosen());
    snapAtTextSizes(&card, "save-quality-card");
    QCOMPARE(card.rows().at(0)->line(), QStringLiteral("The full quality, the biggest file"));
    QCOMPARE(card.rows().at(1)->label(), QStringLiteral("Super data saver"));
    QCOMPARE(card.rows().at(1)->line(), QStringLiteral("Speech only, the smallest, 12 kb/s"));
    QCOMPARE(card.rows().at(7)->line(), QStringLiteral("Music quality, 128 kb/s"));

    // The new rate is written straight to the file: a fresh Preferences on the same path reads
    // back 32000.
    card.rows().at(3)->activate();
    QCOMPARE(quality.bitsPerSecond(), 32000);
    QCOMPARE(card.summary(), QStringLiteral("Standard"));
    QVERIFY(card.rows().at(3)->isChosen());
    QCOMPARE(Preferences(file).intValue(AudioSaveQuality::kKey), std::optional<qint64>(32000));
    card.rows().at(0)->activate();
    QCOMPARE(card.summary(), QStringLiteral("As recorded"));
    QVERIFY(card.rows().at(0)->isChosen() && !card.rows().at(3)->isChosen());
  }

  void theSmallerCopySheetOffersStepsThatSave_data() {
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<double>("seconds");
    QTest::addColumn<QStringList>("titles");
    // 5292000 bytes in 60 s is 88200 B/s, or 705.6 kb/s, more than any step, so all seven steps
    // follow the chooser tile. 480000 bytes in 60 s is 64 kb/s, and only the first four steps are
    // offered.
    QTest::addRow("a WAV minute") << qint64(5292000) << 60.0 << QStringList{"Choose the size", "Super data saver",
                                                                            "Data saver",      "Standard",
                                                                            "Clearer",         "High",
                                                                            "Very high",       "Best"};
    QTest::addRow("64 kb/s") << qint64(480000) << 60.0
                             << QStringList{"Choose the size", "Super data saver", "Data saver", "Standard", "Clearer"};
  }
  void theSmallerCopySheetOffersStepsThatSave() {
    QFETCH(qint64, bytes);
    QFETCH(double, seconds);
    QFETCH(QStringList, titles);
    // The task stays pending while the sheet is shown. It ends with the chosen bits per second, or
    // with nullopt.
    QCoro::Task<std::optional<int>> asking = AudioShrinkAsk::askFor(_caller, bytes, seconds);
    KelvoMenuSheet* sheet = nullptr;
    QTRY_VERIFY((sheet = popup<KelvoMenuSheet>()));
    QCOMPARE(titlesOf(sheet), titles);
    snapAtTextSizes(_navigator.get(), QStringLiteral("smaller-copy-sheet-") + QTest::currentDataTag());
    // Tile 1 is the first step, and its subtitle is worked out from the same duration.
    QCOMPARE(sheet->tiles().at(1)->accessibleDescription(),
             AudioShrink::stepSubtitle(AudioSaveStep::all().first(), seconds));
    QCOMPARE(sheet->tiles().first()->accessibleDescription(),
             QStringLiteral("From ") + fileSize(bytes) + " down to the size you want");
    // Tile 3 is Standard, the same 32000 b/s that row 3 of the quality card sets.
    sheet->tiles().at(3)->activate();
    QCOMPARE(awaitTask(std::move(asking)), std::optional<int>(32000));
  }

  void nothingWorthShrinkingIsSaid() {
    // 90000 bytes in 60 s is 1500 B/s, no more than the smallest step, so no sheet opens and only
    // a notification is shown.
    QCOMPARE(awaitTask(AudioShrinkAsk::askFor(_caller, 90000, 60.0)), std::nullopt);  // 12 kb/s
    QCOMPARE(NotificationBar::currentText(), std::optional<QString>(AudioShrinkAsk::kSmallEnough));
    // A size of zero bytes gives the unreadable message instead.
    QCOMPARE(awaitTask(AudioShrinkAsk::askFor(_caller, 0, 60.0)), std::nullopt);
    QCOMPARE(NotificationBar::currentText(), std::optional<QString>(AudioShrinkAsk::kUnreadable));
  }

  void anExactSizeIsChosenOnTheSlider() {
    QCoro::Task<std::optional<int>> asking = AudioShrinkAsk::askFor(_caller, 5292000, 60.0);
    QTRY_VERIFY(popup<KelvoMenuSheet>());
    // The first tile, "Choose the size", opens the slider chooser in place of a fixed step.
    popup<KelvoMenuSheet>()->tiles().first()->activate();
    ShrinkSizeChooser* chooser = nullptr;
    QTRY_VERIFY((chooser = popup<ShrinkSizeChooser>()));
    // Halfway between 88 KB (12 kb/s) and 938 KB (the best step's 128 kb/s).
    QCOMPARE(chooser->sizesLine(), QStringLiteral("5.0 MB  →  513 KB"));
    snapAtTextSizes(_navigator.get(), "smaller-copy-chooser");
    QCOMPARE(chooser->rateLine(), QStringLiteral("70 kb/s · a fuller voice, music behind it"));
    // The two ends of the slider are the smallest step, 12 kb/s, and the best step, 128 kb/s.
    chooser->slider()->setValue(0);
    QCOMPARE(chooser->sizesLine(), QStringLiteral("5.0 MB  →  88 KB"));
    QCOMPARE(chooser->rateLine(), QStringLiteral("12 kb/s · speech only, the smallest"));
    chooser->slider()->setValue(chooser->slider()->maximum());
    QCOMPARE(chooser->rateLine(), QStringLiteral("128 kb/s · music quality"));
    // The rate at a quarter of the way is not fixed here. It is read back from the chooser, and
    // the test only requires it to lie strictly between the two ends.
    chooser->slider()->setValue(chooser->slider()->maximum() / 4);
    const int expected = chooser->bitsPerSecond();
    QVERIFY(dialogButton(_navigator.get(), "Save"));
    dialogButton(_navigator.get(), "Save")->click();
    QCOMPARE(awaitTask(std::move(asking)), std::optional<int>(expected));
    QVERIFY(expected > 12000 && expected < 128000);
  }

  void theLinuxShareSheetCopiesTheFileForFileManagersAndMail() {
    // Quotes and a non-ASCII letter in the name check the URL encoding of what goes to the
    // clipboard.
    const QString file = _temp.filePath("share/Talk \"one\" ü.m4a");
    QVERIFY(QDir().mkpath(_temp.filePath("share")));
    QFile(file).open(QIODevice::WriteOnly);
    QStringList opened;
    DesktopShareSheet::Desktop desktop;
    desktop.showInFolder = [&opened](QString path) -> QCoro::Task<bool> {
      opened << "folder " + QFileInfo(path).fileName();
      co_return true;
    };
    desktop.hasChooser = [] { return true; };
    desktop.openWith = [&opened](QString path) -> QCoro::Task<bool> {
      opened << "with " + QFileInfo(path).fileName();
      co_return false;
    };
    DesktopShareSheet sheet(desktop);
    const QList<SharedFile> files{{file, "audio/mp4"}};

    QCoro::Task<void> sharing = sheet.share(_caller, files);
    QTRY_VERIFY(popup<KelvoMenuSheet>());
    QCOMPARE(titlesOf(popup<KelvoMenuSheet>()), QStringList({"Show in folder", "Copy the file", "Open with…"}));
    snapAtTextSizes(_navigator.get(), "share-sheet");
    // "Copy the file" puts the file URL on the clipboard, along with a GNOME payload of "copy", a
    // newline and the encoded URL.
    popup<KelvoMenuSheet>()->tiles().at(1)->activate();
    awaitTask(std::move(sharing));
    const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
    QVERIFY(copied);
    QCOMPARE(copied->urls(), QList<QUrl>{QUrl::fromLocalFile(file)});
    QCOMPARE(copied->data("x-special/gnome-copied-files"), "copy\n" + QUrl::fromLocalFile(file).toEncoded());
    QCOMPARE(NotificationBar::currentText(), std::optional<QString>(DesktopShareSheet::kCopied));
    QTRY_VERIFY(!popup<KelvoMenuSheet>());

    // The same sheet object is reused. Only openWith runs, so `opened` holds one entry, and its
    // false result produces the failure notification.
    sharing = sheet.share(_caller, files);
    QTRY_VERIFY(popup<KelvoMenuSheet>());
    popup<KelvoMenuSheet>()->tiles().at(2)->activate();
    awaitTask(std::move(sharing));
    QCOMPARE(opened, QStringList{"with Talk \"one\" ü.m4a"});
    QCOMPARE(NotificationBar::currentText(), std::optional<QString>("Could not open it with another program."));
  }
};

// QTEST_MAIN builds a full application object, which the widgets and the clipboard need.
QTEST_MAIN(SavingViewsTest)
#include "saving_views_test.moc"
