#include "platform/audio/audio_test_support.h"
#include "platform/child_process.h"
#include "base/one_shot.h"
#include "support/await_task.h"
#include "support/scripted_mic_recorder.h"
#include "support/whisper_doubles.h"
#include "support/screenshots.h"
#include "tiny_whisper_model.h"
#include "transcriber/model_file_import.h"
#include "transcriber/transcriber_card.h"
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
  QCoro::Task<QByteArray> load(QString key) const override {
    co_await gate.future();
    co_return co_await AssetBundle::load(std::move(key));
  }
  void release() { gate.complete(); }
  mutable OneShot<void> gate;
};

// A transcriber over the engine double in its own folders, and the card over it on a
// navigator in a shown window, so its dialogs have somewhere to open.
struct CardFixture {
  WhisperFixture base;
  GatedAssets assets{base.dir.path() + "/assets"};
  WhisperTranscriber whisper{
      [this] { return std::make_unique<EngineDouble>(base.script, base.dir.path() + "/support"); }, base.settings,
      assets};
  Preferences foldPreferences{base.dir.path() + "/folds.json"};
  KelvoFolds folds{foldPreferences};
  QString chosen;  // what the user picks in the open dialog; empty: nothing
  WhisperTestRun::MicFactory makeMic = &platformMicRecorder;
  QWidget window;
  Navigator* navigator = new Navigator(&window);
  QPointer<TranscriberCard> card;

  void show() {
    window.resize(480, 900);
    navigator->setGeometry(window.rect());
    TranscriberCard::Parts parts;
    parts.whisper = &whisper;
    parts.settings = &base.settings;
    parts.folds = &folds;
    parts.makeMic = makeMic;
    folds.set(TranscriberCard::kFoldKey, true);
    // Stands for the user picking a file in the open dialog.
    parts.chooseModel = [this](QWidget*) -> QCoro::Task<std::optional<QString>> {
      co_return chosen.isEmpty() ? std::nullopt : std::optional<QString>(chosen);
    };
    navigator->push(new PageRoute([this, parts] {
      auto* page = new QWidget();
      auto* column = new QVBoxLayout(page);
      column->addWidget(card = new TranscriberCard(parts));
      column->addStretch(1);
      return page;
    }));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
  }
  QString modelPath() const { return base.modelPath(); }
  QStringList texts() const { return card->shownTexts(); }
  WhisperTestView* testView() const { return window.findChild<WhisperTestView*>(); }
};

QPushButton* shownButton(QWidget* inside, const QString& label) {
  for (QPushButton* button : inside->findChildren<QPushButton*>()) {
    if (button->text() == label && button->isVisible()) return button;
  }
  return nullptr;
}

// Pictures of the test dialog at each step it reaches.
void snapSteps(QWidget* window, WhisperTestRun* run, const QString& prefix) {
  static const QStringList names{"recording", "transcribing", "done", "failed"};
  auto last = std::make_shared<int>(-1);
  QObject::connect(run, &WhisperTestRun::changed, window, [window, run, prefix, last] {
    const int step = int(run->step());
    if (step == *last) return;
    *last = step;
    snap(window, prefix + names.at(step));
  });
  snap(window, prefix + names.at(int(run->step())));
}

QByteArray readAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The sample rate and channels in a WAV file's format chunk.
std::pair<int, int> wavFormat(const QByteArray& wav) {
  const int at = wav.indexOf("fmt ");
  if (at < 0 || wav.size() < at + 16) return {0, 0};
  const auto* p = reinterpret_cast<const uchar*>(wav.constData() + at + 8);
  return {int(qFromLittleEndian<quint32>(p + 4)), int(qFromLittleEndian<quint16>(p + 2))};
}
}  // namespace

class TranscriberCardTest : public QObject {
  Q_OBJECT
private:
  QTemporaryDir _folder;
  QString _speech;

private slots:
  void initTestCase() {
    Motion::setEnabled(false);
    KelvoStyle::install(*qApp);
    _speech = _folder.filePath("speech.wav");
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
    QCOMPARE(f.card->summary(), QStringLiteral("base model, getting ready"));
    snapAtTextSizes(&f.window, "card-no-model");

    f.card->languages()->setCurrentIndex(2);
    emit f.card->languages()->activated(2);
    QCOMPARE(f.base.settings.language(), QStringLiteral("es"));
  }

