/*
 * Exercises TranscriberCard on screen against a WhisperTranscriber whose engine is a double.
 * Models come from a loopback server, and asset reads go through a gate the test releases.
 * CardFixture builds the transcriber, a navigator in a shown window and the card. It replaces the
 * file picker and the removal question with coroutines that answer from its fields, so those
 * fields and makeMic must be set before show(). initTestCase writes the tiny model the server
 * serves and speaks a sample WAV with espeak-ng, reused by the download, import and microphone
 * tests. Screenshots are taken at chosen steps through snap and snapAtTextSizes.
 */
#include "platform/audio/audio_test_support.h"
#include "platform/child_process.h"
#include "base/one_shot.h"
#include "support/await_task.h"
#include "support/loopback_http_server.h"
#include "support/scripted_mic_recorder.h"
#include "support/whisper_doubles.h"
#include "support/screenshots.h"
#include "support/shown_buttons.h"
#include "tiny_whisper_model.h"
#include "transcriber/model_file_import.h"
#include "transcriber/transcriber_card.h"
#include "transcriber/transcriber_setup.h"
#include "transcriber/whisper_test_dialog.h"
#include "ui/kit/kelvo_folds.h"
#include "ui/kit/motion.h"
#include "ui/kit/pop_button.h"
#include "ui/navigator/navigator.h"
#include "ui/theme/style/kelvo_style.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

#include <qcoro/qcorosignal.h>

using namespace audiotest;

namespace {
// Stands for the application's asset bundle on a slow disk: a read waits until the test
// opens the gate, so the install stays in flight while the card is looked at.
class GatedAssets : public AssetBundle {
public:
  using AssetBundle::AssetBundle;
  // Awaits the gate before delegating to AssetBundle::load, so no asset is read until release() is
  // called.
  QCoro::Task<QByteArray> load(QString key) const override {
    co_await gate.future();
    co_return co_await AssetBundle::load(std::move(key));
  }
  void release() { gate.complete(); }
  // Mutable because load is const yet must await the gate.
  mutable OneShot<void> gate;
};

// The tiny test model served by a loopback server under three sizes' names, as the model
// table the card downloads from.
struct ModelServer {
  // The table below lists only these four names, each served the same bytes.
  static constexpr const char* kNames[] = {"tiny", "tiny.en", "base", "small"};
  // Static so initTestCase can set the path once before any fixture builds a server.
  static inline QString served;
  LoopbackHttpServer server;
  ModelServer() {
    for (const char* name : kNames) server.serve(QStringLiteral("/ggml-%1.bin").arg(name), served);
  }
  // The checksum and size come from the served file itself, so every download matches its pin; the
  // address is the loopback server's.
  SpeechModels table() const {
    QFile file(served);
    file.open(QIODevice::ReadOnly);
    const QString sha1 = QString::fromLatin1(QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1).toHex());
    QString text = "address " + server.address().toString() + "\n";
    for (const char* name : kNames) {
      text += QStringLiteral("model %1 %2 %3\n").arg(name).arg(QFileInfo(served).size()).arg(sha1);
    }
    return SpeechModels::parse(text);
  }
};

// A transcriber over the engine double in its own folders, and the card over it on a
// navigator in a shown window, so its dialogs have somewhere to open.
struct CardFixture {
  WhisperFixture base;
  GatedAssets assets{base.dir.path() + "/assets"};
  ModelServer models;
  // Declared after base, assets and models, so their members are constructed when this initializer
  // runs; models.table() is parsed once here.
  WhisperTranscriber whisper{
      [this] { return std::make_unique<EngineDouble>(base.script, base.dir.path() + "/support"); }, base.settings,
      assets, models.table()};
  // Fold state lives in its own JSON file in the fixture's folder.
  Preferences foldPreferences{base.dir.path() + "/folds.json"};
  KelvoFolds folds{foldPreferences};
  QString chosen;  // what the user picks in the open dialog; empty: nothing
  QStringList removalsAsked;  // the labels the removal question named; the user says yes
  // Defaults to the platform microphone; a test swaps in a scripted one before show(), which
  // copies it into the parts.
  WhisperTestRun::MicFactory makeMic = &platformMicRecorder;
  QWidget window;
  // Parented to window, which deletes it when the fixture goes.
  Navigator* navigator = new Navigator(&window);
  // QPointer because the card belongs to a page the navigator destroys on pop; it then reads null.
  QPointer<TranscriberCard> card;

