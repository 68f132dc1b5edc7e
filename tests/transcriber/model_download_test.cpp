#include "base/debug_log.h"
#include "platform/preferences.h"
#include "support/await_task.h"
#include "support/loopback_http_server.h"
#include "support/media_fixtures.h"
#include "support/whisper_fixtures.h"
#include "transcriber/transcriber_setup.h"
#include "transcriber/transcription_settings.h"
#include "transcriber/whisper_ggml_engine.h"
#include "transcriber/whisper_transcriber.h"

#include <QCryptographicHash>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <qcoro/qcorofuture.h>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {
QByteArray sha1Of(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  QCryptographicHash hash(QCryptographicHash::Sha1);
  hash.addData(&file);
  return hash.result().toHex();
}

QStringList filesIn(const QString& folder) {
  return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

// A small tmpfs of its own, when this process may mount one (root), as a full disk is real
// only on a file system that really fills.
class SmallDisk {
public:
  explicit SmallDisk(int megabytes) {
#ifdef Q_OS_UNIX
    if (::geteuid() != 0 || !_folder.isValid()) return;
    _mounted = QProcess::execute(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"),
                                                           QStringLiteral("-o"), QStringLiteral("size=%1k").arg(megabytes * 1024),
                                                           QStringLiteral("tmpfs"), _folder.path()}) == 0;
#else
    Q_UNUSED(megabytes);
#endif
  }
  ~SmallDisk() {
    if (_mounted) QProcess::execute(QStringLiteral("umount"), {_folder.path()});
  }
  bool mounted() const { return _mounted; }
  QString path() const { return _folder.path(); }

private:
  QTemporaryDir _folder;
  bool _mounted = false;
};

// The whole download path for real: a loopback server holding the tiny test model under the
// names "tiny" and "base", the model table pointing there, the real downloader, and the real
// whisper.cpp engine over the model folder.
struct DownloadFixture {
  static inline QString served;  // the tiny model's file
  QTemporaryDir dir;
  QString models;
  LoopbackHttpServer server;
  Preferences preferences{dir.path() + QStringLiteral("/preferences.json")};
  TranscriptionSettings settings{preferences};
  AssetBundle assets{dir.path() + QStringLiteral("/assets")};
  std::unique_ptr<WhisperTranscriber> whisper;

  // The table pins the served file's checksum for every model unless told another for base.
  explicit DownloadFixture(QString modelFolder = {}, std::optional<QUrl> address = std::nullopt,
                           QByteArray baseSha1 = sha1Of(served))
      : models(modelFolder.isEmpty() ? dir.path() + QStringLiteral("/support") : modelFolder) {
    server.serve(QStringLiteral("/ggml-tiny.bin"), served);
    server.serve(QStringLiteral("/ggml-base.bin"), served);
    const QString table = QStringLiteral("address %1\nmodel tiny %2 %3\nmodel tiny.en %2 %3\nmodel base %2 %4\n")
                              .arg(address.value_or(server.address()).toString())
                              .arg(QFileInfo(served).size())
                              .arg(QString::fromLatin1(sha1Of(served)), QString::fromLatin1(baseSha1));
    const QString folder = models;
    whisper = std::make_unique<WhisperTranscriber>(
        [folder] { return std::make_unique<WhisperGgmlEngine>(folder, WhisperDecoding{0.0f}); }, settings, assets,
        SpeechModels::parse(table));
    awaitTask([](TranscriptionSettings& s) -> QCoro::Task<> { co_await s.load(); }(settings));
  }
  QString modelPath(const QString& name = QStringLiteral("base")) const { return models + "/ggml-" + name + ".bin"; }
  qint64 size() const { return QFileInfo(served).size(); }
};

}  // namespace

class ModelDownloadTest : public QObject {
  Q_OBJECT
private:
  QTemporaryDir _folder;
  QString _speech;

private slots:
  void initTestCase() {
    DownloadFixture::served = _folder.filePath("ggml-tiny-served.bin");
    QVERIFY(WhisperFixtures::tinyModel(DownloadFixture::served));
    _speech = _folder.filePath("speech.wav");
    QVERIFY(WhisperFixtures::speech(_speech, 4));
    setDebugLogSink([](const QString&) {});
  }
  void cleanupTestCase() { setDebugLogSink(nullptr); }

