#include "audio_editor/edit_history.h"
#include "audio_editor/sound_steps.h"

#include <QtTest>

// The undo history as a value: each row plays a script on a history that opened "s" and checks
// where it ends. In a script "+a:Cut" pushes the file a made by a Cut, "+35" pushes f0 … f34
// (labelled "Step"), "<" undoes and ">" redoes.
class EditHistoryTest : public QObject {
  Q_OBJECT
 private:
  // Plays the script; returns every file the pushes said may go, in order.
  static QStringList play(EditHistory& history, const QStringList& script) {
    QStringList left;
    int made = 0;
    for (const QString& move : script) {
      if (move == "<") {
        history.undo();
      } else if (move == ">") {
        history.redo();
      } else if (move.contains(':')) {
        const QStringList parts = move.mid(1).split(':');
        left += history.push(parts[0], parts[1]);
      } else {
        for (int step = move.mid(1).toInt(); step > 0; --step) left += history.push(QString("f%1").arg(made++), "Step");
      }
    }
    return left;
  }
  static QStringList numbered(int from, int to) {
    QStringList files;
    for (int each = from; each <= to; ++each) files << QString("f%1").arg(each);
    return files;
  }

 private slots:
  void scriptsEndWhereTheyShould_data() {
    QTest::addColumn<QStringList>("script");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("undoLabel");
    QTest::addColumn<QString>("redoLabel");
    QTest::addColumn<QStringList>("left");
    QTest::addRow("nothing done: nothing to undo or redo")
        << QStringList{"<", ">"} << QStringList{"s"} << 0 << "" << "" << QStringList{};
    QTest::addRow("a step: Undo names it")
        << QStringList{"+a:Cut"} << QStringList{"s", "a"} << 1 << "Cut" << "" << QStringList{};
    QTest::addRow("an undo: Undo names the step before, Redo the one undone")
        << QStringList{"+a:Cut", "+b:Delete", "<"} << QStringList{"s", "a", "b"} << 1 << "Cut" << "Delete"
        << QStringList{};
    QTest::addRow("undone to the start: Redo names the first step")
        << QStringList{"+a:Cut", "+b:Delete", "<", "<", "<"} << QStringList{"s", "a", "b"} << 0 << "" << "Cut"
        << QStringList{};
    QTest::addRow("redone past the end stays at the end")
        << QStringList{"+a:Cut", "<", ">", ">"} << QStringList{"s", "a"} << 1 << "Cut" << "" << QStringList{};
    QTest::addRow("a step after two undos cuts the redo part off")
        << QStringList{"+a:Cut", "+b:Delete", "+c:Paste", "<", "<", "+d:Fade in"} << QStringList{"s", "a", "d"} << 2
        << "Fade in" << "" << QStringList{"c", "b"};
    QTest::addRow("35 steps keep 30 files: the opened one and the five oldest go")
        << QStringList{"+35"} << numbered(5, 34) << 29 << "Step" << "" << (QStringList{"s"} + numbered(0, 4));
    QTest::addRow("at the limit after an undo: the redo part goes, the oldest stays")
        << QStringList{"+29", "<", "+x:Cut"} << (QStringList{"s"} + numbered(0, 27) + QStringList{"x"}) << 29 << "Cut"
        << "" << QStringList{"f28"};
    QTest::addRow("at the limit: each new step drops the oldest")
        << QStringList{"+29", "+x:Cut"} << (numbered(0, 28) + QStringList{"x"}) << 29 << "Cut" << ""
        << QStringList{"s"};
  }
  void scriptsEndWhereTheyShould() {
    QFETCH(QStringList, script);
    QFETCH(QStringList, left);
    EditHistory history("s");
    QCOMPARE(play(history, script), left);
    QTEST(history.files(), "files");
    QTEST(history.index(), "index");
    QCOMPARE(history.current(), history.files()[history.index()]);
    QTEST(history.undoLabel(), "undoLabel");
    QTEST(history.redoLabel(), "redoLabel");
    QCOMPARE(history.canUndo(), !history.undoLabel().isEmpty());
    QCOMPARE(history.canRedo(), !history.redoLabel().isEmpty());
    for (const QString& file : left) QVERIFY2(!history.contains(file), qPrintable(file));
  }

  void theOpenedFileKeepsItsLabelButCannotBeUndone() {
    EditHistory history("w", "Cut");
    QCOMPARE(history.currentLabel(), "Cut");
    QCOMPARE(history.undoLabel(), "");
    QVERIFY(!history.canUndo());
    QVERIFY(history.push("x", "Paste").isEmpty());
    QCOMPARE(history.undoLabel(), "Paste");
    history.undo();
    QCOMPARE(history.currentLabel(), "Cut");
    QCOMPARE(history.redoLabel(), "Paste");
  }

  void anEmptyHistoryShowsNothingUntilAPush() {
    EditHistory history;
    QVERIFY(history.isEmpty());
    QCOMPARE(history.index(), -1);
    QCOMPARE(history.current(), QString());
    history.undo();
    history.redo();
    QCOMPARE(history.index(), -1);
    QVERIFY(history.push("a", "Cut").isEmpty());
    QCOMPARE(history.index(), 0);
    QCOMPARE(history.current(), "a");
    QVERIFY(!history.canUndo() && !history.canRedo());
  }

  // The recording's times are followed through every step to the file shown: a 10 s recording
  // with a second of silence put in at its start by each step lies after as many seconds.
  void theRecordingsTimesFollowUndoRedoAndTheOldestSteps() {
    using Stretch = SoundTimeMap::Stretch;
    const auto after = [](qint64 seconds) {
      return QList<Stretch>{{0, seconds * 1000.0, std::nullopt, 1}, {seconds * 1000.0, 10000, 0.0, 1}};
    };
    EditHistory history("s");
    QCOMPARE(history.timesTo(10000)->stretches(), (QList<Stretch>{{0, 10000, 0.0, 1}}));
    for (int made = 0; made < 35; ++made)
      (void)history.push(QString("f%1").arg(made), "Put in silence",
                         EditedStep{SoundSteps::insertSilence(0, 1000), 10000 + made * 1000});
    // The five oldest files are gone, their steps not.
    QCOMPARE(history.timesTo(45000)->stretches(), after(35));
    history.undo();
    history.undo();
    QCOMPARE(history.timesTo(43000)->stretches(), after(33));
    history.redo();
    QCOMPARE(history.timesTo(44000)->stretches(), after(34));
    // A step whose pieces are not known loses the way.
    (void)history.push("g", "Step");
    QVERIFY(!history.timesTo(44000));
    history.undo();
    QCOMPARE(history.timesTo(44000)->stretches(), after(34));
    // A resumed draft that did not say where its file came from knows nothing.
    EditHistory resumed("d");
    resumed.setOrigin(std::nullopt);
    (void)resumed.push("e", "Delete", EditedStep{SoundSteps::remove(0, 1000), 10000});
    QVERIFY(!resumed.timesTo(9000));
  }
};

QTEST_GUILESS_MAIN(EditHistoryTest)
#include "edit_history_test.moc"
