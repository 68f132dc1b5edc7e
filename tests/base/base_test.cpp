/*
 * Tests for small shared utilities: ValueHolder's change signal, OneShot's single completion
 * shared by all its copies and futures, cleaning of a typed recording name, and the debug log's
 * line format. The OneShot test starts coroutine tasks that wait on the future before it is
 * completed, then drives them to their ends with awaitTask. The log test swaps in a capturing sink
 * and removes it before returning.
 */
#include "base/debug_log.h"
#include "base/one_shot.h"
#include "base/recording_names.h"
#include "base/value_holder.h"
#include "support/await_task.h"

#include <QtTest>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>

class BaseTest : public QObject {
  Q_OBJECT
private slots:
  void valueHolderNotifiesOnlyRealChanges() {
    ValueHolder<int> holder(3);
    int calls = 0;
    connect(&holder, &ChangeNotifier::changed, this, [&] { ++calls; });
    // Setting the value already held emits nothing; only 3 → 4 counts, and the repeated 4 does
    // not.
    holder.set(3);
    QCOMPARE(calls, 0);
    holder.set(4);
    holder.set(4);
    QCOMPARE(calls, 1);
    QCOMPARE(holder.value(), 4);
  }

  void oneShotCompletesOnceForEveryWaiter() {
    OneShot<QString> result;
    QStringList seen;
    // Takes the OneShot by value, so both tasks wait on copies that share one result.
    auto waiter = [](OneShot<QString> shot, QStringList* into) -> QCoro::Task<> {
      into->append(co_await shot.future());
    };
    QCoro::Task<> first = waiter(result, &seen);
    QCoro::Task<> second = waiter(result, &seen);
    QVERIFY(!result.isCompleted());
    QVERIFY(result.complete(QStringLiteral("done")));
    // complete returns true only for the first value; a second call returns false and leaves
    // "done" in place.
    QVERIFY(!result.complete(QStringLiteral("again")));
    awaitTask(std::move(first));
    awaitTask(std::move(second));
    QCOMPARE(seen, QStringList({"done", "done"}));
    QCOMPARE(result.future().result(), QStringLiteral("done"));
  }

  void oneShotDroppedUncompletedStillFinishes() {
    QFuture<int> future;
    {
      OneShot<int> result;
      future = result.future();
    }
    // Destroying an uncompleted OneShot still finishes its future, with a default-constructed int,
    // 0.
    QVERIFY(future.isFinished());
    QCOMPARE(future.result(), 0);
  }

  void renamingCleansTheTypedName_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<std::optional<QString>>("name");
    QTest::addRow("spaces round and a question mark") << "  My talk? " << std::optional<QString>("My talk");
    // Removing the forbidden question marks leaves nothing, so there is no name.
    QTest::addRow("only question marks") << "???" << std::optional<QString>();
    // Text that trims to the current name "Talk" gives no name, since nothing would change.
    QTest::addRow("the current name") << " Talk " << std::optional<QString>();
    QTest::addRow("every character a file name may not hold")
        << "a\\b/c:d*e?f\"g<h>i|j" << std::optional<QString>("abcdefghij");
    // Only characters a file name may not hold are removed; apostrophes, dollar signs and brackets
    // survive.
    QTest::addRow("quotes and shell signs stay") << "It's $(here)" << std::optional<QString>("It's $(here)");
    QTest::addRow("nothing typed") << "   " << std::optional<QString>();
  }
  void renamingCleansTheTypedName() {
    QFETCH(QString, typed);
    QFETCH(std::optional<QString>, name);
    QCOMPARE(RecordingNames::renameTo(typed, "Talk"), name);
  }

  void debugLogWritesContextAndErrorOnOneLine() {
    QStringList lines;
    setDebugLogSink([&](const QString& line) { lines << line; });
    debugLog(QStringLiteral("recording stop"), QStringLiteral("device gone\nfor good"));
    // The sink holds the local list by reference, so it is removed before the list goes out of
    // scope.
    setDebugLogSink(nullptr);
    // Context and error are joined with ": ", and the error's newline becomes a space.
    QCOMPARE(lines, QStringList{QStringLiteral("recording stop: device gone for good")});
  }
};

QTEST_GUILESS_MAIN(BaseTest)
#include "base_test.moc"
