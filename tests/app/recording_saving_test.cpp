#include "app/recording_card.h"
#include "app/recordings_library.h"
#include "app/recordings_page.h"
#include "app/transcript_section.h"
#include "audio_editor/audio_shrink.h"
#include "chunked_transcriber/recording_transcripts.h"
#include "ffmpeg/media_conversion.h"
#include "media/audio_save_quality.h"
#include "media/now_playing.h"
#include "media/one_playing.h"
#include "media/saved_recordings.h"
#include "media/share_sheet.h"
#include "platform/audio/audio_engine.h"
#include "platform/ffmpeg_runner.h"
#include "platform/preferences.h"
#include "sound_recorder/active_recording.h"
#include "support/await_task.h"
#include "support/home_rig.h"
#include "support/media_fixtures.h"
#include "support/scripted_transcriber.h"
#include "support/unwritable.h"
#include "ui/dialogs/kelvo_dialog_frame.h"
#include "ui/dialogs/kelvo_menu_sheet.h"
#include "ui/kit/lazy_column.h"
#include "ui/kit/motion.h"
#include "ui/navigator/navigator.h"
#include "ui/navigator/overlay.h"
#include "ui/notification/notification_bar.h"

#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QStandardPaths>
#include <QtTest>

#include <memory>

#include <unistd.h>

namespace {
QByteArray contentOf(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

// Stands for the user in the file-save dialog: each time, notes the name offered and answers
// with `answer` (none: the dialog is cancelled).
struct FileSaveDialog {
  std::optional<QString> answer;
  QStringList offered;
  AskWhereToSave function() {
    return [this](QString suggested) -> QCoro::Task<std::optional<QString>> {
      offered << suggested;
      co_return answer;
    };
  }
};

// Stands for the system's share sheet and file manager: keeps what it was handed, with the
// bytes of each file read at once, and the files it was asked to show in their folders.
struct RecordedShareSheet : ShareSheet {
  struct Handed {
    QString path;
    QString name;
    QString mimeType;
    QByteArray bytes;
  };
  QList<Handed> handed;
  QStringList shown;
  QCoro::Task<void> share(QWidget*, QList<SharedFile> files) override {
    for (const SharedFile& file : files)
      handed.append({file.path, QFileInfo(file.path).fileName(), file.mimeType, contentOf(file.path)});
    co_return;
  }
  QCoro::Task<bool> showInFileManager(QString path) override {
    shown << path;
    co_return true;
  }
};

// The home list over a folder of the test's, with saving's parts all the test's own: the file
// dialog and the share sheet are the doubles above; the setting, the saved list and the
// scratch folder of smaller copies are real files under the test's folder.
struct Home : HomeRig {
  Home(const QString& root, int quality)
      : HomeRig(root + "/recordings"), preferences(root + "/preferences.json"), qualitySetting(preferences) {
    qualitySetting.set(quality);
    conversion = std::make_unique<MediaConversion>(runner, root + "/scratch");
    shrink = std::make_unique<AudioShrink>(*conversion);
    saved = std::make_unique<SavedRecordings>(root + "/saved_to_phone.txt");
    open([this](RecordingsPage* page) {
      page->setSavingParts({saveDialog.function(), &sheet, saved.get(), &qualitySetting, shrink.get(), &recording});
    });
  }
  ~Home() override { close(); }

  // What the banner on show says; an earlier test's banner went with its window.
  QString said() const {
    return NotificationBar::currentEntry() ? NotificationBar::currentText().value_or(QString()) : QString();
  }

  Preferences preferences;
  AudioSaveQuality qualitySetting;
  FfmpegRunner runner;
  std::unique_ptr<MediaConversion> conversion;
  std::unique_ptr<AudioShrink> shrink;
  std::unique_ptr<SavedRecordings> saved;
  ActiveRecording recording{ActiveRecording::Parts{}};
  FileSaveDialog saveDialog;
  RecordedShareSheet sheet;
};

// `seconds` of noise as mono AAC at `bitsPerSecond`, or as 16-bit WAV when it is 0.
bool noise(const QString& path, int seconds, int bitsPerSecond) {
  QStringList arguments{"-f",  "lavfi", "-i", QStringLiteral("anoisesrc=color=pink:duration=%1").arg(seconds),
                        "-ac", "1"};
  if (bitsPerSecond > 0) {
    arguments << "-c:a"
              << "aac"
              << "-b:a" << QString::number(bitsPerSecond);
  } else {
    arguments << "-ar"
              << "44100"
              << "-c:a"
              << "pcm_s16le";
  }
  return MediaFixtures::ffmpeg(arguments, path);
}

// The average bit rate of a media file, as ffprobe-free as the program measures it.
int rateOf(const QString& path) {
  FfmpegRunner runner;
  MediaConversion conversion(runner);
  AudioShrink shrink(conversion);
  const std::optional<ShrinkMeasure> measure = awaitTask(shrink.measure(path));
  return measure ? measure->bitsPerSecond : -1;
}

QStringList filesIn(const QString& folder) {
  return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}
}  // namespace

// "Save a copy…", its smaller copy and "Share" as the home list runs them, with real files,
// real ffmpeg and the user's answers standing in for the dialogs the desktop draws.
class RecordingSavingTest : public QObject {
  Q_OBJECT
 private:
  std::unique_ptr<QTemporaryDir> _temp;
  QString _root;
  QString _folder;