  void show() {
    // A fixed window size gives the screenshots a fixed size.
    window.resize(480, 900);
    navigator->setGeometry(window.rect());
    TranscriberCard::Parts parts;
    parts.whisper = &whisper;
    parts.settings = &base.settings;
    parts.folds = &folds;
    parts.makeMic = makeMic;
    // The card's fold is stored open before the card is built, so its contents are shown to the
    // tests.
    folds.set(TranscriberCard::kFoldKey, true);
    // Stands for the user picking a file in the open dialog.
    parts.chooseModel = [this](QWidget*) -> QCoro::Task<std::optional<QString>> {
      co_return chosen.isEmpty() ? std::nullopt : std::optional<QString>(chosen);
    };
    // Stands for the user confirming the removal.
    parts.askRemove = [this](QWidget*, QString label) -> QCoro::Task<bool> {
      removalsAsked << label;
      co_return true;
    };
    // parts is captured by value, so the page builder keeps its own copy of the callbacks and
    // pointers after show returns.
    navigator->push(new PageRoute([this, parts] {
      auto* page = new QWidget();
      auto* column = new QVBoxLayout(page);
      column->addWidget(card = new TranscriberCard(parts));
      column->addStretch(1);
      return page;
    }));
    window.show();
    // A failed QVERIFY returns only from show; QtTest still marks the calling test failed.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
  }
  QString modelPath() const { return base.modelPath(); }
  QStringList texts() const { return card->shownTexts(); }
  WhisperTestView* testView() const { return window.findChild<WhisperTestView*>(); }
};

// Pictures of the test dialog at each step it reaches.
void snapSteps(QWidget* window, WhisperTestRun* run, const QString& prefix) {
  static const QStringList names{"recording", "transcribing", "done", "failed"};
  // Shared so each call of the connected lambda sees the step it last pictured.
  auto last = std::make_shared<int>(-1);
  QObject::connect(run, &WhisperTestRun::changed, window, [window, run, prefix, last] {
    const int step = int(run->step());
    // changed may fire many times within one step; only a new step earns a picture.
    if (step == *last) return;
    *last = step;
    // step indexes names, so the Step enum must run recording, transcribing, done, failed.
    snap(window, prefix + names.at(step));
  });
  // Pictures the step the run is already in, since no change may come for it.
  snap(window, prefix + names.at(int(run->step())));
}

QByteArray readAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The sample rate and channels in a WAV file's format chunk.
std::pair<int, int> wavFormat(const QByteArray& wav) {
  // Needs 16 bytes from the tag: the 8-byte chunk header, then 2 bytes of format, 2 of channels
  // and 4 of sample rate.
  const int at = wav.indexOf("fmt ");
  if (at < 0 || wav.size() < at + 16) return {0, 0};
  const auto* p = reinterpret_cast<const uchar*>(wav.constData() + at + 8);
  // Channels sit 2 bytes into the chunk body and the rate 4 bytes in, both little-endian; a 16 kHz
  // mono file reads back as {16000, 1}.
  return {int(qFromLittleEndian<quint32>(p + 4)), int(qFromLittleEndian<quint16>(p + 2))};
}
}  // namespace

class TranscriberCardTest : public QObject {
  Q_OBJECT
private:
  // One folder for the whole run holds the spoken WAV and the served model.
  QTemporaryDir _folder;
  QString _speech;

private slots:
  void initTestCase() {
    // With motion off, widgets reach their end state at once, not mid-animation.
    Motion::setEnabled(false);
    KelvoStyle::install(*qApp);
    _speech = _folder.filePath("speech.wav");
    ModelServer::served = _folder.filePath("tiny-served.bin");
    QVERIFY(writeTinyWhisperModel(ModelServer::served));
    // Without espeak-ng this fails, and initTestCase failing stops the whole run.
    QVERIFY(awaitTask(ChildProcess::run("espeak-ng", {"-w", _speech, "Testing the transcriber, one two three"}))
                .succeeded());
  }

