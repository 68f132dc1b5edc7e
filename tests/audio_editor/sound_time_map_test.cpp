/*
 * Checks that a SoundTimeMap, built step by step from the lengths before and after each step,
 * carries a recording's timed words to their new times and lists the stretches to be written down
 * again. Each row starts from whole(kRecordingMs), chains then() for every step, may apply
 * faster() for the saved speed, and passes the map to carryWords. Each row also sends the map
 * through toJson and fromJson and expects it back unchanged. Damaged JSON must give no map.
 */
#include "audio_editor/carried_words.h"
#include "audio_editor/sound_steps.h"
#include "audio_editor/sound_time_map.h"

#include <QtTest>

namespace {
// One step as the editor ran it: its pieces and the length of what it made.
struct Ran {
  SoundStep step;
  // The output length in ms; it is passed to then() together with the map's length before the
  // step.
  qint64 outputMs;
};

// A 10 s recording's words, each a letter, at times easy to follow by hand.
QList<TimedWords> recordingWords() {
  const auto words = [](qint64 startMs, qint64 endMs, const char* text) {
    // TimedWords takes std::chrono durations, so each ms count is wrapped.
    return TimedWords(std::chrono::milliseconds(startMs), std::chrono::milliseconds(endMs), text);
  };
  return {words(200, 900, "a"),   words(1200, 2000, "b"), words(2200, 2800, "d"),
          words(3000, 4000, "c"), words(5500, 6500, "f"), words(7000, 8000, "e")};
}
// The length of the recording and of the map that every row starts from.
constexpr qint64 kRecordingMs = 10000;

// Turns each word into one "text start-end" line, so a failing row prints which word moved.
QStringList shown(const QList<TimedWords>& words) {
  QStringList lines;
  for (const TimedWords& each : words)
    lines << QString("%1 %2-%3").arg(each.text()).arg(double(each.start().count()) / 1000).arg(double(each.end().count()) / 1000);
  return lines;
}
// Turns each stretch to be written down into one "start-end" line in ms.
QStringList shown(const QList<SoundRange>& stretches) {
  QStringList lines;
  for (const SoundRange& each : stretches) lines << QString("%1-%2").arg(each.start).arg(each.end);
  return lines;
}
}  // namespace

// Lets QTest hold a whole list of steps in one data column.
Q_DECLARE_METATYPE(QList<Ran>)

