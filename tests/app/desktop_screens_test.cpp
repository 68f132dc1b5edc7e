#include "app/kelvo_suite_sound_recorder_app.h"
#include "app/recording_card.h"
#include "app/recordings_library.h"
#include "app/recordings_page.h"
#include "app/settings_screen.h"
#include "sound_recorder/active_recording.h"
#include "sound_recorder/record_view.h"
#include "sound_recorder/recording_bar.h"
#include "support/media_fixtures.h"
#include "support/screenshots.h"
#include "transcriber/transcriber_card.h"
#include "ui/app_bar/kelvo_app_bar.h"
#include "ui/dialogs/kelvo_dialog_frame.h"
#include "ui/dialogs/kelvo_menu_sheet.h"
#include "ui/kit/kelvo_clamped_text.h"
#include "ui/kit/kelvo_elided_label.h"
#include "ui/kit/kelvo_fold_card.h"
#include "ui/kit/kelvo_folds.h"
#include "ui/kit/kelvo_icon_circle.h"
#include "ui/kit/kelvo_icon_menu_item.h"
#include "ui/kit/lazy_column.h"
#include "ui/kit/motion.h"
#include "ui/menu/kelvo_menu_panel.h"
#include "ui/navigator/navigator.h"
#include "ui/theme/kelvo_tokens.h"
#include "ui/theme/style/kelvo_style.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStandardPaths>
#include <QtTest>

#include <memory>

using kelvo_tokens::kReadableWidth;

namespace {
Navigator* navigator() { return KelvoSuiteSoundRecorderApp::navigator(); }

QAbstractButton* withTip(QWidget* inside, const QString& tip) {
  for (QAbstractButton* button : inside->findChildren<QAbstractButton*>()) {
    if (button->toolTip() == tip && button->isVisible()) return button;
  }
  return nullptr;
}

bool belongsToTheEdges(const QWidget* widget) {
  // The app bar spans the window as title bars do; scroll bars keep to the window's edge, and
  // shadows spill past their surfaces by design.
  for (const QWidget* at = widget; at; at = at->parentWidget()) {
    if (qobject_cast<const KelvoAppBar*>(at) || qobject_cast<const QScrollBar*>(at) ||
        at->inherits("KelvoShadowCaster")) {
      return true;
    }
  }
  return false;
}

// What a user sees of a screen: the widgets at the ends of its tree that are on show, in
// the window's coordinates, but for those that belong to the window's edges.
QList<QRect> leavesOf(QWidget* screen) {
  QList<QRect> leaves;
  QWidget* window = screen->window();
  const QList<QWidget*> all = screen->findChildren<QWidget*>();
  for (QWidget* widget : all) {
    if (!widget->isVisibleTo(window) || widget->size().isEmpty() || belongsToTheEdges(widget)) continue;
    bool leaf = true;
    for (QObject* child : widget->children()) {
      auto* inner = qobject_cast<QWidget*>(child);
      if (inner && inner->isVisibleTo(window) && !inner->isWindow()) leaf = false;
    }
    // What lies outside the window (rows scrolled away, a clipped end) is not on show.
    const QRect rect = QRect(widget->mapTo(window, QPoint(0, 0)), widget->size()).intersected(window->rect());
    if (leaf && !rect.isEmpty()) leaves << rect;
  }
  return leaves;
}

QRect unite(const QList<QRect>& rects) {
  QRect all;
  for (const QRect& rect : rects) all = all.united(rect);
  return all;
}

// Every text a widget shows or says: its words, tooltip and accessible name.
QStringList wordsOf(QWidget* widget) {
  QStringList words{widget->toolTip(), widget->accessibleName(), widget->accessibleDescription()};
  if (auto* label = qobject_cast<QLabel*>(widget)) words << label->text();
  if (auto* button = qobject_cast<QAbstractButton*>(widget)) words << button->text();
  if (auto* label = qobject_cast<KelvoElidedLabel*>(widget)) words << label->text();
  if (auto* text = qobject_cast<KelvoClampedText*>(widget)) words << text->text();
  if (auto* row = qobject_cast<KelvoIconMenuItem*>(widget)) words << row->label();
  if (auto* card = qobject_cast<KelvoFoldCard*>(widget)) words << card->summary();
  words.removeAll(QString());
  return words;
}

// Words that belong on a phone: "phone", "tap" and their forms.
const QRegularExpression kPhoneWords(QStringLiteral("\\b(phones?|tap|taps|tapped|tapping)\\b"),
                                     QRegularExpression::CaseInsensitiveOption);

struct Shown {
  QWidget* root = nullptr;  // the screen, dialog or sheet
  bool fillsTheColumn = false;  // a full screen; dialogs and sheets keep their own widths
};
}  // namespace

