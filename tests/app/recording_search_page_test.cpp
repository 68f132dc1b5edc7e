#include "app/recording_card.h"
#include "app/recording_search_field.h"
#include "app/recordings_page.h"
#include "app/transcript_section.h"
#include "chunked_transcriber/transcript_shelf.h"
#include "support/await_task.h"
#include "support/home_rig.h"
#include "support/media_fixtures.h"
#include "support/screenshots.h"
#include "ui/kit/motion.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// The names of the cards on show, top first.
QStringList shownNames(const RecordingsPage& page) {
  QMap<int, QString> byTop;
  for (QWidget* row : page.column()->builtRows()) {
    if (row->isVisible()) byTop.insert(row->y(), static_cast<RecordingCard*>(row)->name());
  }
  return page.column()->isVisible() ? byTop.values() : QStringList();
}

// The line a found card shows, with its marked words in brackets as the reader tells them.
QString foundLineOf(RecordingCard* card) {
  if (!card || !card->foundLine()->isVisibleTo(card)) return {};
  QString html = card->foundLine()->text();
  html.replace(QRegularExpression("<span[^>]*>"), "[").replace("</span>", "]");
  QTextDocument plain;
  plain.setHtml(html);
  return plain.toPlainText();
}

QString focusedRecording() {
  for (QWidget* inside = QApplication::focusWidget(); inside; inside = inside->parentWidget()) {
    if (auto* card = qobject_cast<RecordingCard*>(inside)) return card->path();
  }
  return {};
}

void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QWidget* focus = QApplication::focusWidget();
  QVERIFY(focus);
  QTest::keyClick(focus, Qt::Key(key), modifiers);
}

void type(const QString& text) {
  QWidget* focus = QApplication::focusWidget();
  QVERIFY(focus);
  QTest::keyClicks(focus, text);
}

// A recording made `age` seconds ago, with its transcript when one is given.
QString recording(const QString& folder, const QString& name, int age, const QString& transcript = {}) {
  const QString path = folder + "/" + name + ".m4a";
  if (!MediaFixtures::bytes(path, name.toUtf8())) return {};
  QFile file(path);
  if (!file.open(QIODevice::ReadWrite) ||
      !file.setFileTime(QDateTime::currentDateTime().addSecs(-age), QFileDevice::FileModificationTime)) {
    return {};
  }
  if (!transcript.isEmpty()) awaitTask(FileTranscriptShelf::instance.write(path, transcript));
  return path;
}
}  // namespace

class RecordingSearchPageTest : public QObject {
  Q_OBJECT
private slots:
  void initTestCase() { Motion::setEnabled(false); }

  // From the list, Ctrl+F; type word by word and see the list narrow, with each found
  // card's line; a word nothing holds; Escape clears, and Escape again goes back to the list.
  void typingNarrowsTheList() {
    QTemporaryDir temp;
    const QString folder = temp.path() + "/recordings";
    QVERIFY(!recording(folder, "Board meeting", 30, "The budget for next year was agreed at the café.").isEmpty());
    QVERIFY(!recording(folder, "Lecture 3", 20, "Photosynthesis turns light into sugar. The CAFE closes at noon.").isEmpty());
    const QString walk = recording(folder, "Walk", 10);
    HomeRig rig(folder);
    rig.open();
    RecordingsPage& page = *rig.page;
    QTRY_COMPARE(shownNames(page), (QStringList{"Walk", "Lecture 3", "Board meeting"}));
    rig.card(walk)->setFocus(Qt::MouseFocusReason);

    press(Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(QApplication::focusWidget(), page.searchField());
    type("cafe");
    QTRY_COMPARE(shownNames(page), (QStringList{"Lecture 3", "Board meeting"}));
    QCOMPARE(foundLineOf(rig.card(folder + "/Board meeting.m4a")),
             QStringLiteral("The budget for next year was agreed at the [café]."));
    snapAtTextSizes(rig.navigator.get(), "search-found");
    type(" budg");
    QTRY_COMPARE(shownNames(page), QStringList{"Board meeting"});
    QCOMPARE(foundLineOf(rig.card(folder + "/Board meeting.m4a")),
             QStringLiteral("The [budget] for next year was agreed at the [café]."));
    type("x");
    QTRY_COMPARE(page.message(), RecordingsPage::kNoMatch);
    QCOMPARE(shownNames(page), QStringList{});
    snapAtTextSizes(rig.navigator.get(), "search-no-match");

    press(Qt::Key_Escape);
    QCOMPARE(page.searchField()->text(), QString());
    QTRY_COMPARE(shownNames(page), (QStringList{"Walk", "Lecture 3", "Board meeting"}));
    QCOMPARE(foundLineOf(rig.card(folder + "/Board meeting.m4a")), QString());
    press(Qt::Key_Escape);
    QCOMPARE(focusedRecording(), walk);
  }

  // A recording renamed from its card is found by its new name, and one whose transcript
  // arrives while the search is shown joins the list.
  void renamesAndNewTranscriptsAreFound() {
    QTemporaryDir temp;
    const QString folder = temp.path() + "/recordings";
    const QString walk = recording(folder, "Walk", 10);
    QVERIFY(!recording(folder, "Board meeting", 30, "The budget was agreed.").isEmpty());
    HomeRig rig(folder);
    rig.open();
    RecordingsPage& page = *rig.page;
    QTRY_COMPARE(shownNames(page), (QStringList{"Walk", "Board meeting"}));

    page.searchField()->setFocus(Qt::MouseFocusReason);
    type("zebra");
    QTRY_COMPARE(page.message(), RecordingsPage::kNoMatch);
    press(Qt::Key_Escape);
    press(Qt::Key_Escape);
    QCOMPARE(focusedRecording(), walk);
    press(Qt::Key_F2);
    QTRY_VERIFY(rig.dialog() && rig.dialog()->isAncestorOf(QApplication::focusWidget()));
    press(Qt::Key_A, Qt::ControlModifier);
    type("Zebra crossing");
    press(Qt::Key_Return);
    const QString zebra = folder + "/Zebra crossing.m4a";
    QTRY_COMPARE(focusedRecording(), zebra);
    press(Qt::Key_F, Qt::ControlModifier);
    type("zeb cross");
    QTRY_COMPARE(shownNames(page), QStringList{"Zebra crossing"});
    QCOMPARE(foundLineOf(rig.card(zebra)), QString());  // found by its name: no transcript to show

    // Its transcript is asked for, and arrives while "tides" finds nothing yet.
    press(Qt::Key_Escape);
    QTRY_VERIFY(rig.card(zebra));
    rig.card(zebra)->transcript()->transcribeButton()->click();
    QTRY_COMPARE(rig.scripted.calls().size(), 1);
    press(Qt::Key_F, Qt::ControlModifier);
    type("tides");
    QTRY_COMPARE(page.message(), RecordingsPage::kNoMatch);
    rig.scripted.last().answer.complete(QStringLiteral("We waited for the tides to turn."));
    QTRY_COMPARE(shownNames(page), QStringList{"Zebra crossing"});
    QTRY_COMPARE(foundLineOf(rig.card(zebra)), QStringLiteral("We waited for the [tides] to turn."));
    QCOMPARE(page.searchField()->text(), QStringLiteral("tides"));
  }
};

QTEST_MAIN(RecordingSearchPageTest)
#include "recording_search_page_test.moc"
