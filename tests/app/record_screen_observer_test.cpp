#include "app/record_screen_observer.h"
#include "sound_recorder/active_recording.h"
#include "sound_recorder/background_record_page.h"
#include "ui/navigator/navigator.h"

#include <QtTest>

namespace {
PageRoute* page(const QString& name) {
  return new PageRoute([] { return new QWidget; }, {name, {}});
}
}  // namespace

// The count of open recording screens follows the navigator's routes named "sound-record".
class RecordScreenObserverTest : public QObject {
  Q_OBJECT
private slots:
  void countsRecordingScreens() {
    ActiveRecording recording(ActiveRecording::Parts{});
    RecordScreenObserver observer(&recording);
    Navigator navigator;
    navigator.addObserver(&observer);
    navigator.push(page("/"));

    navigator.push(page(kRecordRouteName));
    navigator.push(page(kRecordRouteName));
    navigator.pop();
    QVERIFY(recording.pageOpen().value());
    navigator.pop();
    QVERIFY(!recording.pageOpen().value());
    navigator.push(page("settings"));
    navigator.pop();  // another screen changes nothing
    QCOMPARE(recording.openPages(), 0);

    // Replacing counts the old one as closed and the new one as opened.
    Route* settings = page("settings");
    navigator.push(settings);
    Route* record = page(kRecordRouteName);
    navigator.replace(settings, record);
    QCOMPARE(recording.openPages(), 1);
    navigator.replace(record, page("settings"));
    QCOMPARE(recording.openPages(), 0);

    // A route without a name, removed, touches nothing.
    Route* unnamed = page(QString());
    navigator.push(unnamed);
    navigator.removeRoute(unnamed);
    QCOMPARE(recording.openPages(), 0);
    QVERIFY(!recording.pageOpen().value());
  }
};

QTEST_MAIN(RecordScreenObserverTest)
#include "record_screen_observer_test.moc"