  // The user's first download: progress with the model's size, the file checked and in
  // place, and a transcription with it right after.
  void aWholeDownloadThenTranscribes() {
    DownloadFixture f;
    TranscriberSetup setup(*f.whisper, f.settings);
    awaitTask(setup.start());
    QVERIFY(!setup.installed());
    QCOMPARE(setup.summary(), QStringLiteral("base model, not on this computer yet"));
    QStringList shown;
    QObject::connect(&setup, &ChangeNotifier::changed, &setup, [&] {
      if (setup.busy() && (shown.isEmpty() || shown.last() != setup.progressText())) shown << setup.progressText();
    });
    awaitTask(setup.getReady());
    QCOMPARE(setup.error(), std::nullopt);
    QVERIFY(setup.installed());
    QCOMPARE(shown.first(), QStringLiteral("Downloading… 0 of %1 MB").arg(f.size() / 1'000'000));
    QCOMPARE(shown.last(), QStringLiteral("Downloading… %1 of %1 MB").arg(f.size() / 1'000'000));
    QCOMPARE(sha1Of(f.modelPath()), sha1Of(DownloadFixture::served));
    QCOMPARE(filesIn(f.models), QStringList{"ggml-base.bin"});
    QCOMPARE(f.server.requests().size(), 1);

    // Transcribing now reads the downloaded model with the real engine.
    awaitTask(f.whisper->transcribe(_speech));
    QCOMPARE(awaitTask(f.whisper->problem()), std::nullopt);
  }

  // A connection cut half-way is taken up where it stopped: the bytes before the cut are
  // fetched once, the file is whole and checked.
  void aCutDownloadResumes() {
    DownloadFixture f;
    f.server.setFlags(LoopbackHttpServer::cutOnce);
    awaitTask(f.whisper->installModel("base"));
    QCOMPARE(sha1Of(f.modelPath()), sha1Of(DownloadFixture::served));
    const QList<LoopbackHttpServer::Request> asked = f.server.requests();
    QStringList starts;
    for (const LoopbackHttpServer::Request& each : asked) starts << QString::number(each.from);
    QVERIFY2(asked.size() == 2, qPrintable(QStringLiteral("asked from: ") + starts.join(QStringLiteral(", "))));
    QCOMPARE(asked[0].from, 0);
    QCOMPARE(asked[1].from, f.size() / 2);
    QCOMPARE(f.server.bytesSent(), f.size());
  }

  // A connection that breaks again and again fails with the reason, keeps what came, and
  // the next try goes on from there.
  void aDownloadCutEveryTimeGoesOnAtTheNextTry() {
    DownloadFixture f;
    f.server.setFlags(LoopbackHttpServer::cutAlways);
    TranscriberSetup setup(*f.whisper, f.settings);
    awaitTask(setup.start());
    awaitTask(setup.getReady());
    QVERIFY2(setup.error() && setup.error()->startsWith("Could not download it: the connection"),
             qPrintable(setup.error().value_or("")));
    QVERIFY(!setup.installed());
    QVERIFY(!QFile::exists(f.modelPath()));
    const qint64 kept = QFileInfo(f.modelPath() + ".part").size();
    QVERIFY(kept >= f.size() / 2);

    f.server.setFlags(0);
    const int before = f.server.requests().size();
    awaitTask(setup.getReady());
    QVERIFY(setup.installed());
    QCOMPARE(f.server.requests().at(before).from, kept);
    QCOMPARE(sha1Of(f.modelPath()), sha1Of(DownloadFixture::served));
    QCOMPARE(filesIn(f.models), QStringList{"ggml-base.bin"});
  }