// Where a recording's words land after the editor's steps: each row runs steps over the 10 s
// recording whose words are a 0.2–0.9 s, b 1.2–2, d 2.2–2.8, c 3–4, f 5.5–6.5 and e 7–8, and
// compares the carried words and the stretches left to write down with times worked out by hand.
class SoundTimeMapTest : public QObject {
  Q_OBJECT
 private slots:
  void wordsFollowTheSteps_data() {
    QTest::addColumn<QList<Ran>>("steps");
    QTest::addColumn<double>("faster");  // the output speed at Done
    QTest::addColumn<QStringList>("carried");
    QTest::addColumn<QStringList>("toWriteDown");
    using namespace SoundSteps;
    // b (1.2–2 s) lies inside the cut and goes; c, f and e move 1.5 s earlier; d loses its start,
    // so its kept 2500–2800 lands at 1000–1300 and is listed to be written down.
    QTest::addRow("cut 1–2.5 s: later words 1.5 s earlier, d's kept end written again")
        << QList<Ran>{{remove(1000, 2500), 8500}} << 1.0
        << QStringList{"a 200-900", "c 1500-2500", "f 4000-5000", "e 5500-6500"} << QStringList{"1000-1300"};
    // d and c lose only 50 ms each and are carried with clipped times: d now ends at 2750, and c
    // runs from 3050 − 300 = 2750 to 3700.
    QTest::addRow("cut 2.75–3.05 s clips d's end and c's start by 50 ms: both go along")
        << QList<Ran>{{remove(2750, 3050), 9700}} << 1.0
        << QStringList{"a 200-900", "b 1200-2000", "d 2200-2750", "c 2750-3700", "f 5200-6200", "e 6700-7700"}
        << QStringList{};
    // The clip's length is not in the step; it follows from the output length: 12000 − 10000 gives
    // 2 s, so 3000–5000 is new.
    QTest::addRow("paste of 2 s at 3 s: later words 2 s later, the paste written down")
        << QList<Ran>{{paste(3000, 3000), 12000}} << 1.0
        << QStringList{"a 200-900", "b 1200-2000", "d 2200-2800", "c 5000-6000", "f 7500-8500", "e 9000-10000"}
        << QStringList{"3000-5000"};
    // The clip is 9000 − (10000 − 1500) = 500 ms; d's kept 2500–2800 lands at 1500–1800 and joins
    // the clip's 1000–1500 in one stretch.
    QTest::addRow("paste of 0.5 s over 1–2.5 s")
        << QList<Ran>{{paste(1000, 2500), 9000}} << 1.0
        << QStringList{"a 200-900", "c 2000-3000", "f 4500-5500", "e 6000-7000"} << QStringList{"1000-1800"};
    // 4 s at 1.25 become 3.2 s, so the output is 800 ms shorter; d at 2200 maps to 2000 + 200 ×
    // 0.8 = 2160, and f's 5500–6500 maps to 4800–5700.
    QTest::addRow("speed 1.25 over 2–6 s: its words 0.8 as long, f across its end written again")
        << QList<Ran>{{effect(2000, 6000, "atempo=1.2500"), 9200}} << 1.0
        << QStringList{"a 200-900", "b 1200-2000", "d 2160-2640", "c 2800-3600", "e 6200-7200"}
        << QStringList{"4800-5700"};
    // f runs past 6 s, so the stretch to write down widens to its end, 6500.
    QTest::addRow("reverse over 2–6 s: its words dropped and written again")
        << QList<Ran>{{effect(2000, 6000, "areverse"), 10000}} << 1.0
        << QStringList{"a 200-900", "b 1200-2000", "e 7000-8000"} << QStringList{"2000-6500"};
    // Silence has no words, so nothing is new; the later words move 1.5 s.
    QTest::addRow("1.5 s of silence put in at 3 s: nothing to write down")
        << QList<Ran>{{insertSilence(3000, 1500), 11500}} << 1.0
        << QStringList{"a 200-900", "b 1200-2000", "d 2200-2800", "c 4500-5500", "f 7000-8000", "e 8500-9500"}
        << QStringList{};
    // f's 5500–6500 is cut at 6000, so its kept half, 3500–4000 in the new sound, is written down.
    QTest::addRow("keep only 2–6 s")
        << QList<Ran>{{keep(2000, 6000), 4000}} << 1.0 << QStringList{"d 200-800", "c 1000-2000"}
        << QStringList{"3500-4000"};
    // c ends exactly at the cut, 4000, and is carried whole.
    QTest::addRow("split at 4 s keeps a word that ends there")
        << QList<Ran>{{keep(0, 4000), 4000}} << 1.0
        << QStringList{"a 200-900", "b 1200-2000", "d 2200-2800", "c 3000-4000"} << QStringList{};
    // The first step's 1000–1300 to be written down is halved by the second step to 500–650, and
    // a's 200–900 becomes 100–450.
    QTest::addRow("cut, then all of it twice as fast")
        << QList<Ran>{{remove(1000, 2500), 8500}, {effect(0, 8500, "atempo=2.0000"), 4250}} << 1.0
        << QStringList{"a 100-450", "c 750-1250", "f 2000-2500", "e 2750-3250"} << QStringList{"500-650"};
    // The second step applies to the 11000 ms sound the first step made, so 3500–4500 is exactly
    // the silence that was put in.
    QTest::addRow("silence put in inside c and taken out again: c whole again")
        << QList<Ran>{{insertSilence(3500, 1000), 11000}, {remove(3500, 4500), 10000}} << 1.0
        << QStringList{"a 200-900", "b 1200-2000", "d 2200-2800", "c 3000-4000", "f 5500-6500", "e 7000-8000"}
        << QStringList{};
    // With no steps, a speed of 2 at Done halves every time: e's 7000–8000 becomes 3500–4000.
    QTest::addRow("saved twice as fast")
        << QList<Ran>{} << 2.0
        << QStringList{"a 100-450", "b 600-1000", "d 1100-1400", "c 1500-2000", "f 2750-3250", "e 3500-4000"}
        << QStringList{};
    // The mono filter covers the whole sound, so no word is carried and all of 0–10000 is to be
    // written down.
    QTest::addRow("made mono: every word changed") << QList<Ran>{{makeMono(), 10000}} << 1.0 << QStringList{}
                                                   << QStringList{"0-10000"};
  }
  void wordsFollowTheSteps() {
    QFETCH(QList<Ran>, steps);
    QFETCH(double, faster);
    SoundTimeMap map = SoundTimeMap::whole(kRecordingMs);
    // map.lengthMs() is the length before this step and ran.outputMs the length after it; each
    // step is applied to the map the previous step made.
    for (const Ran& ran : steps) map = map.then(ran.step, map.lengthMs(), ran.outputMs);
    if (faster != 1.0) map = map.faster(faster);
    const CarriedWords carried = carryWords(map, recordingWords());
    QTEST(shown(carried.words), "carried");
    QTEST(shown(carried.toWriteDown), "toWriteDown");
    // What a draft keeps of the map brings back the same map.
    QCOMPARE(SoundTimeMap::fromJson(map.toJson()), std::optional(map));
  }

  void wordsWithoutTimesAreWrittenAgain() {
    // b was changed by hand: it lies somewhere between a and d, so 0.9–2.2 s is heard again.
    QList<TimedWords> words = recordingWords();
    words[1] = TimedWords::untimed("bee");
    // whole() maps every time to itself, so only the untimed word changes anything.
    const CarriedWords carried = carryWords(SoundTimeMap::whole(kRecordingMs), words);
    QCOMPARE(shown(carried.words), (QStringList{"a 200-900", "d 2200-2800", "c 3000-4000", "f 5500-6500", "e 7000-8000"}));
    QCOMPARE(shown(carried.toWriteDown), QStringList{"900-2200"});
  }

  void aDamagedMapIsNotTaken_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::addRow("not an object") << QByteArray("[1]");
    QTest::addRow("no length") << QByteArray(R"({"stretches":[]})");
    // A stretch with a scale of 0 makes the whole map refused.
    QTest::addRow("a scale of 0") << QByteArray(R"({"length":10,"stretches":[{"at":0,"length":10,"scale":0}]})");
    // A "from" given as text instead of a number is refused.
    QTest::addRow("a start as text")
        << QByteArray(R"({"length":10,"stretches":[{"at":0,"length":10,"scale":1,"from":"0"}]})");
  }
  void aDamagedMapIsNotTaken() {
    QFETCH(QByteArray, json);
    // Each text is put under a "times" key so that the array row also parses as an object, and
    // fromJson gets only that value.
    const QJsonDocument document = QJsonDocument::fromJson("{\"times\":" + json + "}");
    QVERIFY(!SoundTimeMap::fromJson(document.object().value("times")));
  }
};

QTEST_GUILESS_MAIN(SoundTimeMapTest)
#include "sound_time_map_test.moc"
