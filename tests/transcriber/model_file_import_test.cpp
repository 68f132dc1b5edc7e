/*
 * Drives ModelFileImport::import over a chosen file with an awkward name and a target that already
 * holds placeholder bytes. Each data row spoils a freshly written tiny model in one way. The test
 * then awaits the import, treating a thrown StateError as the failure, and checks four things:
 * only an accepted file replaces the target, progress climbs to the file's size, rejections carry
 * the expected message, and no .part file is left behind.
 */
#include "base/state_error.h"
#include "support/await_task.h"
#include "tiny_whisper_model.h"
#include "transcriber/model_file_import.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// Returns an empty array when the file cannot be opened, so a missing file compares as empty bytes
// instead of stopping the test here.
QByteArray readAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Succeeds only if every byte was written; a short write counts as failure.
bool write(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}
}  // namespace

class ModelFileImportTest : public QObject {
  Q_OBJECT
private slots:
  // A good model replaces the one in place; anything else leaves it as it was.
  void importsOnlyWhisperModels_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("tiny model") << "tiny" << true;
    QTest::newRow("text") << "text" << false;
    QTest::newRow("magic only") << "magic" << false;
    QTest::newRow("header with a zero layer count") << "zero layers" << false;
    QTest::newRow("cut short") << "cut" << false;
    QTest::newRow("bytes after its end") << "padded" << false;
    QTest::newRow("missing") << "missing" << false;
  }
  void importsOnlyWhisperModels() {
    QFETCH(QString, source);
    QFETCH(bool, accepted);
    QTemporaryDir dir;
    // The name carries a quote, a shell-like $(model) and a non-ASCII letter, so the accepted row
    // also shows such a path reaches the import intact.
    const QString chosen = dir.filePath("chosen's $(model) ü.bin");
    const QString target = dir.filePath("support/ggml-base.bin");
    QVERIFY(QDir().mkpath(dir.filePath("support")));
    QVERIFY(write(target, "the model that was there"));
    QVERIFY(writeTinyWhisperModel(chosen));
    // Kept as the good bytes that the spoiling rows cut, pad or patch.
    QByteArray model = readAll(chosen);
    if (source == "text") QVERIFY(write(chosen, QByteArray(200, 'a')));
    if (source == "magic") QVERIFY(write(chosen, model.left(20)));
    if (source == "zero layers") {
      // Offset 20 skips the 4-byte magic and four 4-byte header fields, so the fifth field is
      // zeroed; the "magic" row's 20 bytes stop just before it.
      model.replace(4 + 4 * 4, 4, QByteArray(4, '\0'));  // n_audio_layer
      QVERIFY(write(chosen, model));
    }
    // Two thirds of the bytes, e.g. 3000 becomes 2000, so the file ends early.
    if (source == "cut") QVERIFY(write(chosen, model.left(model.size() * 2 / 3)));
    if (source == "padded") QVERIFY(write(chosen, model + QByteArray(7, 'x')));
    if (source == "missing") QVERIFY(QFile::remove(chosen));

    qint64 lastReport = 0;
    qint64 reportedTotal = 0;
    std::optional<QString> failure;
    try {
      awaitTask(ModelFileImport::import(chosen, target, [&](qint64 done, qint64 total) {
        // Progress must never go backwards; a failed QVERIFY here returns only from the lambda,
        // but QtTest still records the failure.
        QVERIFY(done >= lastReport);
        lastReport = done;
        reportedTotal = total;
      }));
    } catch (const StateError& error) {
      failure = error.message();
    }
    // !failure holds exactly when nothing was thrown, so accepted rows must succeed and all others
    // must throw.
    QCOMPARE(!failure, accepted);
    QCOMPARE(readAll(target), accepted ? readAll(chosen) : QByteArray("the model that was there"));
    if (accepted) QCOMPARE(lastReport, QFileInfo(chosen).size());
    if (accepted) QCOMPARE(reportedTotal, QFileInfo(chosen).size());
    // Only these rows pin a message; the zero-layer and missing rows may fail with any message.
    if (source == "text" || source == "magic") QCOMPARE(*failure, ModelFileImport::kNotAModel);
    if (source == "cut" || source == "padded") QCOMPARE(*failure, ModelFileImport::kDamaged);
    QVERIFY(!QFile::exists(target + ".part"));
  }
};

QTEST_GUILESS_MAIN(ModelFileImportTest)
#include "model_file_import_test.moc"
