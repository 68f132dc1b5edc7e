/*
 * Checks, through Qt's table-driven tests, how editor steps break into pieces and how soundGraph
 * turns those pieces into an FFmpeg filter graph. Each `_data` slot fills rows, and its partner
 * slot fetches them by column name with QFETCH and compares them with QTEST or QCOMPARE. The step
 * rows check the piece lists that the SoundSteps builders return. The filter rows check
 * SoundEffects' texts and its fixed effect list. The graph rows feed pieces, a layout and a length
 * to soundGraph and compare the whole graph, and the last rows probe which short stretches
 * soundGraph drops.
 */
#include "audio_editor/sound_effects.h"
#include "audio_editor/sound_graph.h"
#include "audio_editor/sound_steps.h"

#include <QtTest>

// Registering these types lets QTest hold SoundStep and PartOf values in data columns, which
// addColumn needs.
Q_DECLARE_METATYPE(SoundStep)
Q_DECLARE_METATYPE(PartOf)

class SoundGraphTest : public QObject {
  Q_OBJECT
private slots:
  void steps_data() {
    QTest::addColumn<SoundStep>("step");
    QTest::addColumn<SoundStep>("pieces");
    // A PartOf here is a start and an end in ms plus a filter; an empty end runs to the end of the
    // sound, as atrim with no end shows in the graph rows.
    QTest::addRow("keep") << SoundSteps::keep(100, 900) << SoundStep{PartOf{100, 900, {}}};
    // Deleting 100–900 leaves the two sides, 0–100 and everything from 900 on.
    QTest::addRow("delete") << SoundSteps::remove(100, 900) << SoundStep{PartOf{0, 100, {}}, PartOf{900, {}, {}}};
    // Silence takes the place of the stretch at the same length: 900 − 100 gives Silence{800}.
    QTest::addRow("silence") << SoundSteps::silence(100, 900)
                             << SoundStep{PartOf{0, 100, {}}, Silence{800}, PartOf{900, {}, {}}};
    // insertSilence takes a point and a length: the sound is cut at 300 ms and 1500 ms of silence
    // goes between, so nothing is lost.
    QTest::addRow("insert silence") << SoundSteps::insertSilence(300, 1500)
                                    << SoundStep{PartOf{0, 300, {}}, Silence{1500}, PartOf{300, {}, {}}};
    // A paste over the empty stretch 400–400 puts kOtherSound between the halves; in the graph
    // rows that piece reads the second input.
    QTest::addRow("paste at a point") << SoundSteps::paste(400, 400)
                                      << SoundStep{PartOf{0, 400, {}}, kOtherSound, PartOf{400, {}, {}}};
    // The effect keeps an empty leading piece, 0–0, which soundGraph later drops under its 5 ms
    // rule.
    QTest::addRow("effect") << SoundSteps::effect(0, 500, "areverse")
                            << SoundStep{PartOf{0, 0, {}}, PartOf{0, 500, "areverse"}, PartOf{500, {}, {}}};
    // Mono is one piece over the whole sound, carrying a pan filter that averages the two
    // channels.
    QTest::addRow("make mono") << SoundSteps::makeMono() << SoundStep{PartOf{0, {}, "pan=mono|c0=0.5*c0+0.5*c1"}};
  }
  void steps() {
    QFETCH(SoundStep, step);
    QTEST(step, "pieces");
  }

