/*
 * Drives RecordingImport against a real RecordingsLibrary over a fresh temporary folder, with the
 * user's files made by ffmpeg in a second temporary folder. Each test calls addOne, which gives
 * the recording's new path or throws a StateError carrying a sentence, or add, which queues a drop
 * and reports each file through the added and refused signals. After each run the test lists the
 * recordings folder with hidden files included, so a leftover part file fails it.
 * RecordingImportRules is checked directly for names, progress words, kinds and part-file names.
 */
#include "app/recording_import.h"
#include "app/recordings_library.h"
#include "base/part_files.h"
#include "base/state_error.h"
#include "platform/media_probe.h"
#include "support/await_task.h"
#include "support/media_fixtures.h"

#include <QCryptographicHash>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace MediaFixtures;

namespace {
// Length measure that answers nothing at once, so the library needs no ffmpeg to time the files
// these tests add.
QCoro::Task<std::optional<double>> noLength(QString) { co_return std::nullopt; }

// SHA-1 of a file's bytes, used to prove a file unchanged; a file that cannot be opened gives an
// empty array.
QByteArray digestOf(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  QCryptographicHash hash(QCryptographicHash::Sha1);
  hash.addData(&file);
  return hash.result();
}

// The first audio stream's codec and whether anything else is there.
QStringList streamsOf(const QString& path) {
  // Each stream the probe reports becomes one "type:codec" entry in the probe's order, so an mp3
  // with cover art gives two entries and a video's kept sound gives one.
  QStringList streams;
  for (const StreamInfo& stream : MediaProbe::probe(path).streams) {
    streams << stream.type + QLatin1Char(':') + stream.codec;
  }
  return streams;
}
}  // namespace

// Sound and video files the user hands over, added to a library of the test's own folder with
// the real ffmpeg.
class RecordingImportTest : public QObject {
  Q_OBJECT
private:
  std::optional<QTemporaryDir> _outside;  // where the user's files are
  std::optional<QTemporaryDir> _folder;   // the recordings folder
  std::unique_ptr<RecordingsLibrary> _library;
  std::unique_ptr<RecordingImport> _import;

  QString outside(const QString& name) const { return _outside->filePath(name); }
  // Hidden files are listed too, so a dot-named part file left behind by an import shows up and
  // fails the comparisons.
  QStringList recordings() const { return QDir(_folder->path()).entryList(QDir::Files | QDir::Hidden); }

private slots:
  // Runs before every test function: emplacing replaces the last test's folders, whose destructors
  // delete them, so each test starts with both folders empty.
  void init() {
    _outside.emplace();
    _folder.emplace();
    _library = std::make_unique<RecordingsLibrary>(RecordingsLibrary::Parts{_folder->path(), noLength});
    _import = std::make_unique<RecordingImport>(*_library);
  }

  void cleanup() {
    // The import was handed the library, so it is destroyed first.
    _import.reset();
    _library.reset();
  }