 private slots:
  void initTestCase() { Motion::setEnabled(false); }

  void init() {
    _temp = std::make_unique<QTemporaryDir>();
    _root = _temp->path();
    _folder = _root + "/recordings";
    QVERIFY(QDir().mkpath(_root + "/phone"));
  }

  void savingCopiesAtTheChosenQuality_data() {
    QTest::addColumn<int>("quality");
    QTest::addColumn<QString>("recording");
    QTest::addColumn<int>("ownRate");  // 0: a WAV
    QTest::addColumn<bool>("answered");
    QTest::addColumn<QString>("suggested");
    QTest::addColumn<int>("savedRateBelow");  // 0: saved unchanged
    QTest::addRow("as recorded: the file itself") << 0 << "Talk.wav" << 0 << true << "Talk.wav" << 0;
    QTest::addRow("Standard over 35,555 b/s or less: the file itself")
        << 32000 << "Talk.m4a" << 32000 << true << "Talk.m4a" << 0;
    QTest::addRow("Standard over a WAV: an .m4a copy") << 32000 << "Talk.wav" << 0 << true << "Talk.m4a" << 40000;
    QTest::addRow("a stored rate of no step") << 20000 << "Talk.wav" << 0 << true << "Talk.m4a" << 28000;
    QTest::addRow("cancelled") << 32000 << "Talk.wav" << 0 << false << "Talk.m4a" << 0;
  }
  void savingCopiesAtTheChosenQuality() {
    QFETCH(int, quality);
    QFETCH(QString, recording);
    QFETCH(int, ownRate);
    QFETCH(bool, answered);
    QFETCH(QString, suggested);
    QFETCH(int, savedRateBelow);
    const QString path = _folder + "/" + recording;
    QVERIFY(noise(path, 10, ownRate));
    const QByteArray original = contentOf(path);
    Home home(_root, quality);
    const QString chosen = _root + "/phone/" + suggested;
    home.saveDialog.answer = answered ? std::optional(chosen) : std::nullopt;
    QTRY_VERIFY(home.card(path));
    home.card(path)->setFocus(Qt::TabFocusReason);
    QTest::keyClick(home.card(path), Qt::Key_S, Qt::ControlModifier);
    QTRY_COMPARE_WITH_TIMEOUT(home.saveDialog.offered, QStringList{suggested}, 30000);
    if (answered) {
      // Where it went, and the way there.
      QTRY_COMPARE_WITH_TIMEOUT(home.said(), "Saved to " + QDir::toNativeSeparators(_root + "/phone"), 30000);
      QVERIFY(bannerButton("Show in folder"));
      bannerButton("Show in folder")->click();
      QTRY_COMPARE(home.sheet.shown, QStringList{chosen});
      if (savedRateBelow == 0) {
        QCOMPARE(contentOf(chosen), original);
      } else {
        const int rate = rateOf(chosen);
        QVERIFY2(rate > 10000 && rate < savedRateBelow, qPrintable(QString::number(rate)));
      }
      QTRY_VERIFY(awaitTask(home.saved->wasSaved(path)));
    } else {
      QTest::qWait(200);
      QVERIFY(filesIn(_root + "/phone").isEmpty());
      QVERIFY(!awaitTask(home.saved->wasSaved(path)));
    }
    // The recording stays as recorded; a smaller copy is gone once the save is over.
    QCOMPARE(contentOf(path), original);
    QTRY_VERIFY(filesIn(_root + "/scratch/").isEmpty());
    QVERIFY(!home.recording.saving().value());
  }