  // What the server sends must be what the table pins: wrong bytes, a server that answers
  // with an error, an address nobody answers at, an address that is not secure.
  void failuresSayWhyAndLeaveNoModel_data() {
    QTest::addColumn<int>("flags");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("model");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<bool>("partKept");
    QTest::addRow("wrong bytes") << int(LoopbackHttpServer::wrongBytes) << "" << "base"
                                 << "what arrived does not match the checksum published for ggml-base.bin, so it was "
                                    "thrown away."
                                 << false;
    QTest::addRow("not on the server") << 0 << "" << "tiny.en" << "the server answered 404 Not Found." << false;
    QTest::addRow("no network") << 0 << "http://127.0.0.1:9/" << "base"
                                << "there is no connection to 127.0.0.1 (Connection refused)." << false;
    QTest::addRow("plain http elsewhere") << 0 << "http://example.invalid/" << "base"
                                          << "http://example.invalid/ggml-base.bin is not a secure (https) address."
                                          << false;
  }
  void failuresSayWhyAndLeaveNoModel() {
    QFETCH(int, flags);
    QFETCH(QString, address);
    QFETCH(QString, model);
    QFETCH(QString, reason);
    QFETCH(bool, partKept);
    DownloadFixture f({}, address.isEmpty() ? std::nullopt : std::optional<QUrl>(QUrl(address)));
    f.server.setFlags(flags);
    f.settings.setModel(model);
    TranscriberSetup setup(*f.whisper, f.settings);
    awaitTask(setup.start());
    awaitTask(setup.getReady());
    QCOMPARE(setup.error(), std::optional<QString>(TranscriberSetup::kInstallFailed + reason));
    QVERIFY(!setup.installed());
    QVERIFY(!setup.busy());
    QCOMPARE(QFile::exists(f.modelPath(model) + ".part"), partKept);
    QVERIFY(!QFile::exists(f.modelPath(model)));
    QCOMPARE(awaitTask(f.whisper->problem()), std::optional<QString>(WhisperTranscriber::noModelText(model)));
  }