  void filterTexts_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // Each band is written with one decimal and only when its gain is not zero; with both bands
    // set, they are joined by a comma.
    QTest::addRow("bass and treble") << SoundEffects::equalizer(3, -2) << "bass=g=3.0,treble=g=-2.0";
    QTest::addRow("treble only") << SoundEffects::equalizer(0, 12) << "treble=g=12.0";
    QTest::addRow("bass only") << SoundEffects::equalizer(-12, 0) << "bass=g=-12.0";
    // Both gains at zero give an empty text, which the graph rows treat as no filter.
    QTest::addRow("flat equalizer is no filter") << SoundEffects::equalizer(0, 0) << "";
    QTest::addRow("gain up") << SoundEffects::gain(6) << "volume=6.0dB";
    QTest::addRow("gain down") << SoundEffects::gain(-3) << "volume=-3.0dB";
    // Fade lengths are given in ms and written as seconds with three decimals: 2000 gives 2.000.
    QTest::addRow("fade in") << SoundEffects::fadeIn(2000) << "afade=t=in:st=0:d=2.000";
    QTest::addRow("fade out") << SoundEffects::fadeOut(1234) << "afade=t=out:st=0:d=1.234";
    QTest::addRow("seconds") << SoundEffects::seconds(1500) << "1.500";
    // 7 ms gives 0.007, so the whole seconds and three zero-padded decimals are always written.
    QTest::addRow("seconds under one") << SoundEffects::seconds(7) << "0.007";
  }
  void filterTexts() {
    QFETCH(QString, text);
    QTEST(text, "expected");
  }

  // The effect tools with fixed filters, in the order the editor offers them.
  void fixedEffects_data() {
    QTest::addColumn<int>("place");
    QTest::addColumn<QString>("filter");
    const QList<std::pair<const char*, const char*>> table{
        {"Normalize", "loudnorm=I=-16:TP=-1.5:LRA=11,aresample=44100"},
        {"Even out loudness", "acompressor=threshold=0.1:ratio=4:attack=5:release=200:makeup=2"},
        {"Reduce noise", "afftdn=nr=12:nf=-40"},
        {"Reduce noise (strong)", "afftdn=nr=24:nf=-30"},
        {"Remove rumble", "highpass=f=80"},
        {"Remove hiss", "lowpass=f=7000"},
        {"Clearer voice", "highpass=f=100,equalizer=f=3000:t=q:w=1:g=4"},
        {"Echo", "aecho=0.8:0.85:250:0.35"},
        {"Room", "aecho=0.8:0.9:40|70|110:0.3|0.25|0.2"},
        {"Reverse", "areverse"},
        {"Remove pauses",
         "silenceremove=start_periods=1:start_threshold=-45dB:stop_periods=-1:stop_duration=0.5:stop_threshold=-45dB"},
    };
    // Each row's place is its index in the table, so the rows check the order of fixedEffects as
    // well as its entries; the row tag is the effect's name.
    for (int place = 0; place < table.size(); ++place)
      QTest::addRow("%s", table[place].first) << place << QString::fromLatin1(table[place].second);
  }
  void fixedEffects() {
    QFETCH(int, place);
    QFETCH(QString, filter);
    // The data tag is the name given to addRow, so it serves both for the comparison and for the
    // lookup.
    const QString name = QString::fromLatin1(QTest::currentDataTag());
    // The count must match the table's 11 rows, so an effect added or dropped fails every row.
    QCOMPARE(SoundEffects::fixedEffects().size(), qsizetype(11));
    QCOMPARE(SoundEffects::fixedEffects().at(place).name, name);
    QCOMPARE(SoundEffects::fixedEffects().at(place).filter, filter);
    // Looking up by name must give the same filter as the list entry at that place.
    QCOMPARE(SoundEffects::fixedFilter(name), filter);
  }

  // In the expected graphs "$F" stands for the common format filter of the row's layout.
  void graphs_data() {
    QTest::addColumn<SoundStep>("step");
    QTest::addColumn<QString>("layout");
    QTest::addColumn<qint64>("lengthMs");
    QTest::addColumn<QString>("graph");
    // asplit makes one copy of input 0 for each stretch; each copy is trimmed, its timestamps are
    // reset by asetpts and it is formatted alike, and concat then joins the pieces end to end.
    QTest::addRow("delete 1,000 to 2,500 of 10 s") << SoundSteps::remove(1000, 2500) << "stereo" << qint64(10000)
                                                   << "[0:a]asplit=2[s0][s1];"
                                                      "[s0]atrim=start=0.000:end=1.000,asetpts=PTS-STARTPTS,$F[p0];"
                                                      "[s1]atrim=start=2.500,asetpts=PTS-STARTPTS,$F[p1];"
                                                      "[p0][p1]concat=n=2:v=0:a=1[out]";
    // An effect from 0 to the full 10000 ms leaves pieces 0–0 and 10000 onward, which are both
    // dropped; one copy of the input needs no asplit.
    QTest::addRow("effect over the whole sound keeps only the middle")
        << SoundSteps::effect(0, 10000, "areverse") << "stereo" << qint64(10000)
        << "[0:a]atrim=start=0.000:end=10.000,asetpts=PTS-STARTPTS,areverse,$F[p0];"
           "[p0]concat=n=1:v=0:a=1[out]";
    // A filter of "" adds nothing after asetpts, the same as having no filter.
    QTest::addRow("empty filter is no filter") << SoundStep{PartOf{0, 2000, ""}} << "mono" << qint64(10000)
                                               << "[0:a]atrim=start=0.000:end=2.000,asetpts=PTS-STARTPTS,$F[p0];"
                                                  "[p0]concat=n=1:v=0:a=1[out]";
    // The silence comes from anullsrc, not from the input, so asplit makes 2 copies for 3 pieces
    // while the pieces stay numbered p0–p2 in order.
    QTest::addRow("insert silence: split copies count only the stretches")
        << SoundSteps::insertSilence(3000, 1500) << "mono" << qint64(10000)
        << "[0:a]asplit=2[s0][s1];"
           "[s0]atrim=start=0.000:end=3.000,asetpts=PTS-STARTPTS,$F[p0];"
           "anullsrc=r=44100:cl=mono,atrim=duration=1.500,$F[p1];"
           "[s1]atrim=start=3.000,asetpts=PTS-STARTPTS,$F[p2];"
           "[p0][p1][p2]concat=n=3:v=0:a=1[out]";
    // The pasted piece reads [1:a] whole, without a trim, so input 1 is used only once and needs
    // no split.
    QTest::addRow("paste reads the second input once") << SoundSteps::paste(2000, 5000) << "stereo" << qint64(10000)
                                                       << "[0:a]asplit=2[s0][s1];"
                                                          "[s0]atrim=start=0.000:end=2.000,asetpts=PTS-STARTPTS,$F[p0];"
                                                          "[1:a]$F[p1];"
                                                          "[s1]atrim=start=5.000,asetpts=PTS-STARTPTS,$F[p2];"
                                                          "[p0][p1][p2]concat=n=3:v=0:a=1[out]";
    // Pasting at 0 gives a first stretch of 0–0, which is dropped; one stretch of input 0 is left,
    // so there is no asplit, and the pieces are numbered from p0.
    QTest::addRow("paste at the start drops the empty first stretch")
        << SoundSteps::paste(0, 0) << "mono" << qint64(4000)
        << "[1:a]$F[p0];"
           "[0:a]atrim=start=0.000,asetpts=PTS-STARTPTS,$F[p1];"
           "[p0][p1]concat=n=2:v=0:a=1[out]";
    // With both stretches dropped and a silence of 0, the graph still makes 100 ms of silence, so
    // its output is not empty.
    QTest::addRow("nothing left becomes 100 ms of silence")
        << SoundStep{PartOf{0, 0, {}}, Silence{0}, PartOf{4000, {}, {}}} << "mono" << qint64(4000)
        << "anullsrc=r=44100:cl=mono,atrim=duration=0.100,$F[p0];"
           "[p0]concat=n=1:v=0:a=1[out]";
  }
  void graphs() {
    QFETCH(SoundStep, step);
    QFETCH(QString, layout);
    QFETCH(qint64, lengthMs);
    QFETCH(QString, graph);
    // Every piece ends with this text: 16-bit samples at 44100 Hz in the row's layout; replace
    // puts it in for each $F.
    const QString format = "aformat=sample_fmts=s16:sample_rates=44100:channel_layouts=" + layout;
    QCOMPARE(soundGraph(step, layout, lengthMs), graph.replace("$F", format));
  }

  // The 5 ms rule: a stretch survives only when it is longer than 5 ms and starts more
  // than 5 ms before the end.
  void shortStretches_data() {
    QTest::addColumn<PartOf>("part");
    QTest::addColumn<bool>("kept");
    // 9995 is exactly 5 ms before the 10000 ms end, which is not more than 5 ms, so the stretch is
    // dropped.
    QTest::addRow("starts 5 ms before the end") << PartOf{9995, {}, {}} << false;
    QTest::addRow("starts 6 ms before the end") << PartOf{9994, {}, {}} << true;
    QTest::addRow("starts at the end") << PartOf{10000, {}, {}} << false;
    QTest::addRow("5 ms long") << PartOf{3000, 3005, {}} << false;
    QTest::addRow("6 ms long") << PartOf{3000, 3006, {}} << true;
    // An end before the start gives a negative length, which is dropped like a short one.
    QTest::addRow("reversed bounds") << PartOf{3000, 2000, {}} << false;
  }
  void shortStretches() {
    QFETCH(PartOf, part);
    QFETCH(bool, kept);
    // A 0–1000 stretch comes first, so a kept second stretch makes two pieces, and asplit=2 and
    // concat=n=2 appear together or not at all.
    const QString graph = soundGraph({PartOf{0, 1000, {}}, part}, "stereo", 10000);
    QCOMPARE(graph.contains("concat=n=2"), kept);
    QCOMPARE(graph.contains("asplit=2[s0][s1]"), kept);
  }
};

// Runs every private slot under a QCoreApplication without a GUI; the moc include supplies the
// Q_OBJECT code for a class declared in a .cpp file.
QTEST_GUILESS_MAIN(SoundGraphTest)
#include "sound_graph_test.moc"
