#include "support/loopback_http_server.h"
#include "support/media_fixtures.h"

#include <QCryptographicHash>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// scripts/fetch_model.sh, which setup runs before a build to fetch the default model: it
// checks what it fetched against the pinned checksum and never holds up a machine without
// a network.
namespace {
const QString kScript = QStringLiteral(KELVO_SOURCE_DIR "/scripts/fetch_model.sh");

struct Run {
  int exitCode = -1;
  QStringList lines;
};

QByteArray sha1Of(const QByteArray& bytes) { return QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex(); }

QByteArray modelBytes() {
  QByteArray bytes(300'000, Qt::Uninitialized);
  for (int i = 0; i < bytes.size(); ++i) bytes[i] = char((i * 7 + i / 1009) & 0xff);
  return bytes;
}
}  // namespace

class ModelFetchScriptTest : public QObject {
  Q_OBJECT
private:
  QTemporaryDir _dir;
  LoopbackHttpServer _server;
  QString _served;

  // The script with a table of the base model at `address`, pinned to `sha1`.
  Run run(const QString& address, const QByteArray& sha1, const QString& target) {
    const QString table = _dir.filePath("table.txt");
    const QByteArray text = "address " + address.toUtf8() + "\nmodel base " +
                            QByteArray::number(QFileInfo(_served).size()) + " " + sha1 + "\n";
    if (!MediaFixtures::bytes(table, text)) return {};
    QProcess script;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("KELVO_SPEECH_MODELS", table);
    script.setProcessEnvironment(environment);
    script.setProcessChannelMode(QProcess::MergedChannels);
    script.start("bash", {kScript, target});
    // Far more than the few seconds an offline machine may take.
    if (!script.waitForFinished(30000)) return {};
    Run result{script.exitCode(), QString::fromUtf8(script.readAll()).split('\n', Qt::SkipEmptyParts)};
    return result;
  }

private slots:
  void initTestCase() {
    _served = _dir.filePath("served.bin");
    QVERIFY(MediaFixtures::bytes(_served, modelBytes()));
    _server.serve("/ggml-base.bin", _served);
  }

  void fetchesChecksAndNeverFetchesAgain() {
    const QString target = _dir.filePath("fetched/ggml-base.bin");
    const Run first = run(_server.address().toString(), sha1Of(modelBytes()), target);
    QCOMPARE(first.exitCode, 0);
    QCOMPARE(first.lines.size(), 1);
    QVERIFY2(first.lines[0].endsWith("done: " + target + ", which the build carries."), qPrintable(first.lines[0]));
    QFile fetched(target);
    QVERIFY(fetched.open(QIODevice::ReadOnly));
    QCOMPARE(fetched.readAll(), modelBytes());
    QVERIFY(!QFile::exists(target + ".part"));

    const int asked = _server.requests().size();
    const Run second = run(_server.address().toString(), sha1Of(modelBytes()), target);
    QCOMPARE(second.exitCode, 0);
    QCOMPARE(second.lines, QStringList());
    QCOMPARE(_server.requests().size(), asked);
  }

  // Offline, refused or wrong: one line, setup goes on, nothing is left where the build looks.
  void whatCannotBeFetchedSaysSoInOneLine_data() {
    QTest::addColumn<bool>("offline");
    QTest::addColumn<QString>("says");
    QTest::addRow("no network") << true << "not fetched (curl: (7) Failed to connect to 127.0.0.1 port 9";
    QTest::addRow("wrong bytes") << false << "what arrived does not match the checksum pinned for it";
  }
  void whatCannotBeFetchedSaysSoInOneLine() {
    QFETCH(bool, offline);
    QFETCH(QString, says);
    QTemporaryDir folder;
    const QString target = folder.filePath("ggml-base.bin");
    const Run result = run(offline ? QString("http://127.0.0.1:9/") : _server.address().toString(),
                           offline ? sha1Of(modelBytes()) : QByteArray(40, 'a'), target);
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.lines.size(), 1);
    QVERIFY2(result.lines[0].contains(says), qPrintable(result.lines[0]));
    QVERIFY2(result.lines[0].contains("Get the transcriber ready"), qPrintable(result.lines[0]));
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
  }

  // A model of the user's own where the build looks (the tiny trial model, say) stays.
  void aFileOfTheUsersOwnIsKept() {
    QTemporaryDir folder;
    const QString target = folder.filePath("ggml-base.bin");
    QVERIFY(MediaFixtures::bytes(target, "the user's own model"));
    const int asked = _server.requests().size();
    const Run result = run(_server.address().toString(), sha1Of(modelBytes()), target);
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.lines.size(), 1);
    QVERIFY2(result.lines[0].contains("it is kept as it is"), qPrintable(result.lines[0]));
    QFile kept(target);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("the user's own model"));
    QCOMPARE(_server.requests().size(), asked);
  }
};

QTEST_GUILESS_MAIN(ModelFetchScriptTest)
#include "model_fetch_script_test.moc"