// The program on a desktop's windows: on wide windows the content keeps a readable width in
// the middle while narrow ones keep every pixel, and no word on a screen speaks of a phone or
// of tapping. Drives the real root with real recordings.
class DesktopScreensTest : public QObject {
  Q_OBJECT
private:
  std::unique_ptr<KelvoSuiteSoundRecorderApp> _app;
  std::unique_ptr<QWidget> _alone;  // a screen shown in a window of its own

  RecordingCard* firstCard() const {
    for (QWidget* row : _app->findChild<RecordingsPage*>()->column()->builtRows()) {
      if (row->isVisible()) return static_cast<RecordingCard*>(row);
    }
    return nullptr;
  }

  // Opens a screen as a user would and gives what it shows.
  Shown open(const QString& screen, QSize size) {
    if (screen == "recording screen" || screen == "recording bar") {
      // Both show the one recording; they need no microphone to be laid out.
      if (screen == "recording screen") {
        auto* view = new RecordView({});
        view->setState({std::nullopt, true, false});
        _alone.reset(view);
      } else {
        _alone = std::make_unique<RecordingBar>([] {}, ActiveRecording::instance());
      }
      _alone->resize(size.width(), screen == "recording bar" ? _alone->sizeHint().height() : size.height());
      _alone->show();
      return {_alone.get(), false};
    }
    _app = std::make_unique<KelvoSuiteSoundRecorderApp>();
    _app->resize(size);
    _app->show();
    if (!QTest::qWaitForWindowExposed(_app.get())) return {};
    RecordingsPage* home = _app->findChild<RecordingsPage*>();
    if (!QTest::qWaitFor([&] { return firstCard() != nullptr; }, 15000)) return {};
    if (screen == "home") return {home, true};
    if (screen == "settings") {
      // Every card open, so the longest words and rows show.
      for (const char* card : {"transcriber", "save_quality", "text_size", "theme"}) {
        KelvoFolds::instance().set(QStringLiteral("soundrecorder.settings.") + QString::fromLatin1(card), true);
      }
      withTip(home, "Settings")->click();
      SettingsScreen* settings = nullptr;
      if (!QTest::qWaitFor([&] { return (settings = _app->findChild<SettingsScreen*>()) && settings->isVisible(); })) {
        return {};
      }
      screenshots::settle();
      return {settings, true};
    }
    // The card's menu, then "Share" on a recording never saved: the question, then the sheet.
    RecordingCard* card = firstCard();
    card->moreButton()->activate();
    KelvoMenuPanel* menu = nullptr;
    if (!QTest::qWaitFor([&] { return (menu = navigator()->findChild<KelvoMenuPanel*>()) != nullptr; })) return {};
    if (screen == "menu") return {menu, false};
    for (KelvoIconMenuItem* row : menu->findChildren<KelvoIconMenuItem*>()) {
      if (row->label() == "Share") row->activate();
    }
    KelvoDialogFrame* question = nullptr;
    if (!QTest::qWaitFor([&] { return (question = navigator()->findChild<KelvoDialogFrame*>()) != nullptr; })) return {};
    if (screen == "dialog") return {question->parentWidget(), false};
    for (QAbstractButton* button : question->parentWidget()->findChildren<QAbstractButton*>()) {
      if (button->text() == "Just share") button->click();
    }
    KelvoMenuSheet* sheet = nullptr;
    if (!QTest::qWaitFor([&] { return (sheet = navigator()->findChild<KelvoMenuSheet*>()) && sheet->isVisible(); })) {
      return {};
    }
    return {sheet, false};
  }

