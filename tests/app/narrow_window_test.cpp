/*
 * Opens the app in a window 480 pixels wide and 800 high and walks its screens: home, settings
 * with every fold open, the rename and delete questions, and the editor with and without a
 * selection. Before any test, two tones are written into the documents folder's recordings, motion
 * is turned off, the style is installed, and the editor's three tool folds are set open. Each test
 * builds a fresh app and waits for the library to list both recordings. check then saves a
 * screenshot and fails with every visible one-line label that needs more width than it is shown
 * in.
 */
#include "app/kelvo_suite_sound_recorder_app.h"
#include "app/recording_card.h"
#include "app/recordings_library.h"
#include "app/settings_screen.h"
#include "audio_editor/audio_edit_page.h"
#include "support/media_fixtures.h"
#include "support/screenshots.h"
#include "ui/dialogs/kelvo_dialog_frame.h"
#include "ui/kit/kelvo_fold_card.h"
#include "ui/kit/kelvo_folds.h"
#include "ui/kit/kelvo_icon_circle.h"
#include "ui/kit/motion.h"
#include "ui/navigator/navigator.h"
#include "ui/theme/style/kelvo_style.h"

#include <QLabel>
#include <QStandardPaths>
#include <QTextDocument>
#include <QToolButton>
#include <QtTest>

namespace {
// The width a label's text takes on one line, its margins included.
int widthNeeded(const QLabel* label) {
  // Rich text is measured by its plain text, since its tags take no room once shown.
  QString text = label->text();
  if (label->textFormat() == Qt::RichText || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text))) {
    QTextDocument document;
    document.setHtml(text);
    text = document.toPlainText();
  }
  int widest = 0;
  // Each line of a multi-line text is measured on its own, and the widest decides.
  for (const QString& line : text.split(QLatin1Char('\n'))) {
    widest = std::max(widest, label->fontMetrics().horizontalAdvance(line));
  }
  const QMargins margins = label->contentsMargins();
  // A negative indent is QLabel's default and adds nothing, hence the clamp at zero.
  return widest + margins.left() + margins.right() + 2 * label->margin() + std::max(0, label->indent());
}

// The width a widget has on the screen: its own, less what its parents clip at the sides
// (whether it is scrolled into view or not).
int roomAcross(const QWidget* widget) {
  int left = 0, right = widget->width();
  for (const QWidget* parent = widget->parentWidget(); parent; parent = parent->parentWidget()) {
    // The parent's left edge in the widget's coordinates. For example, a 300-wide widget at x =
    // -30 in a 200-wide parent gives at = 30, so left = 30 and right = min(300, 230) = 230,
    // leaving 200.
    const int at = widget->mapFrom(parent, QPoint(0, 0)).x();
    left = std::max(left, at);
    right = std::min(right, at + parent->width());
    // Stops at the window, so nothing outside it narrows the room.
    if (parent->isWindow()) break;
  }
  return right - left;
}

// The one-line labels shown under root whose text does not fit the room they have: they are
// cut off with no ellipsis.
QStringList cutLabels(QWidget* root) {
  QStringList cut;
  for (QLabel* label : root->findChildren<QLabel*>()) {
    // Hidden, wrapping and empty labels are skipped, since only a shown one-line text can be cut.
    if (!label->isVisible() || label->wordWrap() || label->text().isEmpty()) continue;
    const int room = roomAcross(label);
    // Each cut label is reported with the room it has and the width it needs.
    if (room < widthNeeded(label)) cut << QStringLiteral("%1 (%2 of %3)").arg(label->text()).arg(room).arg(widthNeeded(label));
  }
  return cut;
}

// Only visible buttons match, so a hidden button with the same tip is passed over.
QAbstractButton* withTip(QWidget* inside, const QString& tip) {
  for (QAbstractButton* button : inside->findChildren<QAbstractButton*>()) {
    if (button->toolTip() == tip && button->isVisible()) return button;
  }
  return nullptr;
}
}  // namespace