  // A ".part" that someone else put at the download's name (a link to another file, or a file
  // with a second name) is neither written nor removed.
  void aPartThatIsNotOursIsLeftAlone_data() {
    QTest::addColumn<bool>("symbolic");
    QTest::addRow("a symbolic link") << true;
    QTest::addRow("a hard link") << false;
  }
  void aPartThatIsNotOursIsLeftAlone() {
#ifdef Q_OS_UNIX
    QFETCH(bool, symbolic);
    DownloadFixture f;
    const QString elsewhere = f.dir.filePath("someone else's file");
    QVERIFY(MediaFixtures::bytes(elsewhere, "keep me"));
    QVERIFY(QDir().mkpath(f.models));
    const QString part = f.modelPath() + ".part";
    QVERIFY(symbolic ? QFile::link(elsewhere, part) : ::link(QFile::encodeName(elsewhere), QFile::encodeName(part)) == 0);
    TranscriberSetup setup(*f.whisper, f.settings);
    awaitTask(setup.start());
    awaitTask(setup.getReady());
    QCOMPARE(setup.error(), std::optional<QString>(TranscriberSetup::kInstallFailed + part +
                                                   " is not a download of this program's, so it was left alone."));
    QVERIFY(QFileInfo(part).exists());
    QFile kept(elsewhere);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("keep me"));
    QVERIFY(!QFile::exists(f.modelPath()));
    QVERIFY(f.server.requests().isEmpty());
#endif
  }

  // A disk too small for the model is refused before a byte comes; a disk that fills up
  // while the model arrives ends the download. Nothing of it stays either way.
  void aFullDiskIsRefusedWithNothingLeft_data() {
    QTest::addColumn<int>("megabytes");
    QTest::addColumn<bool>("fillWhileDownloading");
    QTest::addRow("too small from the start") << 4 << false;
    QTest::addRow("fills up half-way") << 12 << true;
  }
  void aFullDiskIsRefusedWithNothingLeft() {
    QFETCH(int, megabytes);
    QFETCH(bool, fillWhileDownloading);
    SmallDisk disk(megabytes);
    if (!disk.mounted()) QSKIP("mounting a small tmpfs needs root");
    DownloadFixture f(disk.path());
    if (fillWhileDownloading) f.server.setFlags(LoopbackHttpServer::holdAtHalf);
    TranscriberSetup setup(*f.whisper, f.settings);
    awaitTask(setup.start());
    QCoro::Task<> getting = setup.getReady();
    if (fillWhileDownloading) {
      QTRY_VERIFY(setup.received() >= f.size() / 2);
      const QByteArray ballast(megabytes * 1'000'000, 'x');
      QFile fill(disk.path() + "/ballast");
      QVERIFY(fill.open(QIODevice::WriteOnly));
      fill.write(ballast);  // as much as fits
      fill.close();
      f.server.release();
    }
    awaitTask(std::move(getting));
    QVERIFY2(setup.error() && setup.error()->startsWith(TranscriberSetup::kInstallFailed + "the disk is full"),
             qPrintable(setup.error().value_or("")));
    QVERIFY(!setup.installed());
    QStringList left = filesIn(disk.path());
    left.removeAll("ballast");
    QCOMPARE(left, QStringList());
  }

  void cancelStopsTheDownloadAndLeavesNothing() {
    DownloadFixture f;
    f.server.setFlags(LoopbackHttpServer::holdAtHalf);
    TranscriberSetup setup(*f.whisper, f.settings);
    awaitTask(setup.start());
    QCoro::Task<> getting = setup.getReady();
    QVERIFY(setup.canCancel());
    QTRY_VERIFY(setup.received() > 0);
    setup.cancel();
    awaitTask(std::move(getting));
    f.server.release();
    QCOMPARE(setup.error(), std::nullopt);
    QVERIFY(!setup.busy());
    QVERIFY(!setup.installed());
    QCOMPARE(filesIn(f.models), QStringList());
    QVERIFY(!f.whisper->isInstalling("base"));
  }

  // Two cards (or a card and a second window of Settings) asking at once: one download, and
  // both see it end.
  void twoAskingAtOnceShareOneDownload() {
    DownloadFixture f;
    f.server.setFlags(LoopbackHttpServer::holdAtHalf);
    TranscriberSetup first(*f.whisper, f.settings);
    TranscriberSetup second(*f.whisper, f.settings);
    awaitTask(first.start());
    QCoro::Task<> getting = first.getReady();
    QTRY_VERIFY(first.received() > 0);
    QCoro::Task<> joining = second.start();
    QTRY_VERIFY(second.busy());
    QCOMPARE(second.work(), TranscriberSetup::Work::downloading);
    QCOMPARE(second.total(), f.size());
    QCoro::Task<> third = second.getReady();
    f.server.release();
    awaitTask(std::move(getting));
    awaitTask(std::move(joining));
    awaitTask(std::move(third));
    QVERIFY(first.installed());
    QVERIFY(second.installed());
    QCOMPARE(f.server.requests().size(), 1);
  }

  // Start-up copies what the program carries and never downloads, whatever the settings say.
  void startUpNeverDownloads() {
    DownloadFixture f;
    awaitTask(f.whisper->ensureDefaultModel());
    QVERIFY(f.server.requests().isEmpty());
    QVERIFY(!f.whisper->isInstalled("base"));

    const QString asset = f.assets.pathOf(*modelAssetKey("base"));
    QVERIFY(QDir().mkpath(QFileInfo(asset).path()));
    QVERIFY(QFile::copy(DownloadFixture::served, asset));
    awaitTask(f.whisper->ensureDefaultModel());
    QVERIFY(f.whisper->isInstalled("base"));
    QVERIFY(f.server.requests().isEmpty());
  }

  // A model put in place by hand (today's base q5_1 under the base model's name, or a file
  // the user chose) is used as it is: the checksum guards downloads only.
  void aModelInPlaceIsKeptAndUsed() {
    DownloadFixture f({}, std::nullopt, QByteArray(40, '0'));
    QVERIFY(WhisperFixtures::tinyModel(f.modelPath()));
    TranscriberSetup setup(*f.whisper, f.settings);
    awaitTask(setup.start());
    QVERIFY(setup.installed());
    awaitTask(setup.getReady());
    QVERIFY(f.server.requests().isEmpty());
    awaitTask(f.whisper->transcribe(_speech));
  }
};

QTEST_GUILESS_MAIN(ModelDownloadTest)
#include "model_download_test.moc"