  void emptyStoreAsksTheTranscriberToTell() {
    CardFixture f;
    f.show();
    QTRY_VERIFY(f.card->languages()->isEnabled());
    QCOMPARE(f.card->languages()->currentText(), QStringLiteral("Let the transcriber tell"));
    QVERIFY(f.base.settings.recordings());
    QVERIFY(f.base.settings.preferDevice());
    QVERIFY(f.texts().contains(TranscriberCard::kReadyFirst));
    // No model file is in place, so the summary says the default base model is missing.
    QCOMPARE(f.card->summary(), QStringLiteral("base model, not on this computer yet"));
    QVERIFY(f.texts().contains(f.card->setup().explanation()));
    // The explanation names the host of the table's address, here the loopback server.
    QVERIFY(f.card->setup().explanation().contains("downloads once from 127.0.0.1"));
    snapAtTextSizes(&f.window, "card-no-model");

    // setCurrentIndex emits no activated signal, so the test emits it as a user's pick would;
    // index 2 is expected to be Spanish.
    f.card->languages()->setCurrentIndex(2);
    emit f.card->languages()->activated(2);
    QCOMPARE(f.base.settings.language(), QStringLiteral("es"));
  }

  // The card joins the install that start-up began and shows it until the copy ends.
  void joinsTheInstallOfStartUp() {
    CardFixture f;
    // Model bytes where the bundle keeps base, so the install copies them instead of downloading.
    QVERIFY(MediaFixtures::bytes(f.assets.pathOf(*modelAssetKey("base")), "model bytes"));
    // Started before the card exists, and held by the shut gate, so the card must join an install
    // already in flight.
    QCoro::Task<> installing = f.whisper.ensureDefaultModel();
    QTRY_VERIFY(f.whisper.isInstalling("base"));
    f.show();
    QTRY_COMPARE(f.card->readyButton()->label(), TranscriberCard::kGettingReady);
    QVERIFY(f.texts().contains(TranscriberSetup::kCopyingAsset));
    QVERIFY(!f.card->cancelButton()->isVisibleTo(f.card));
    QVERIFY(!f.card->testButton()->isEnabled());
    QVERIFY(!f.card->readyButton()->isActive());
    snapAtTextSizes(&f.window, "card-getting-ready");

    f.assets.release();
    QTRY_VERIFY(f.texts().contains(TranscriberCard::kReady));
    QTRY_VERIFY(installing.isReady());
    QVERIFY(f.card->testButton()->isEnabled());
    QCOMPARE(f.card->summary(), QStringLiteral("base model, ready"));
    QVERIFY(f.base.settings.autoDownload());
    // No request reached the server, so the model came from the assets.
    QVERIFY(f.models.server.requests().isEmpty());
    snapAtTextSizes(&f.window, "card-ready");
  }