  static void screens() {
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QSize>("size");
    for (const char* screen : {"home", "settings", "menu", "dialog", "sheet", "recording screen", "recording bar"}) {
      for (const QSize size : {QSize(1280, 720), QSize(1920, 1080), QSize(360, 640)}) {
        QTest::addRow("%s at %dx%d", screen, size.width(), size.height()) << QString(screen) << size;
      }
    }
  }

private slots:
  void initTestCase() {
    Motion::setEnabled(false);
    KelvoStyle::install(*qApp);
    const QString recordings = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + "/recordings";
    for (const char* name : {"Lecture on tides", "Interview"}) {
      QVERIFY(MediaFixtures::tone(recordings + "/" + QString::fromUtf8(name) + ".m4a", 2));
    }
  }

  void cleanup() {
    if (_app) {
      while (navigator()->canPop()) navigator()->pop();
    }
    _app.reset();
    _alone.reset();
  }

  void theContentKeepsAReadableWidth_data() { screens(); }
  void theContentKeepsAReadableWidth() {
    QFETCH(QString, screen);
    QFETCH(QSize, size);
    const Shown shown = open(screen, size);
    QVERIFY(shown.root);
    QWidget* window = shown.root->window();
    snap(window, QStringLiteral("%1-%2x%3").arg(screen).arg(size.width()).arg(size.height()));
    const QList<QRect> leaves = leavesOf(shown.root);
    QVERIFY(!leaves.isEmpty());
    const QRect content = unite(leaves);
    const QString where = QStringLiteral("content %1..%2 of %3").arg(content.left()).arg(content.right()).arg(size.width());
    QVERIFY2(content.width() <= std::min(kReadableWidth, size.width()), qPrintable(where));
    // Everything lies in the readable column in the middle of the window; the list's column
    // is centred in the view beside the scroll bar, so a few pixels off the window's middle.
    const int middle = size.width() / 2;
    QVERIFY2(content.left() >= middle - kReadableWidth / 2 - 16 && content.right() <= middle + kReadableWidth / 2 + 16,
             qPrintable(where));
    if (!shown.fillsTheColumn) return;
    if (size.width() > kReadableWidth + 64) {
      // A full screen uses the column, but for the padding inside its cards.
      QVERIFY2(content.width() >= kReadableWidth - 64, qPrintable(where));
    } else {
      // A narrow window keeps its content as wide as ever: the whole width but the margins,
      // the cards' padding and the scroll bar.
      QVERIFY2(content.left() <= 32 && content.right() >= size.width() - 42, qPrintable(where));
    }
  }

  void noWordOnAScreenSpeaksOfAPhoneOrATap_data() {
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QSize>("size");
    for (const char* screen : {"home", "settings", "menu", "dialog", "sheet", "recording screen", "recording bar"}) {
      QTest::addRow("%s", screen) << QString(screen) << QSize(900, 700);
    }
  }
  void noWordOnAScreenSpeaksOfAPhoneOrATap() {
    QFETCH(QString, screen);
    QFETCH(QSize, size);
    const Shown shown = open(screen, size);
    QVERIFY(shown.root);
    // Hidden words count too: a folded card or a state not shown now shows them later.
    int read = 0;
    for (QWidget* widget : shown.root->findChildren<QWidget*>()) {
      // The transcriber card's words are being rewritten with its model's download.
      bool transcriber = false;
      for (QWidget* at = widget; at && !transcriber; at = at->parentWidget()) transcriber = qobject_cast<TranscriberCard*>(at);
      if (transcriber) continue;
      for (const QString& words : wordsOf(widget)) {
        ++read;
        QVERIFY2(!kPhoneWords.match(words).hasMatch(), qPrintable(words));
      }
    }
    QVERIFY(read > 0);
  }
};

QTEST_MAIN(DesktopScreensTest)
#include "desktop_screens_test.moc"
