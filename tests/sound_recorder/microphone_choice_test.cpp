/*
 * Tests microphone selection against a private PulseAudio server. `ExtraMicrophone` plugs and
 * unplugs a null source through pactl, and the tests poll until `MicrophoneChoice` has seen the
 * change. The choice is saved in a preferences file in `_folder`: a second `Preferences` and
 * `MicrophoneChoice` on the same file show what was stored. The recorder test uses the shared
 * `MicrophoneChoice::instance()` and resets it to the system default at the end. The last tests
 * check the static helpers `isMonitor` and `rowsFor` with no server involvement.
 */
#include "platform/audio/audio_test_support.h"

#include "platform/audio/microphone_choice.h"
#include "platform/audio/microphone_recorder.h"
#include "platform/preferences.h"
#include "sound_recorder/microphone_card.h"
#include "ui/kit/kelvo_folds.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace audiotest;

namespace {
// A microphone that comes and goes: a source of its own on the private audio server.
class ExtraMicrophone {
public:
  // Loads a null source whose name is always kelvo_extra_mic, so at most one may be plugged at a
  // time. The description is quoted so a value with spaces stays one module argument. pactl prints
  // the new module's index; `plugged()` reports whether an index was read.
  explicit ExtraMicrophone(const QString& description) {
    const ChildResult loaded = awaitTask(ChildProcess::run(
        "pactl", {"load-module", "module-null-source", "source_name=kelvo_extra_mic",
                  "description='" + description + "'"}));
    _module = QString::fromUtf8(loaded.output).trimmed();
  }
  // Unplugging in the destructor removes the source even when a failed check ends the test
  // function early.
  ~ExtraMicrophone() { unplug(); }
  bool plugged() const { return !_module.isEmpty(); }
  // Clearing `_module` makes later calls, including the destructor's, do nothing, so an explicit
  // unplug is followed by no second unload.
  void unplug() {
    if (_module.isEmpty()) return;
    awaitTask(ChildProcess::run("pactl", {"unload-module", _module}));
    _module.clear();
  }

private:
  QString _module;
};

// Marks the chosen row with " *", so one comparison checks both the order of rows and which one is
// chosen. For example, a chosen "System default" followed by "KelvoMic" gives {"System default *",
// "KelvoMic"}.
QStringList labels(const QList<MicrophoneRow>& rows) {
  QStringList found;
  for (const MicrophoneRow& row : rows) found << row.label + (row.chosen ? QStringLiteral(" *") : QString());
  return found;
}

QStringList descriptions(const QList<Microphone>& microphones) {
  QStringList found;
  for (const Microphone& microphone : microphones) found << microphone.description;
  return found;
}
}  // namespace

// The microphone of the user's choice, with the private audio server's devices added and
// removed as a user plugs them in and out.
class MicrophoneChoiceTest : public QObject {
  Q_OBJECT
private:
  // Holds the preference files for the whole test case and is removed when the test object goes.
  QTemporaryDir _folder;

private slots:
  // Guards every test on the private audio server through `REQUIRE_PULSE_SERVER`.
  void initTestCase() { REQUIRE_PULSE_SERVER(); }

  void devicesComeAndGoAndTheChoiceStays() {
    Preferences preferences(_folder.filePath("preferences.json"));
    MicrophoneChoice choice(preferences);
    // The server's monitors of its two outputs are no microphones.
    QCOMPARE(descriptions(choice.offered()), QStringList{"KelvoMic"});
    // A fresh preferences file leaves "System default" chosen, and the first row's line names the
    // device it resolves to.
    QCOMPARE(labels(choice.rows()), QStringList({"System default *", "KelvoMic"}));
    QCOMPARE(choice.rows().first().line, QStringLiteral("Now: KelvoMic"));

    ExtraMicrophone extra("Desk USB mic");
    QVERIFY(extra.plugged());
    // The new source shows up only after the choice hears from the server, so the list is polled
    // for up to 5000 ms.
    QTRY_COMPARE_WITH_TIMEOUT(descriptions(choice.offered()), QStringList({"KelvoMic", "Desk USB mic"}), 5000);
    const Microphone desk = choice.offered().last();
    QCOMPARE(desk.id, QByteArray("kelvo_extra_mic"));
    choice.choose(desk);
    QCOMPARE(labels(choice.rows()), QStringList({"System default", "KelvoMic", "Desk USB mic *"}));
    QCOMPARE(choice.source().name, QStringLiteral("Desk USB mic"));
    QVERIFY(!choice.source().fellBack());

    extra.unplug();
    QTRY_COMPARE_WITH_TIMEOUT(descriptions(choice.offered()), QStringList{"KelvoMic"}, 5000);
    // `offered()` drops the unplugged device, but the chosen row stays, marked as not connected.
    // `source()` falls back to KelvoMic and names the missing device.
    QCOMPARE(labels(choice.rows()), QStringList({"System default", "KelvoMic", "Desk USB mic (not connected) *"}));
    const MicrophoneSource away = choice.source();
    QCOMPARE(away.name, QStringLiteral("KelvoMic"));
    QCOMPARE(away.missing, QStringLiteral("Desk USB mic"));
    QVERIFY(!choice.chosenConnected());

    // Stored by its identifier: the next start still knows it, and finds it again once it is back.
    Preferences again(_folder.filePath("preferences.json"));
    MicrophoneChoice later(again);
    QCOMPARE(later.chosenId(), QByteArray("kelvo_extra_mic"));
    QCOMPARE(later.chosenName(), QStringLiteral("Desk USB mic"));
    ExtraMicrophone back("Desk USB mic");
    QTRY_VERIFY_WITH_TIMEOUT(later.chosenConnected(), 5000);
    QCOMPARE(later.source().name, QStringLiteral("Desk USB mic"));
    later.choose({QByteArray(), MicrophoneChoice::kSystemDefault});
    QCOMPARE(labels(later.rows()), QStringList({"System default *", "KelvoMic", "Desk USB mic"}));
    QVERIFY(!again.stringValue(MicrophoneChoice::kIdKey));
  }