  // The user picks a size with the keyboard, starts the download, thinks better of it and
  // cancels, starts it again and lets it finish; transcriptions then use that model, and the
  // model in place before can go.
  void aUserPicksASizeAndDownloadsIt() {
    CardFixture f;
    QVERIFY(f.base.installModelFile());  // a base model already in place
    // holdAtHalf stops the response halfway, so the download can be seen and cancelled.
    f.models.server.setFlags(LoopbackHttpServer::holdAtHalf);
    f.show();
    QTRY_VERIFY(f.card->models()->isEnabled());
    QCOMPARE(f.card->models()->currentData().toString(), QStringLiteral("base"));
    QVERIFY(f.texts().contains(TranscriberCard::kReady));

    f.card->models()->setFocus();
    // Home selects the first entry, tiny, and that alone stores it in settings.
    QTest::keyClick(f.card->models(), Qt::Key_Home);
    QCOMPARE(f.base.settings.model(), QStringLiteral("tiny"));
    QTRY_VERIFY(f.card->readyButton()->isActive());
    QCOMPARE(f.card->summary(), QStringLiteral("tiny model, not on this computer yet"));
    // Every test model has the served file's size, so labels use that size.
    const QString baseLabel = TranscriberSetup::labelOf("base", QFileInfo(ModelServer::served).size());
    QTRY_VERIFY(f.texts().contains(TranscriberCard::alsoHereText(baseLabel)));

    const QString mb = QString::number(QFileInfo(ModelServer::served).size() / 1'000'000);
    QTest::mouseClick(f.card->readyButton(), Qt::LeftButton);
    // Whole MB of 1,000,000 at the halfway hold: a served size of 3,000,000 bytes reads
    // "Downloading… 1 of 3 MB".
    QTRY_VERIFY(f.texts().contains(QStringLiteral("Downloading… %1 of %2 MB").arg(QFileInfo(ModelServer::served).size() / 2'000'000).arg(mb)));
    QVERIFY(f.card->cancelButton()->isVisible());
    QVERIFY(!f.card->models()->isEnabled());
    snapAtTextSizes(&f.window, "card-downloading");
    QTest::mouseClick(f.card->cancelButton(), Qt::LeftButton);
    QTRY_VERIFY(f.card->readyButton()->isActive());
    QVERIFY(!f.card->cancelButton()->isVisible());
    // Cancelling must leave no partial file and, below, no error text.
    QVERIFY(!QFile::exists(f.base.dir.path() + "/support/ggml-tiny.bin.part"));
    QVERIFY(!f.texts().join('\n').contains("Could not"));

    // Releasing the hold lets the second attempt run to the end.
    f.models.server.release();
    QTest::mouseClick(f.card->readyButton(), Qt::LeftButton);
    QTRY_VERIFY(f.texts().contains(TranscriberCard::kReady));
    QCOMPARE(f.card->summary(), QStringLiteral("tiny model, ready"));
    QTRY_VERIFY(f.card->testButton()->isEnabled());
    f.base.script->text = [](const QString&) { return QStringLiteral("heard with tiny"); };
    QCOMPARE(awaitTask(f.whisper.transcribe(_speech)), QStringLiteral("heard with tiny"));
    // modelNames shows the engine loaded tiny and nothing else.
    QCOMPARE(f.base.script->modelNames, QStringList{"tiny"});

    // base, still on disk from before, gets a remove button once another model is chosen.
    QPushButton* remove = f.card->removeButton("base");
    QVERIFY(remove);
    snap(&f.window, "card-other-model-here");
    remove->click();
    QTRY_VERIFY(!f.card->removeButton("base"));
    // The question used the same label as the list; askRemove answers yes, so base's file goes and
    // tiny's stays.
    QCOMPARE(f.removalsAsked, QStringList{baseLabel});
    QVERIFY(!QFile::exists(f.modelPath()));
    QVERIFY(QFile::exists(f.base.dir.path() + "/support/ggml-tiny.bin"));
  }

  // English-only models are offered while the language is English or left to the
  // transcriber; choosing one sets English.
  void englishOnlyModelsFollowTheLanguage() {
    CardFixture f;
    f.show();
    QTRY_VERIFY(f.card->languages()->isEnabled());
    const int french = f.card->languages()->findData("fr");
    f.card->languages()->setCurrentIndex(french);
    emit f.card->languages()->activated(french);
    const auto enabledOf = [&f](const QString& name) {
      for (const TranscriberSetup::Choice& choice : f.card->setup().choices()) {
        if (choice.name == name) return choice.enabled;
      }
      return false;
    };
    QVERIFY(enabledOf("tiny"));
    // English-only sizes are disabled while French is the language.
    QVERIFY(!enabledOf("tiny.en"));

    const int english = f.card->languages()->findData("en");
    f.card->languages()->setCurrentIndex(english);
    emit f.card->languages()->activated(english);
    QVERIFY(enabledOf("tiny.en"));
    f.card->setup().choose("tiny.en");
    // After choosing tiny.en, switching to auto is expected to leave both settings and the combo
    // on plain tiny.
    f.card->languages()->setCurrentIndex(f.card->languages()->findData("auto"));
    emit f.card->languages()->activated(f.card->languages()->currentIndex());
    QCOMPARE(f.base.settings.model(), QStringLiteral("tiny"));
    QCOMPARE(f.card->models()->currentData().toString(), QStringLiteral("tiny"));
  }