  void aSaveThatFailsSaysWhyAndLeavesTheFileThere() {
    const QString path = _folder + "/Talk.wav";
    QVERIFY(noise(path, 3, 0));
    const QString chosen = _root + "/phone/Talk.m4a";
    QVERIFY(MediaFixtures::bytes(chosen, "the user's own"));
    QVERIFY(setUnwritable(_root + "/phone", true));
    Home home(_root, 32000);
    home.saveDialog.answer = chosen;
    QTRY_VERIFY(home.card(path));
    home.card(path)->setFocus(Qt::TabFocusReason);
    QTest::keyClick(home.card(path), Qt::Key_S, Qt::ControlModifier);
    QTRY_VERIFY_WITH_TIMEOUT(home.said().startsWith("Not saved: Could not write Talk.m4a: "), 30000);
    QVERIFY(setUnwritable(_root + "/phone", false));
    QCOMPARE(contentOf(chosen), QByteArray("the user's own"));
    QCOMPARE(filesIn(_root + "/phone"), QStringList{"Talk.m4a"});
    QTRY_VERIFY(filesIn(_root + "/scratch/").isEmpty());
    QVERIFY(!awaitTask(home.saved->wasSaved(path)));
  }

  void sharingOffersToSaveFirstUntilSaved() {
    const QString path = _folder + "/Talk.m4a";
    QVERIFY(noise(path, 2, 64000));
    Home home(_root, 0);
    home.saveDialog.answer = _root + "/phone/Talk.m4a";
    QTRY_VERIFY(home.card(path));
    home.page->saving().share(path);
    QTRY_VERIFY(home.dialogButton("Just share"));
    home.dialogButton("Just share")->click();
    QTRY_COMPARE(home.sheet.handed.size(), 1);
    // The recording's own file: copied or shown, it is still there after the program closes.
    QCOMPARE(home.sheet.handed.first().path, path);
    QCOMPARE(home.sheet.handed.first().mimeType, QStringLiteral("audio/mp4"));
    QCOMPARE(home.sheet.handed.first().bytes, contentOf(path));
    QVERIFY(home.saveDialog.offered.isEmpty());

    // "Save, then share": saved, then shared; the next share asks nothing.
    home.page->saving().share(path);
    QTRY_VERIFY(home.dialogButton("Save, then share"));
    home.dialogButton("Save, then share")->click();
    QTRY_COMPARE(home.sheet.handed.size(), 2);
    QCOMPARE(home.saveDialog.offered, QStringList{"Talk.m4a"});
    QCOMPARE(contentOf(_root + "/phone/Talk.m4a"), contentOf(path));
    home.page->saving().share(path);
    QTRY_COMPARE(home.sheet.handed.size(), 3);
    QVERIFY(!home.dialogButton("Just share"));

    // A new name counts as never saved.
    const RenameOutcome renamed = awaitTask(home.library->renameFile(path, "Lecture"));
    QVERIFY(renamed.refusal.isEmpty());
    home.page->saving().share(_folder + "/Lecture.m4a");
    QTRY_VERIFY(home.dialogButton("Just share"));
    home.dialogButton("Just share")->click();
    QTRY_COMPARE(home.sheet.handed.size(), 4);
    QCOMPARE(home.sheet.handed.last().name, QStringLiteral("Lecture.m4a"));
  }

