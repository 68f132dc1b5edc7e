/*
 * QtTest checks of the text-size setting: loading and saving the chosen size through Preferences,
 * combining its factor with the desktop's own text scale, and keeping open content at the current
 * size through TextSizeScope. The chosen size and the system scale are read through
 * TextSize::current() and TextSize::systemScale() and carry over between tests. init() therefore
 * resets both and deletes the preferences file before each test.
 */
#include "platform/preferences.h"
#include "support/await_task.h"
#include "ui/navigator/navigator.h"
#include "ui/theme/text_size.h"
#include "ui/theme/text_size_scope.h"
#include "ui/theme/themed.h"

#include <QFile>
#include <QFontDatabase>
#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

class TextSizeTest : public QObject {
  Q_OBJECT
  QTemporaryDir _folder;

  // Every test that uses the fixture's folder shares this one path, so init removing the file
  // keeps one test's stored choice from reaching the next.
  QString file() const { return _folder.filePath("preferences.json"); }

private slots:
  void init() {
    QFile::remove(file());
    TextSize::current().set(TextSize::standard);
    TextSize::systemScale().set(1.0);
  }

  void loadTakesTheStoredName_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("expected");
    QTest::addRow("larger") << "larger" << int(TextSize::larger);
    QTest::addRow("largest") << "largest" << int(TextSize::largest);
    QTest::addRow("a name of no size") << "huge" << int(TextSize::standard);
    QTest::addRow("nothing stored") << QString() << int(TextSize::standard);
  }
  void loadTakesTheStoredName() {
    QFETCH(QString, stored);
    QFETCH(int, expected);
    // Starting from large makes a fallback to standard visible: neither an unknown name nor an
    // empty store may leave the previous size in place.
    TextSize::current().set(TextSize::large);
    Preferences preferences(file());
    if (!stored.isNull()) preferences.setString(TextSize::kPreferenceKey, stored);
    // A second Preferences on the same path means the load sees only what reached the file.
    Preferences fresh(file());
    awaitTask(TextSize::load(fresh));
    QCOMPARE(int(TextSize::current().value()), expected);
  }

  void aChoiceTakesEffectAtOnceAndSurvivesARestart() {
    Preferences preferences(file());
    TextSize::set(TextSize::largest, preferences);
    QCOMPARE(TextSize::current().value(), TextSize::largest);
    TextSize::current().set(TextSize::standard);
    Preferences afterRestart(file());
    awaitTask(TextSize::load(afterRestart));
    QCOMPARE(TextSize::current().value(), TextSize::largest);
  }

  // A folder at the file's path stops the store from being written, yet the size must still change
  // in memory.
  void aStoreThatCannotBeWrittenStillChangesTheSize() {
    QTemporaryDir folder;
    const QString blocked = folder.filePath("preferences.json");
    QVERIFY(QDir().mkpath(blocked));  // a folder where the file should be
    Preferences preferences(blocked);
    TextSize::set(TextSize::larger, preferences);
    QCOMPARE(TextSize::current().value(), TextSize::larger);
  }

  // The factors multiply: 1.25 × 1.45 for larger gives 1.8125, so a 16 px bodyLarge font becomes
  // qRound(29.0) = 29.
  void theScaleIsTheSystemsTimesTheFactor() {
    TextSize::systemScale().set(1.25);
    TextSize::current().set(TextSize::larger);
    QCOMPARE(TextSize::scale(), 1.8125);
    QCOMPARE(Typography::font(TextRole::bodyLarge).pixelSize(), qRound(16 * 1.8125));
  }

  // The rows fit points divided by 9 and pixels divided by 12, so 11.25 pt and 15 px both give
  // 1.25; the 1 pt row expects a floor of 0.5 rather than 1/9.
  void theDesktopsTextScaleComesFromItsDefaultFont_data() {
    QTest::addColumn<double>("points");  // negative: the font is given in pixels
    QTest::addColumn<int>("pixels");
    QTest::addColumn<double>("scale");
    QTest::addRow("9 pt, the standard size") << 9.0 << 0 << 1.0;
    QTest::addRow("11.25 pt") << 11.25 << 0 << 1.25;
    QTest::addRow("18 pt") << 18.0 << 0 << 2.0;
    QTest::addRow("15 px") << -1.0 << 15 << 1.25;
    QTest::addRow("an absurdly small font") << 1.0 << 0 << 0.5;
  }
  void theDesktopsTextScaleComesFromItsDefaultFont() {
    QFETCH(double, points);
    QFETCH(int, pixels);
    QFETCH(double, scale);
    QFont font(QStringLiteral("Sans Serif"));
    if (points > 0) {
      font.setPointSizeF(points);
    } else {
      font.setPixelSize(pixels);
    }
    TextSize::readSystemScale(font);
    QCOMPARE(TextSize::systemScale().value(), scale);
  }

  void theProgramsContentFollowsTheDesktopsTextScale() {
    const double desktop = TextSize::systemScaleOf(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
    // Setting the scale off by one makes each re-read visible: creating the scope and later
    // delivering a ThemeChange to its window must both restore the desktop's value.
    TextSize::systemScale().set(desktop + 1);
    TextSizeScope scope(new QLabel("content"));
    QCOMPARE(TextSize::systemScale().value(), desktop);
    // A change of the desktop's settings reaches every window; the scale is read again.
    TextSize::systemScale().set(desktop + 1);
    scope.show();
    QEvent change(QEvent::ThemeChange);
    QCoreApplication::sendEvent(scope.windowHandle(), &change);
    QCOMPARE(TextSize::systemScale().value(), desktop);
  }

  // init left the system scale at 1.0, so largest applies 1.7 alone, turning 22 into 37 and 14
  // into 24. The label given no text role follows as well, from a base of 14.
  void everyOpenScreenAndDialogRedrawsAtTheNewSize() {
    Navigator* navigator = new Navigator();
    TextSizeScope scope(navigator);
    scope.resize(800, 600);
    scope.show();
    QLabel* onScreen = nullptr;
    QLabel* inDialog = nullptr;
    QLabel* plain = nullptr;
    navigator->push(new PageRoute([&] {
      auto* page = new QWidget();
      onScreen = new QLabel("title", page);
      Themed::text(onScreen, TextRole::titleLarge);
      return page;
    }));
    navigator->push(new PopupRoute([&] {
      auto* dialog = new QWidget();
      inDialog = new QLabel("question", dialog);
      Themed::text(inDialog, TextRole::bodyMedium);
      plain = new QLabel("no role", dialog);
      return dialog;
    }, {}));
    QCOMPARE(onScreen->font().pixelSize(), 22);
    QCOMPARE(inDialog->font().pixelSize(), 14);
    QCOMPARE(plain->font().pixelSize(), 14);
    TextSize::current().set(TextSize::largest);
    QCOMPARE(onScreen->font().pixelSize(), qRound(22 * 1.7));
    QCOMPARE(inDialog->font().pixelSize(), qRound(14 * 1.7));
    QCOMPARE(plain->font().pixelSize(), qRound(14 * 1.7));
  }
};

QTEST_MAIN(TextSizeTest)
#include "text_size_test.moc"