  // The card joins the install that start-up began and shows it until the copy ends.
  void joinsTheInstallOfStartUp() {
    CardFixture f;
    QVERIFY(MediaFixtures::bytes(f.assets.pathOf(modelAssetKey(TranscriptionModel::base)), "model bytes"));
    QCoro::Task<> installing = f.whisper.ensureDefaultModel();
    QTRY_VERIFY(f.whisper.isInstalling(TranscriptionModel::base));
    f.show();
    QTRY_COMPARE(f.card->readyButton()->label(), TranscriberCard::kGettingReady);
    QVERIFY(f.texts().contains(QStringLiteral("Downloading… 0 of 60 MB")));
    QVERIFY(!f.card->testButton()->isEnabled());
    QVERIFY(!f.card->readyButton()->isActive());
    snapAtTextSizes(&f.window, "card-getting-ready");

    f.assets.release();
    QTRY_VERIFY(f.texts().contains(TranscriberCard::kReady));
    QTRY_VERIFY(installing.isReady());
    QVERIFY(f.card->testButton()->isEnabled());
    QCOMPARE(f.card->summary(), QStringLiteral("base model, ready"));
    QVERIFY(f.base.settings.autoDownload());
    snapAtTextSizes(&f.window, "card-ready");
  }

  void withoutFfmpegTheTestWaits() {
    NoFfmpegOnPath noFfmpeg;
    CardFixture f;
    QVERIFY(f.base.installModelFile());
    f.show();
    QTRY_VERIFY(f.texts().contains(TranscriberCard::kReady));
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
    QVERIFY(f.texts().join('\n').contains(QDir::toNativeSeparators(f.modelPath())));

    f.chosen = f.base.dir.filePath("chosen model.bin");
    QVERIFY(writeTinyWhisperModel(f.chosen));
    if (file == "speech") QVERIFY(QFile::copy(_speech, f.chosen + ".wav") && QFile::remove(f.chosen) &&
                                  QFile::rename(f.chosen + ".wav", f.chosen));
    if (file == "cut") QVERIFY(QFile::resize(f.chosen, 8));
    f.card->chooseButton()->click();
    if (ready) {
      QTRY_VERIFY(f.texts().contains(TranscriberCard::kReady));
      QCOMPARE(readAll(f.modelPath()), readAll(f.chosen));
      QVERIFY(f.card->testButton()->isEnabled());
    } else {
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
    snapSteps(&f.window, view->run(), "test-" + answer.left(3) + "-");
    QVERIFY(view->statusText().startsWith(QStringLiteral("Say something now… ")));
    shownButton(view, "Cancel")->setFocus();
    QTRY_COMPARE_WITH_TIMEOUT(view->run()->step(), WhisperTestRun::Step::done, 30000);
    QCOMPARE(view->statusText(), shown);
    // The keys stay in the dialog: its new button has them.
    QCOMPARE(QApplication::focusWidget(), shownButton(view, "Close"));
    QCOMPARE(format, (std::pair<int, int>(16000, 1)));
    const QString file = view->run()->file();
    QVERIFY(QFileInfo(file).fileName().startsWith("whisper_test_"));
    f.navigator->pop();
    QTRY_VERIFY(!view);
    QVERIFY(!QFile::exists(file));
  }

  void noMicrophoneShowsTheFailure() {
    CardFixture f;
    auto script = std::make_shared<ScriptedMicRecorder::Script>();
    script->permission = false;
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
    QTRY_VERIFY_WITH_TIMEOUT(run->isTicking(), 12000);
    const QString file = run->file();
    QTRY_VERIFY(QFile::exists(file));
    QPushButton* cancel = shownButton(f.testView(), "Cancel");
    QVERIFY(cancel);
    cancel->click();
    QTRY_VERIFY(!run);
    QVERIFY(!QFile::exists(file));
    // Nothing comes back to life after the second the countdown would have ticked.
    QTest::qWait(1500);
    QVERIFY(!QFile::exists(file));
    QVERIFY(f.base.script->calls.isEmpty());
  }
};

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  TranscriberCardTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "transcriber_card_test.moc"