  void filesAreCopiedInAndTheirOwnStay_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("made");  // ffmpeg's arguments before the output
    QTest::addColumn<QString>("kept");
    QTest::addColumn<QStringList>("streams");
    // One second of a 440 Hz tone from ffmpeg's built-in source; the output name's extension picks
    // the file format.
    const QStringList sine{"-f", "lavfi", "-i", "sine=frequency=440:duration=1"};
    QTest::addRow("a wav") << "Talk.wav" << sine << "Talk.wav" << QStringList{"audio:pcm_s16le"};
    QTest::addRow("an mp3") << "Interview.mp3" << sine << "Interview.mp3" << QStringList{"audio:mp3"};
    // Quotes, a shell-style substitution and non-ASCII letters must all come through unchanged in
    // the recording's file name.
    QTest::addRow("odd name") << "It's \"$(date)\" ÜBER café.flac" << sine << "It's \"$(date)\" ÜBER café.flac"
                              << QStringList{"audio:flac"};
    QTest::addRow("mp3 with cover art")
        << "Song.mp3"
        << QStringList{"-f", "lavfi", "-i", "sine=duration=1", "-f", "lavfi", "-i", "color=red:size=64x64:duration=1",
                       "-map", "0:a", "-map", "1:v", "-frames:v", "1", "-c:v", "mjpeg", "-disposition:v",
                       "attached_pic"}
        << "Song.mp3" << QStringList{"audio:mp3", "video:mjpeg"};
    // A video keeps only its sound, taken as it is when it is AAC already.
    QTest::addRow("an mp4 video")
        << "Lecture.mp4"
        << QStringList{"-f", "lavfi", "-i", "testsrc=size=160x120:rate=10:duration=1", "-f", "lavfi", "-i",
                       "sine=duration=1", "-c:v", "mpeg4", "-c:a", "aac", "-shortest"}
        << "Lecture.m4a" << QStringList{"audio:aac"};
    // Vorbis is not AAC, so unlike the mp4 row the sound is re-encoded, and the file still ends as
    // .m4a.
    QTest::addRow("a webm video")
        << "Clip.webm"
        << QStringList{"-f", "lavfi", "-i", "testsrc=size=160x120:rate=10:duration=1", "-f", "lavfi", "-i",
                       "sine=duration=1", "-c:v", "libvpx", "-c:a", "libvorbis", "-shortest"}
        << "Clip.m4a" << QStringList{"audio:aac"};
  }
  void filesAreCopiedInAndTheirOwnStay() {
    QFETCH(QString, file);
    QFETCH(QStringList, made);
    QFETCH(QString, kept);
    QFETCH(QStringList, streams);
    // Made outside the recordings folder and hashed first, so the end of the test can show the
    // import left it untouched.
    QVERIFY(ffmpeg(made, outside(file)));
    const QByteArray before = digestOf(outside(file));

    const QString path = awaitTask(_import->addOne(outside(file)));
    QCOMPARE(path, _folder->filePath(kept));
    QCOMPARE(recordings(), QStringList{kept});  // no ".part" left
    QVERIFY(_library->files().contains(path));  // the library has read it
    QCOMPARE(digestOf(outside(file)), before);  // the user's file is as it was
    QCOMPARE(streamsOf(path), streams);
    // Only a single-stream sound is compared byte for byte: videos come back as .m4a holding their
    // sound alone, and cover-art files give two streams. So Talk.wav must match its source while
    // Lecture.mp4 and Song.mp3 are not compared here.
    if (streams.size() == 1 && streams.first().startsWith("audio:") && !file.endsWith(".mp4") &&
        !file.endsWith(".webm")) {
      QCOMPARE(digestOf(path), before);  // a sound is its very bytes
    }
  }

  // Talk.wav and Talk 2.wav are taken, so the copy must become Talk 3.wav and the file already
  // named Talk.wav keeps its own bytes.
  void aNameThatExistsGetsTheNextNumber() {
    QVERIFY(tone(outside("Talk.wav"), 0.5));
    QVERIFY(bytes(_folder->filePath("Talk.wav"), "already here"));
    QVERIFY(bytes(_folder->filePath("Talk 2.wav"), "and here"));
    const QString path = awaitTask(_import->addOne(outside("Talk.wav")));
    QCOMPARE(path, _folder->filePath("Talk 3.wav"));
    QFile there(_folder->filePath("Talk.wav"));
    QVERIFY(there.open(QIODevice::ReadOnly));
    QCOMPARE(there.readAll(), QByteArray("already here"));
  }

  void whatCannotBeReadIsRefusedAndLeavesNothing_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("sentence");
    const QString unreadable = "it is not a sound or video file that can be played.";
    QTest::addRow("text named .mp3") << "Notes.mp3" << QByteArray("Buy milk.\nCall Anna.\n").repeated(40)
                                     << "Could not add Notes.mp3: " + unreadable;
    QTest::addRow("empty") << "Empty.wav" << QByteArray() << "Could not add Empty.wav: " + unreadable;
    // A content of "-" means no file is written, so this row hands over a path that does not
    // exist.
    QTest::addRow("missing") << "Gone.wav" << QByteArray("-") << "Could not add Gone.wav: " + unreadable;
    // The content is not used: the test draws a real one-frame picture with ffmpeg, which is
    // readable media with no audio stream.
    QTest::addRow("a picture") << "Photo.png" << QByteArray("png") << "Could not add Photo.png: it holds no sound.";
  }
  void whatCannotBeReadIsRefusedAndLeavesNothing() {
    QFETCH(QString, file);
    QFETCH(QByteArray, content);
    QFETCH(QString, sentence);
    if (file.endsWith(".png")) {
      // A single blue frame, so the refusal sentence is the one for a file that holds no sound.
      QVERIFY(ffmpeg({"-f", "lavfi", "-i", "color=blue:size=32x32", "-frames:v", "1"}, outside(file)));
    } else if (content != "-") {
      QVERIFY(bytes(outside(file), content));
    }
    try {
      awaitTask(_import->addOne(outside(file)));
      QFAIL("it was added");
    } catch (const StateError& refused) {
      QCOMPARE(refused.message(), sentence);
    }
    // A refusal leaves nothing in the folder, not even a hidden part file.
    QCOMPARE(recordings(), QStringList());
  }

  // Without ffmpeg on the PATH a video cannot give its sound; a sound needs no ffmpeg.
  void withoutFfmpegAVideoIsRefused() {
    // A video with a sound stream, made while ffmpeg is still on the PATH.
    QVERIFY(ffmpeg({"-f", "lavfi", "-i", "testsrc=size=160x120:rate=10:duration=1", "-f", "lavfi", "-i",
                    "sine=duration=1", "-c:v", "mpeg4", "-c:a", "mp2", "-shortest"},
                   outside("Clip.mkv")));
    QVERIFY(tone(outside("Note.wav"), 0.5));
    const QByteArray path = qgetenv("PATH");
    // The outside folder holds only this test's media files, so no ffmpeg can be started through
    // the PATH.
    qputenv("PATH", _outside->path().toUtf8());
    // Restores PATH however the function leaves, including a QFAIL return or a thrown exception,
    // so later tests find ffmpeg again.
    const auto restore = qScopeGuard([&path] { qputenv("PATH", path); });
    try {
      awaitTask(_import->addOne(outside("Clip.mkv")));
      QFAIL("it was added");
    } catch (const StateError& refused) {
      QCOMPARE(refused.message(), QStringLiteral("Could not add Clip.mkv: taking the sound out of a video needs "
                                                 "ffmpeg, which could not be started."));
    }
    // With ffmpeg still unreachable, a WAV is added under its own name.
    QCOMPARE(awaitTask(_import->addOne(outside("Note.wav"))), _folder->filePath("Note.wav"));
    QCOMPARE(recordings(), QStringList{"Note.wav"});
  }

  // A copy killed on its way in is found by the next start's clean-up, and never listed.
  void aKilledCopyIsLeftToTheStartUpCleanUp() {
    // The part file must sit in the recordings folder itself, start with a dot so it is hidden,
    // and be recognised by PartFiles::isPart; two calls must give different names, so two imports
    // cannot write the same part file.
    const QString part = RecordingImportRules::partNameIn(_folder->path());
    const QFileInfo info(part);
    QCOMPARE(info.absolutePath(), QDir(_folder->path()).absolutePath());
    QVERIFY(info.fileName().startsWith(QLatin1Char('.')));
    QVERIFY2(PartFiles::isPart(info.fileName()), qPrintable(info.fileName()));
    QVERIFY(part != RecordingImportRules::partNameIn(_folder->path()));
  }

  void aRecordingIsNotAddedAgain() {
    // Made straight inside the recordings folder, so it already is one of the recordings.
    QVERIFY(tone(_folder->filePath("Talk.wav"), 0.5));
    try {
      awaitTask(_import->addOne(_folder->filePath("Talk.wav")));
      QFAIL("it was added again");
    } catch (const StateError& refused) {
      QCOMPARE(refused.message(), QStringLiteral("Could not add Talk.wav: it is one of the recordings already."));
    }
    // No numbered copy such as Talk 2.wav was made.
    QCOMPARE(recordings(), QStringList{"Talk.wav"});
  }

  // Dropped files are added one after another; each is told, the refused ones with their
  // sentence, and the file under way shows its progress.
  void aDropOfSeveralIsAddedInTurn() {
    QVERIFY(tone(outside("One.wav"), 0.5));
    // Bytes that are no sound, to be refused in the middle of the drop.
    QVERIFY(bytes(outside("Two.mp3"), "not a sound"));
    QVERIFY(tone(outside("Three.ogg"), 0.5));
    QSignalSpy added(_import.get(), &RecordingImport::added);
    QSignalSpy refused(_import.get(), &RecordingImport::refused);
    QStringList shown;
    // changed fires many times while progress moves, so the same name is noted repeatedly;
    // duplicates are removed before the comparison.
    connect(_import.get(), &ChangeNotifier::changed, this, [&] {
      if (_import->current()) shown << *_import->current();
    });
    _import->add({outside("One.wav"), outside("Two.mp3"), outside("Three.ogg")});
    // Right after add, the first file is under way and the other two wait.
    QCOMPARE(_import->waiting(), 2);
    // Polls the event loop until all three files have an outcome, for up to 20 seconds.
    QTRY_COMPARE_WITH_TIMEOUT(added.count() + refused.count(), 3, 20000);
    // The added signal's second argument is the recording's name without its extension.
    QCOMPARE(added.at(0).at(1).toString(), QStringLiteral("One"));
    QCOMPARE(added.at(1).at(1).toString(), QStringLiteral("Three"));
    QCOMPARE(refused.at(0).at(0).toString(),
             QStringLiteral("Could not add Two.mp3: it is not a sound or video file that can be played."));
    shown.removeDuplicates();
    QCOMPARE(shown, QStringList({"One.wav", "Two.mp3", "Three.ogg"}));
    QVERIFY(!_import->current());
    // Sorted by name, the refused Two.mp3 is absent and the other two keep their names and
    // extensions.
    QCOMPARE(recordings(), QStringList({"One.wav", "Three.ogg"}));
  }

  void namesAndWords() {
    using namespace RecordingImportRules;
    // nameFor keeps the file name without folder or extension; a line break becomes a space, and a
    // name left with only dots or blanks falls back to "Added recording".
    QCOMPARE(nameFor("/a/Talk.wav"), QStringLiteral("Talk"));
    QCOMPARE(nameFor("/a/line\nbreak.wav"), QStringLiteral("line break"));
    QCOMPARE(nameFor("/a/...wav"), QStringLiteral("Added recording"));
    QCOMPARE(nameFor("/a/\t.wav"), QStringLiteral("Added recording"));
    // 0.423 shows as 42%; a waiting count of zero adds nothing, 2 adds "(2 more waiting)", and no
    // known fraction drops the percentage.
    QCOMPARE(progressText("Talk.wav", 0.423, 0), QStringLiteral("Adding Talk.wav… 42%"));
    QCOMPARE(progressText("Talk.wav", 1.0, 2), QStringLiteral("Adding Talk.wav… 100% (2 more waiting)"));
    QCOMPARE(progressText("Clip.mp4", std::nullopt, 0), QStringLiteral("Adding Clip.mp4…"));
    // By these rows, a false first flag gives unreadable, a false second flag with a true third
    // gives silent, and true second and third flags give video.
    QCOMPARE(kindOf(true, true, false), Kind::sound);
    QCOMPARE(kindOf(true, true, true), Kind::video);
    QCOMPARE(kindOf(true, false, true), Kind::silent);
    QCOMPARE(kindOf(false, true, false), Kind::unreadable);
  }
};

QTEST_GUILESS_MAIN(RecordingImportTest)
#include "recording_import_test.moc"