  // The recorder takes its sound from the chosen device, and from the default while it is away.
  void theRecorderRecordsFromTheChosenDevice() {
    // The recorder is built without a choice object, so the device it records from is set through
    // this shared instance.
    MicrophoneChoice& choice = MicrophoneChoice::instance();
    ExtraMicrophone extra("Podcast mic");
    QTRY_VERIFY_WITH_TIMEOUT(descriptions(choice.offered()).contains("Podcast mic"), 5000);
    choice.choose({"kelvo_extra_mic", "Podcast mic"});
    // Runs once with the device plugged (take-1.m4a) and once after unplugging (take-0.m4a). In
    // the second run, the recording falls back to KelvoMic and names Podcast mic as missing.
    for (const bool plugged : {true, false}) {
      if (!plugged) {
        extra.unplug();
        QTRY_VERIFY_WITH_TIMEOUT(!choice.chosenConnected(), 5000);
      }
      MicrophoneRecorder recorder;
      const QString file = _folder.filePath(QStringLiteral("take-%1.m4a").arg(plugged));
      awaitTask(recorder.start(file, RecordConfig::aacLc()));
      QCOMPARE(recorder.source().name, plugged ? QStringLiteral("Podcast mic") : QStringLiteral("KelvoMic"));
      QCOMPARE(recorder.source().missing, plugged ? QString() : QStringLiteral("Podcast mic"));
      QTest::qWait(300);
      // Waits 300 ms so the recorder runs a while, then expects `stop()` to yield the path it was
      // started with.
      QCOMPARE(awaitTask(recorder.stop()), std::optional<QString>(file));
    }
    // Puts the shared instance back on the system default so the chosen device does not outlive
    // this test.
    choice.choose({QByteArray(), MicrophoneChoice::kSystemDefault});
  }

  void theCardFollowsTheDevicesAndChooses() {
    Preferences preferences(_folder.filePath("card.json"));
    MicrophoneChoice choice(preferences);
    KelvoFolds folds(preferences);
    MicrophoneCard card(choice, folds);
    // Uses the same " *" format as `labels`, but reads the card's row objects rather than
    // `MicrophoneChoice::rows()`.
    auto rowLabels = [&card] {
      QStringList found;
      for (MicrophoneChoiceRow* row : card.rows()) found << row->row().label + (row->row().chosen ? " *" : "");
      return found;
    };
    QCOMPARE(rowLabels(), QStringList({"System default *", "KelvoMic"}));
    QCOMPARE(card.summary(), QStringLiteral("System default"));
    ExtraMicrophone extra("Headset");
    QTRY_COMPARE_WITH_TIMEOUT(rowLabels(), QStringList({"System default *", "KelvoMic", "Headset"}), 5000);
    card.rows().last()->activate();
    // Activation is checked with polling at the default timeout rather than straight away.
    QTRY_COMPARE(rowLabels(), QStringList({"System default", "KelvoMic", "Headset *"}));
    QCOMPARE(card.summary(), QStringLiteral("Headset"));
    extra.unplug();
    QTRY_COMPARE_WITH_TIMEOUT(rowLabels(), QStringList({"System default", "KelvoMic", "Headset (not connected) *"}),
                              5000);
    card.rows().first()->activate();
    // Once the default is chosen, the disconnected Headset row is dropped entirely rather than
    // kept as "not connected".
    QTRY_COMPARE(rowLabels(), QStringList({"System default *", "KelvoMic"}));
  }

  // A ".monitor" id suffix alone, or a "Monitor of" description alone, marks a monitor. The word
  // "monitor" elsewhere in a microphone's id or description does not.
  void monitorsAreNoMicrophones_data() {
    QTest::addColumn<QByteArray>("id");
    QTest::addColumn<QString>("description");
    QTest::addColumn<bool>("monitor");
    QTest::addRow("pulse monitor") << QByteArray("alsa_output.pci.analog-stereo.monitor")
                                   << "Monitor of Built-in Audio Analog Stereo" << true;
    QTest::addRow("monitor by name only") << QByteArray("kelvo_speaker.monitor") << "Speaker" << true;
    QTest::addRow("monitor by words only") << QByteArray("odd") << "Monitor of HDMI" << true;
    QTest::addRow("a microphone") << QByteArray("alsa_input.usb-Blue_Yeti.analog-stereo") << "Yeti Stereo Microphone"
                                  << false;
    QTest::addRow("a name with monitor in it") << QByteArray("studio_monitor_mic") << "Studio monitor mic" << false;
  }
  void monitorsAreNoMicrophones() {
    QFETCH(QByteArray, id);
    QFETCH(QString, description);
    QFETCH(bool, monitor);
    QCOMPARE(MicrophoneChoice::isMonitor(id, description), monitor);
  }

  void rowsWithoutAnyMicrophone() {
    // With no devices at all, the chosen but missing "Old mic" is still listed and chosen. The
    // default row's line says that nothing is connected.
    const QList<MicrophoneRow> rows = MicrophoneChoice::rowsFor({}, "gone", "Old mic", QString());
    QCOMPARE(labels(rows), QStringList({"System default", "Old mic (not connected) *"}));
    QCOMPARE(rows.first().line, QStringLiteral("No microphone is connected"));
  }
};

QTEST_MAIN(MicrophoneChoiceTest)
#include "microphone_choice_test.moc"