// The program's screens in a window 480 pixels wide: every one-line label either fits, is cut
// with an ellipsis, or wraps; none is clipped.
class NarrowWindowTest : public QObject {
  Q_OBJECT
 private:
  std::unique_ptr<KelvoSuiteSoundRecorderApp> _app;

  Navigator* navigator() const { return KelvoSuiteSoundRecorderApp::navigator(); }
  void check(const QString& screen) {
    // A short pause lets layouts settle before the screenshot and the measuring.
    QTest::qWait(50);
    snap(_app.get(), "narrow-" + screen);
    const QStringList cut = cutLabels(_app.get());
    QVERIFY2(cut.isEmpty(), qPrintable(screen + ": " + cut.join(" | ")));
  }

 private slots:
  void initTestCase() {
    Motion::setEnabled(false);
    KelvoStyle::install(*qApp);
    // init waits until the library lists exactly these two, one with a long name and one with a
    // short one.
    const QString recordings = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + "/recordings";
    QVERIFY(MediaFixtures::tone(recordings + "/Interview with the head of the local choir.m4a", 2));
    QVERIFY(MediaFixtures::tone(recordings + "/Birdsong.m4a", 2));
    for (const char* key : {"audio_edit.tools.edit", "audio_edit.tools.effects", "audio_edit.tools.output"}) {
      KelvoFolds::instance().set(QString::fromLatin1(key), true);
    }
  }

  void init() {
    _app = std::make_unique<KelvoSuiteSoundRecorderApp>();
    _app->resize(480, 800);
    _app->show();
    QVERIFY(QTest::qWaitForWindowExposed(_app.get()));
    QTRY_COMPARE(RecordingsLibrary::instance().files().size(), 2);
    // Confirms the window kept its 480 pixels rather than growing to fit its content.
    QCOMPARE(_app->width(), 480);
  }

  void cleanup() {
    while (navigator()->canPop()) navigator()->pop();
    _app.reset();
  }

  void home() { check("home"); }

  void settings() {
    withTip(_app.get(), "Settings")->click();
    QTRY_VERIFY(_app->findChild<SettingsScreen*>());
    // Opens every fold card, so all their labels are shown and measured.
    for (KelvoFoldCard* card : _app->findChildren<KelvoFoldCard*>()) KelvoFolds::instance().set(card->foldKey(), true);
    QTest::qWait(100);
    check("settings");
  }

  void questions() {
    RecordingCard* card = nullptr;
    QTRY_VERIFY(card = _app->findChild<RecordingCard*>());
    card->setFocus(Qt::TabFocusReason);
    // F2 on a focused card asks for a new name; Delete asks before removing the recording.
    QTest::keyClick(card, Qt::Key_F2);
    QTRY_VERIFY(_app->findChild<KelvoDialogFrame*>());
    check("rename");
    // Closing the rename question before asking the delete one keeps one dialog on screen at a
    // time.
    navigator()->pop();
    QTRY_VERIFY(!_app->findChild<KelvoDialogFrame*>());
    card->setFocus(Qt::TabFocusReason);
    QTest::keyClick(card, Qt::Key_Delete);
    QTRY_VERIFY(_app->findChild<KelvoDialogFrame*>());
    check("delete");
  }

  void editor() {
    RecordingCard* card = nullptr;
    // Waits until the card's edit button is shown, since activating a hidden one would not open
    // the editor.
    QTRY_VERIFY((card = _app->findChild<RecordingCard*>()) && card->editButton()->isVisible());
    card->editButton()->activate();
    AudioEditPage* page = nullptr;
    QTRY_VERIFY(page = _app->findChild<AudioEditPage*>());
    // The editor's labels are only complete once the sound has loaded.
    QTRY_VERIFY_WITH_TIMEOUT(page->model().sound() != nullptr, 20000);
    QCOMPARE(_app->width(), 480);
    check("editor");
    // A selection is set so that the labels it brings are measured as well.
    page->model().setSelection(SoundRange{100, 1900});
    check("editor-selection");
  }
};

QTEST_MAIN(NarrowWindowTest)
#include "narrow_window_test.moc"