  void withoutFfmpegTheTestWaits() {
    // Declared before the fixture, so it outlives it and is in effect when the transcriber is
    // built.
    NoFfmpegOnPath noFfmpeg;
    CardFixture f;
    QVERIFY(f.base.installModelFile());
    f.show();
    QTRY_VERIFY(f.texts().contains(TranscriberCard::kReady));
    // The model is ready, yet the test button stays disabled while ffmpeg is missing.
    QTRY_VERIFY(f.texts().contains(WhisperTranscriber::ffmpegMissingText()));
    QVERIFY(!f.card->testButton()->isEnabled());
    snapAtTextSizes(&f.window, "card-no-ffmpeg");
  }

  // Without the model in the program's assets the card says where it looks and takes a
  // model file the user chooses, checked by its header; anything else changes nothing.
  void aChosenModelFileIsCheckedAndPutInPlace_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("ready");
    QTest::newRow("a whisper.cpp model") << "tiny" << true;
    QTest::newRow("a sound file") << "speech" << false;
    QTest::newRow("a model cut after its magic") << "cut" << false;
  }
  void aChosenModelFileIsCheckedAndPutInPlace() {
    QFETCH(QString, file);
    QFETCH(bool, ready);
    CardFixture f;
    f.show();
    QTRY_VERIFY(f.card->chooseButton()->isVisible());
    // The card names where it looks, in the platform's separators.
    QVERIFY(f.texts().join('\n').contains(QDir::toNativeSeparators(f.modelPath())));

    f.chosen = f.base.dir.filePath("chosen model.bin");
    QVERIFY(writeTinyWhisperModel(f.chosen));
    // QFile::copy won't overwrite an existing file, so the WAV is copied aside, the model removed,
    // and the copy renamed into place.
    if (file == "speech") QVERIFY(QFile::copy(_speech, f.chosen + ".wav") && QFile::remove(f.chosen) &&
                                  QFile::rename(f.chosen + ".wav", f.chosen));
    if (file == "cut") QVERIFY(QFile::resize(f.chosen, 8));
    f.card->chooseButton()->click();
    if (ready) {
      QTRY_VERIFY(f.texts().contains(TranscriberCard::kReady));
      QCOMPARE(readAll(f.modelPath()), readAll(f.chosen));
      QVERIFY(f.card->testButton()->isEnabled());
    } else {
      // Even the truncated model is reported as not a model, and rejection leaves no file where
      // the card looks.
      QTRY_VERIFY(f.texts().contains(ModelFileImport::kNotAModel));
      QVERIFY(!QFile::exists(f.modelPath()));
      QVERIFY(f.card->chooseButton()->isVisible());
      snap(&f.window, "card-wrong-file-" + file);
    }
    QVERIFY(!QFile::exists(f.modelPath() + ".part"));
  }

  // The test records the microphone into a 16 kHz mono WAV and shows what the transcriber
  // made of it; the file is gone when the dialog closes.
  void theTestWritesDownWhatWasSaid_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("shown");
    QTest::newRow("words") << "one two three" << "one two three";
    QTest::newRow("nothing heard") << "" << QString(WhisperTestView::kNothingHeard);
  }
  void theTestWritesDownWhatWasSaid() {
    REQUIRE_PULSE_SERVER();
    QFETCH(QString, answer);
    QFETCH(QString, shown);
    CardFixture f;
    QVERIFY(f.base.installModelFile());
    std::pair<int, int> format;
    // The engine double reads the recorded WAV's format before answering, so the format can be
    // checked afterwards.
    f.base.script->text = [&](const QString& path) {
      format = wavFormat(readAll(path));
      return answer;
    };
    f.show();
    QTRY_VERIFY(f.card->testButton()->isEnabled());
    MicFeed feed(_speech);
    f.card->testButton()->click();
    QTRY_VERIFY(f.testView());
    QPointer<WhisperTestView> view = f.testView();
    // answer.left(3) keeps screenshot names apart: "one" for words, empty for nothing heard.
    snapSteps(&f.window, view->run(), "test-" + answer.left(3) + "-");
    QVERIFY(view->statusText().startsWith(QStringLiteral("Say something now… ")));
    // Focus starts on Cancel, so the later check shows it moves to Close when that button appears.
    shownButton(view, "Cancel")->setFocus();
    // A long timeout, since recording plus transcription can take many seconds.
    QTRY_COMPARE_WITH_TIMEOUT(view->run()->step(), WhisperTestRun::Step::done, 30000);
    QCOMPARE(view->statusText(), shown);
    // The keys stay in the dialog: its new button has them (once the layout has shown it).
    QTRY_COMPARE(QApplication::focusWidget(), shownButton(view, "Close"));
    QCOMPARE(format, (std::pair<int, int>(16000, 1)));
    const QString file = view->run()->file();
    QVERIFY(QFileInfo(file).fileName().startsWith("whisper_test_"));
    // Popping destroys the page and dialog; the QPointer going null confirms it before the file
    // check.
    f.navigator->pop();
    QTRY_VERIFY(!view);
    QVERIFY(!QFile::exists(file));
  }

  void noMicrophoneShowsTheFailure() {
    CardFixture f;
    auto script = std::make_shared<ScriptedMicRecorder::Script>();
    script->permission = false;
    // A recorder refused permission stands in for a missing microphone.
    f.makeMic = [script] { return std::make_unique<ScriptedMicRecorder>(script); };
    QVERIFY(f.base.installModelFile());
    f.show();
    QTRY_VERIFY(f.card->testButton()->isEnabled());
    f.card->testButton()->click();
    QTRY_VERIFY(f.testView());
    QTRY_COMPARE(f.testView()->run()->step(), WhisperTestRun::Step::failed);
    QCOMPARE(f.testView()->statusText(), "The transcriber could not run: No microphone was found. Connect one, or "
                                         "choose one in your system's sound settings.");
    QVERIFY(!f.testView()->run()->isTicking());
    snap(&f.window, "test-failed");
    // The recorder was never started, since permission failed first.
    QCOMPARE(script->starts, 0);
  }

  void closingWhileRecordingLeavesNothing() {
    REQUIRE_PULSE_SERVER();
    CardFixture f;
    QVERIFY(f.base.installModelFile());
    f.show();
    QTRY_VERIFY(f.card->testButton()->isEnabled());
    f.card->testButton()->click();
    QTRY_VERIFY(f.testView());
    QPointer<WhisperTestRun> run = f.testView()->run();
    // Waits up to 12 s for the countdown to begin.
    QTRY_VERIFY_WITH_TIMEOUT(run->isTicking(), 12000);
    const QString file = run->file();
    // The recording exists before Cancel, so its absence afterwards shows the cancel removed it.
    QTRY_VERIFY(QFile::exists(file));
    QPushButton* cancel = shownButton(f.testView(), "Cancel");
    QVERIFY(cancel);
    cancel->click();
    QTRY_VERIFY(!run);
    QVERIFY(!QFile::exists(file));
    // Nothing comes back to life after the second the countdown would have ticked.
    QTest::qWait(1500);
    QVERIFY(!QFile::exists(file));
    // The engine was never called, so no transcription ran after Cancel.
    QVERIFY(f.base.script->calls.isEmpty());
  }
};

// A full QApplication rather than QTEST_GUILESS_MAIN, since the card and its dialogs are widgets.
int main(int argc, char** argv) {
  QApplication application(argc, argv);
  TranscriberCardTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "transcriber_card_test.moc"