  void saveThenShareStillSharesWhenTheSaveIsCancelled() {
    const QString path = _folder + "/Talk.m4a";
    QVERIFY(noise(path, 2, 64000));
    Home home(_root, 0);
    QTRY_VERIFY(home.card(path));
    home.page->saving().share(path);
    QTRY_VERIFY(home.dialogButton("Save, then share"));
    home.dialogButton("Save, then share")->click();
    QTRY_COMPARE(home.sheet.handed.size(), 1);
    QCOMPARE(home.saveDialog.offered, QStringList{"Talk.m4a"});
    QVERIFY(!home.said().startsWith("Saved to "));
    QVERIFY(!awaitTask(home.saved->wasSaved(path)));
  }

  void theSmallerCopyIsChosenOnTheSheet() {
    const QString path = _folder + "/Talk.wav";
    QVERIFY(noise(path, 10, 0));
    Home home(_root, 0);
    const QString chosen = _root + "/phone/Talk.m4a";
    home.saveDialog.answer = chosen;
    QTRY_VERIFY(home.card(path));
    home.card(path)->setFocus(Qt::TabFocusReason);
    QTest::keyClick(home.card(path), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    KelvoMenuSheet* sheet = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((sheet = home.navigator->findChild<KelvoMenuSheet*>()), 30000);
    QCOMPARE(sheet->tiles().size(), 8);  // "Choose the size", then all seven steps
    QCOMPARE(sheet->tiles().first()->accessibleName(), QStringLiteral("Choose the size"));
    KelvoMenuSheetTile* data = sheet->tiles().at(2);
    QCOMPARE(data->accessibleName(), QStringLiteral("Data saver"));
    data->activate();
    QTRY_COMPARE_WITH_TIMEOUT(home.saveDialog.offered, QStringList{"Talk.m4a"}, 30000);
    QTRY_COMPARE_WITH_TIMEOUT(home.said(), "Saved to " + QDir::toNativeSeparators(_root + "/phone"), 30000);
    const int rate = rateOf(chosen);
    QVERIFY2(rate > 10000 && rate < 24000, qPrintable(QString::number(rate)));
    QTRY_VERIFY(filesIn(_root + "/scratch/").isEmpty());
  }

  void theWordsAreSharedAsAFile() {
    const QString path = _folder + "/Talk.m4a";
    QVERIFY(noise(path, 1, 64000));
    Home home(_root, 0);
    awaitTask(home.library->saveWords(path, "Grüße aus Köln"));
    QTRY_VERIFY(home.card(path) && home.card(path)->words().text);
    TranscriptSection* words = home.card(path)->transcript();
    words->textRow()->activate();
    QVERIFY(words->shareButton()->isVisibleTo(home.card(path)));
    words->shareButton()->click();
    QTRY_COMPARE(home.sheet.handed.size(), 1);
    // A file only as a copy: in the cache folder, where it outlives the program and the next
    // share, until the next start.
    const QString shared =
        QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + "/Kelvo/shared/Talk.txt";
    QCOMPARE(home.sheet.handed.first().path, shared);
    QCOMPARE(home.sheet.handed.first().mimeType, QStringLiteral("text/plain"));
    QCOMPARE(home.sheet.handed.first().bytes, QStringLiteral("Grüße aus Köln").toUtf8());
    home.page->saving().share(path);
    QTRY_VERIFY(home.dialogButton("Just share"));
    home.dialogButton("Just share")->click();
    QTRY_COMPARE(home.sheet.handed.size(), 2);
    QCOMPARE(contentOf(shared), QStringLiteral("Grüße aus Köln").toUtf8());
  }
};

QTEST_MAIN(RecordingSavingTest)
#include "recording_saving_test.moc"
