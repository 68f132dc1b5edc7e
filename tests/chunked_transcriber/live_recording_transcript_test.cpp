/*
 * Tests LiveRecordingTranscript, whose text() and words() futures must each finish with one empty
 * result, and the device transcriber, which on this machine has no recogniser. Settings come from
 * a Preferences file in a temporary folder. begin answers false in every case shown, and a cancel
 * or late done after that leaves both futures as they were.
 */
#include "chunked_transcriber/chunked_transcriber.h"
#include "chunked_transcriber/live_recording_transcript.h"
#include "device_transcriber/device_transcriber.h"
#include "platform/preferences.h"
#include "support/await_task.h"
#include "transcriber/transcription_settings.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace std::chrono;

namespace {
template <typename T>
bool completedWithNone(const QFuture<std::optional<T>>& result) {
  // Finished with exactly one result, and that result holds no value.
  return result.isFinished() && result.resultCount() == 1 && !result.result().has_value();
}
}  // namespace

class LiveRecordingTranscriptTest : public QObject {
  Q_OBJECT
private slots:
  void beginAnswersFalseWithBothResultsDone_data() {
    QTest::addColumn<bool>("recordings");
    QTest::addColumn<bool>("preferDevice");
    QTest::addRow("live transcription wanted") << true << true;
    QTest::addRow("not wanted") << false << true;
    QTest::addRow("device not preferred") << true << false;
  }
  void beginAnswersFalseWithBothResultsDone() {
    QFETCH(bool, recordings);
    QFETCH(bool, preferDevice);
    QTemporaryDir dir;
    Preferences preferences(dir.path() + "/preferences.json");
    preferences.setBool(TranscriptionSettings::kRecordingsKey, recordings);
    preferences.setBool(TranscriptionSettings::kPreferDeviceKey, preferDevice);
    TranscriptionSettings settings(preferences);
    LiveRecordingTranscript live(&settings);
    // Before begin, neither future has finished.
    QVERIFY(!live.text().isFinished());
    QVERIFY(!awaitTask(live.begin()));
    // begin loads the settings itself.
    QVERIFY(settings.isLoaded());
    QVERIFY(completedWithNone(live.text()));
    QVERIFY(completedWithNone(live.words()));

    // A cancel and a late done after completion change neither future.
    live.cancel();
    live.done(QStringLiteral("late words"), QList<TimedWords>{TimedWords(seconds(0), seconds(1), "late")});
    QVERIFY(completedWithNone(live.text()));
    QVERIFY(completedWithNone(live.words()));
  }

  void cancelBeforeBeginEndsBoth() {
    QTemporaryDir dir;
    Preferences preferences(dir.path() + "/preferences.json");
    TranscriptionSettings settings(preferences);
    LiveRecordingTranscript live(&settings);
    // Cancelling before begin ends both futures at once, and begin afterwards still answers false.
    live.cancel();
    QVERIFY(completedWithNone(live.text()));
    QVERIFY(completedWithNone(live.words()));
    QVERIFY(!awaitTask(live.begin()));
  }

  void theDeviceHasNoRecogniser() {
    // available answers false, and a piece request gives no words, here for a path that doesn't
    // exist.
    QVERIFY(!awaitTask(DeviceTranscriber::available()));
    QVERIFY(!awaitTask(DeviceTranscriber::piece(QStringLiteral("/nowhere/piece.wav"), seconds(30))));
    // The settings of this test's own home prefer the device; it still has nothing.
    QVERIFY(!awaitTask(ChunkedTranscriber::deviceFirst(QStringLiteral("/nowhere/piece.wav"), seconds(30))));
    QVERIFY(TranscriptionSettings::instance().preferDevice());
  }
};

QTEST_GUILESS_MAIN(LiveRecordingTranscriptTest)
#include "live_recording_transcript_test.moc"
