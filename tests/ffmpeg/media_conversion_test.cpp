/*
 * Runs MediaConversion against the real ffmpeg. initTestCase makes the input sounds in a temporary
 * folder and puts the scratch folder under a name full of shell metacharacters. Each test gets its
 * own capture of debug log lines through a sink set in init and removed in cleanup. Coroutine
 * tasks are driven to completion with awaitTask, and the results are checked by reading the output
 * back: channels, length, sample rate and size. The tests also check the user-facing failure
 * messages and log lines, cancellation through the shared runner, the probes that must not throw,
 * and the unique scratch names.
 */
#include "audio_editor/sound_effects.h"
#include "audio_editor/sound_graph.h"
#include "audio_editor/sound_steps.h"
#include "audio_editor/sound_wav.h"
#include "base/debug_log.h"
#include "base/scratch_folder.h"
#include "ffmpeg/camera_media_exception.h"
#include "ffmpeg/media_conversion.h"
#include "ffmpeg/tempo_filters.h"
#include "ffmpeg/test_sounds.h"
#include "platform/ffmpeg_runner.h"
#include "support/await_task.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <limits>

using namespace std::chrono_literals;

Q_DECLARE_METATYPE(SoundStep)
Q_DECLARE_METATYPE(EditOptions)
Q_DECLARE_METATYPE(std::optional<qint64>)
Q_DECLARE_METATYPE(std::optional<int>)

namespace {
// SHA-1 of the whole file, compared before and after a run to show the input was left
// byte-for-byte unchanged.
QByteArray digest(const QString& path) {
  QFile file(path);
  file.open(QIODevice::ReadOnly);
  return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1);
}
}  // namespace

class MediaConversionTest : public QObject {
  Q_OBJECT
private:
  // Holds every input and the scratch folder, and removes them when the test object is destroyed.
  QTemporaryDir _folder;
  QString _scratch;
  // Shared with _conversion, so tests can count its running processes and cancel them all.
  FfmpegRunner _runner;
  // Created in initTestCase, once the scratch path is known.
  std::unique_ptr<MediaConversion> _conversion;
  // Debug log lines captured during the current test, emptied in init.
  QStringList _log;

  QString input(const QString& name) const { return _folder.filePath(name); }

  // A working file: 16-bit (or SoundWav refuses it), 44,100 Hz, of the given shape.
  void checkWorkingWav(const QString& path, qint64 ms, int channels, qint64 tolerance = 0) {
    // Decoded through SoundWav, so the check also proves the output is 16-bit. Tolerance is in
    // milliseconds on either side of the expected length.
    const SoundWav wav = awaitTask(SoundWav::read(path));
    QCOMPARE(wav.channels(), channels);
    QVERIFY2(std::abs(wav.durationMs() - ms) <= tolerance,
             qPrintable(QStringLiteral("%1 ms, expected %2").arg(wav.durationMs()).arg(ms)));
    QCOMPARE(awaitTask(_conversion->sampleRate(path)), std::optional<int>(44100));
  }

  // Returns the CameraMediaException message, or a fixed text when the task succeeds, so a
  // comparison shows what happened. Any other exception propagates.
  QString failureOf(QCoro::Task<> task) {
    try {
      awaitTask(std::move(task));
    } catch (const CameraMediaException& error) {
      return error.message();
    }
    return QStringLiteral("(no failure)");
  }

  // Maps an operation name to one MediaConversion call and discards its result. An unknown name
  // runs nothing. The graph keeps the first 500 ms in mono out of a declared 1000 ms.
  QCoro::Task<> runOn(QString operation, QString path) {
    const QStringList inputs{path};
    const QString graph = soundGraph(SoundSteps::keep(0, 500), QStringLiteral("mono"), 1000);
    if (operation == "preview") co_await _conversion->audioPreviewWav(path);
    if (operation == "graph") co_await _conversion->runAudioGraph(inputs, graph, _conversion->fresh("wav"));
    if (operation == "edit") co_await _conversion->editAudio(path, 0ms, 1000ms);
    if (operation == "shrink") co_await _conversion->shrinkAudio(path, 32000);
  }

  // Files only, so listings taken before and after a run show whether anything was left behind.
  QStringList scratchFiles() const { return QDir(_scratch).entryList(QDir::Files); }

private slots:
  // Inputs: ten.wav is 10 s stereo at 44.1 kHz; the 22 kHz file is 2 s mono; pause.wav is 1 s of
  // tone, a 1.5 s gap and 1 s of tone (3.5 s in all); the memo is 1.5 s of AAC at 48 kHz; film.mp4
  // has 1 s of 22,050 Hz sound behind a picture; notes.txt is not media.
  void initTestCase() {
    // Names that a shell would mangle: they must reach ffmpeg untouched.
    _scratch = _folder.filePath(QStringLiteral("scratch it's \"odd\" $(touch pwned) ü"));
    _conversion = std::make_unique<MediaConversion>(_runner, _scratch);
    QVERIFY(TestSounds::tone(input("ten.wav"), 10, 2));
    QVERIFY(TestSounds::tone(input("two at 22 kHz.wav"), 2, 1, 22050));
    QVERIFY(TestSounds::toneWithPause(input("pause.wav"), 1.5));
    QVERIFY(TestSounds::runFfmpeg({"-f", "lavfi", "-i", "sine=sample_rate=48000:duration=1.5", "-c:a", "aac",
                                input("voice 'memo' $(touch pwned) Grüße.m4a")}));
    QVERIFY(TestSounds::video(input("film.mp4"), 22050));
    QFile text(input("notes.txt"));
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write("not a sound at all\n");
  }

  void init() {
    _log.clear();
    // Each test sees only its own lines, so exact counts of log lines can be asserted.
    setDebugLogSink([this](const QString& line) { _log << line; });
  }
  // Removed after each test, so later logging does not land in this object's list.
  void cleanup() { setDebugLogSink(nullptr); }

  // A "pwned" file in the input folder or the working directory would mean a quoted name reached a
  // shell.
  void cleanupTestCase() { QVERIFY(!QFile::exists(input("pwned")) && !QFile::exists("pwned")); }

  // Lengths start from 10,000 ms. Deleting 1,000–2,500 leaves 8,500. Pasting the 2 s second input
  // over 3 s gives 10,000 − 3,000 + 2,000 = 9,000. Speed 2 over 2 s turns 2,000 ms into 1,000,
  // giving 9,000, and a third of the speed stretches 10,000 to 30,000.
  void everyStepRenders_data() {
    QTest::addColumn<SoundStep>("step");
    QTest::addColumn<QString>("layout");
    QTest::addColumn<qint64>("lengthMs");
    QTest::addColumn<int>("channels");
    QTest::addColumn<qint64>("tolerance");
    QTest::addRow("delete 1,000-2,500 ms")
        << SoundSteps::remove(1000, 2500) << "stereo" << qint64(8500) << 2 << qint64(0);
    QTest::addRow("keep 2-5 s") << SoundSteps::keep(2000, 5000) << "stereo" << qint64(3000) << 2 << qint64(0);
    QTest::addRow("silence keeps the length")
        << SoundSteps::silence(1000, 4000) << "stereo" << qint64(10000) << 2 << qint64(0);
    QTest::addRow("insert silence lengthens")
        << SoundSteps::insertSilence(3000, 1500) << "stereo" << qint64(11500) << 2 << qint64(0);
    QTest::addRow("paste 2 s over a 3 s selection")
        << SoundSteps::paste(2000, 5000) << "stereo" << qint64(9000) << 2 << qint64(0);
    QTest::addRow("paste at a point") << SoundSteps::paste(4000, 4000) << "stereo" << qint64(12000) << 2 << qint64(0);
    QTest::addRow("make mono") << SoundSteps::makeMono() << "mono" << qint64(10000) << 1 << qint64(0);
    QTest::addRow("fade in") << SoundSteps::effect(0, 2000, SoundEffects::fadeIn(2000)) << "stereo" << qint64(10000)
                             << 2 << qint64(0);
    QTest::addRow("fade out") << SoundSteps::effect(8000, 10000, SoundEffects::fadeOut(2000)) << "stereo"
                              << qint64(10000) << 2 << qint64(0);
    QTest::addRow("quieter") << SoundSteps::effect(0, 10000, SoundEffects::gain(-3)) << "stereo" << qint64(10000) << 2
                             << qint64(0);
    QTest::addRow("bass and treble") << SoundSteps::effect(1000, 4000, SoundEffects::equalizer(3, -2)) << "stereo"
                                     << qint64(10000) << 2 << qint64(0);
    QTest::addRow("twice as fast over 2 s")
        << SoundSteps::effect(2000, 4000, TempoFilters::speed(2)) << "stereo" << qint64(9000) << 2 << qint64(5);
    QTest::addRow("a third of the speed")
        << SoundSteps::effect(0, 10000, TempoFilters::speed(1.0 / 3)) << "stereo" << qint64(30000) << 2 << qint64(50);
  }
  void everyStepRenders() {
    QFETCH(SoundStep, step);
    QFETCH(QString, layout);
    QFETCH(qint64, lengthMs);
    QFETCH(int, channels);
    QFETCH(qint64, tolerance);
    // The second input differs in rate and channels from the first, as a picked file may.
    const QStringList inputs{input("ten.wav"), input("two at 22 kHz.wav")};
    const QString out = _conversion->fresh("wav");
    awaitTask(_conversion->runAudioGraph(inputs, soundGraph(step, layout, 10000), out));
    checkWorkingWav(out, lengthMs, channels, tolerance);
  }

  void everyFixedEffectRenders_data() {
    QTest::addColumn<QString>("filter");
    QTest::addColumn<qint64>("shortestMs");
    QTest::addColumn<qint64>("longestMs");
    // Every fixed effect gets a row; the expected length is 3,500 ms unless the effect is named
    // below.
    for (const FixedEffect& effect : SoundEffects::fixedEffects()) {
      qint64 shortest = 3500;
      qint64 longest = 3500;
      if (effect.name == "Echo") shortest = longest = 3750;  // the echo's 250 ms tail
      if (effect.name == "Room") shortest = longest = 3610;  // its longest reflection, 110 ms
      if (effect.name == "Remove pauses") {
        shortest = 2000;  // the 1.5 s pause shrinks to what the filter leaves of it
        longest = 3000;
      }
      QTest::addRow("%s", qPrintable(effect.name)) << effect.filter << shortest << longest;
    }
  }
  void everyFixedEffectRenders() {
    QFETCH(QString, filter);
    QFETCH(qint64, shortestMs);
    QFETCH(qint64, longestMs);
    const QStringList inputs{input("pause.wav")};
    const QString out = _conversion->fresh("wav");
    awaitTask(_conversion->runAudioGraph(inputs, soundGraph(SoundSteps::effect(0, 3500, filter), "stereo", 3500), out));
    // Checked against the middle of the range, with half the range as tolerance. Remove pauses is
    // 2,500 ± 500; the others have zero tolerance.
    checkWorkingWav(out, (shortestMs + longestMs) / 2, 2, (longestMs - shortestMs) / 2);
  }

  // The memo's 1.5 s must come back as a mono 44.1 kHz WAV within 30 ms, placed in scratch, with
  // the recording itself unchanged.
  void previewOfAnyRecording() {
    const QString recording = input("voice 'memo' $(touch pwned) Grüße.m4a");
    const QByteArray before = digest(recording);
    const QString wav = awaitTask(_conversion->audioPreviewWav(recording));
    QVERIFY(wav.startsWith(_scratch + "/"));
    QVERIFY(wav.endsWith(".wav"));
    checkWorkingWav(wav, 1500, 1, 30);
    QCOMPARE(digest(recording), before);
  }

  // Only the sound is kept, even though the picture is the first stream.
  void previewTakesOnlyTheSound() {
    const QString wav = awaitTask(_conversion->audioPreviewWav(input("film.mp4")));
    checkWorkingWav(wav, 1000, 1, 30);
  }

  // Every row cuts 1,000–3,000 ms, which is 2 s. Speed 2 halves that to 1 s; half speed doubles it
  // to 4 s; a pitch change with the pitch kept leaves the length alone.
  void finalRender_data() {
    QTest::addColumn<EditOptions>("options");
    QTest::addColumn<qint64>("lengthMs");
    QTest::addRow("defaults") << EditOptions{} << qint64(2000);
    QTest::addRow("twice as fast, pitch kept") << EditOptions{1.5, 2.0, true, 0.0} << qint64(1000);
    QTest::addRow("half speed, an octave up") << EditOptions{1.0, 0.5, false, 12.0} << qint64(4000);
    QTest::addRow("three semitones down") << EditOptions{1.0, 1.0, true, -3.0} << qint64(2000);
  }
  void finalRender() {
    QFETCH(EditOptions, options);
    QFETCH(qint64, lengthMs);
    const QString out = awaitTask(_conversion->editAudio(input("ten.wav"), 1000ms, 3000ms, options));
    QVERIFY(out.endsWith(".m4a"));
    // Read back through the probe, with 50 ms allowed for the encoder's padding at the edges.
    const std::optional<std::chrono::milliseconds> length = awaitTask(_conversion->videoLength(out));
    QVERIFY(length);
    QVERIFY2(std::abs(length->count() - lengthMs) <= 50, qPrintable(QString::number(length->count())));
    QCOMPARE(awaitTask(_conversion->sampleRate(out)), std::optional<int>(44100));
  }

  void smallerCopy_data() {
    QTest::addColumn<int>("bitsPerSecond");
    QTest::addColumn<int>("sampleRate");
    QTest::addRow("128 kbit/s") << 128000 << 44100;
    QTest::addRow("32 kbit/s") << 32000 << 24000;
  }
  // At 128 kbit/s, ten seconds is about 160 KB, well under a fifth of the 10 s stereo 16-bit WAV's
  // roughly 1.76 MB. At 32,000 the rate drops to 24,000 Hz.
  void smallerCopy() {
    QFETCH(int, bitsPerSecond);
    QFETCH(int, sampleRate);
    const QString out = awaitTask(_conversion->shrinkAudio(input("ten.wav"), bitsPerSecond));
    QCOMPARE(awaitTask(_conversion->sampleRate(out)), std::optional<int>(sampleRate));
    QVERIFY(QFileInfo(out).size() < QFileInfo(input("ten.wav")).size() / 5);
  }

  void failedRunsSayWhatFailed_data() {
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("context");
    QTest::addRow("working WAV") << "preview"
                                 << "Could not open the recording to play."
                                 << "preview wav: ";
    QTest::addRow("graph") << "graph"
                           << "Could not change the sound."
                           << "sound edit: ";
    QTest::addRow("final render") << "edit"
                                  << "Could not change the recording."
                                  << "edit audio: ";
    QTest::addRow("smaller copy") << "shrink"
                                  << "Could not make the smaller copy."
                                  << "shrink audio: ";
  }
  // A file that is not media must produce the operation's own user message and exactly one log
  // line that starts with the operation's context and names the file.
  void failedRunsSayWhatFailed() {
    QFETCH(QString, operation);
    QTEST(failureOf(runOn(operation, input("notes.txt"))), "message");
    QCOMPARE(_log.size(), 1);
    QFETCH(QString, context);
    QVERIFY2(_log[0].startsWith(context) && _log[0].contains("notes.txt"), qPrintable(_log[0]));
  }

  // A speed of 0 with the pitch kept once asked for an endless chain of tempo filters.
  void aRenderAtNoSpeedFailsAtOnce_data() {
    QTest::addColumn<double>("speed");
    QTest::addRow("zero") << 0.0;
    QTest::addRow("not a number") << std::numeric_limits<double>::quiet_NaN();
  }
  void aRenderAtNoSpeedFailsAtOnce() {
    QFETCH(double, speed);
    const QStringList before = scratchFiles();
    // Tasks start eagerly, so the coroutine reaches editAudio at once. Path and speed are copied
    // into the coroutine frame; the conversion is used by reference.
    QCoro::Task<> rendering = [](MediaConversion& conversion, QString path, double speed) -> QCoro::Task<> {
      co_await conversion.editAudio(path, 0ms, 1000ms, EditOptions{1.0, speed, true, 0.0});
    }(*_conversion, input("ten.wav"), speed);
    // No ffmpeg process was started for the refused speed.
    QCOMPARE(_runner.runningCount(), 0);
    QCOMPARE(failureOf(std::move(rendering)), QStringLiteral("Could not change the recording."));
    QCOMPARE(_log.size(), 1);
    QVERIFY2(_log[0].startsWith("edit audio: a speed must be"), qPrintable(_log[0]));
    // A refused render leaves no output file in scratch.
    QCOMPARE(scratchFiles(), before);
  }

  // The program's own outputs go to its private scratch folder: a "camera" that someone
  // planted in the shared temporary folder, linking to a folder of theirs, gets nothing.
  void outputsNeverGoThroughAPlantedLink() {
    QTemporaryDir theirs;
    // The link is planted at the name the default instance would otherwise use in the shared
    // temporary folder; if that name already exists, link creation fails and the test stops.
    const QString planted = QDir::temp().filePath(QStringLiteral("camera"));
    QVERIFY(QFile::link(theirs.path(), planted));
    const QString wav = awaitTask(MediaConversion::instance().audioPreviewWav(input("ten.wav")));
    // The output goes under the program's own scratch path, not through the planted link.
    QVERIFY2(wav.startsWith(ScratchFolder::path() + "/camera/"), qPrintable(wav));
    QVERIFY(QFileInfo(wav).size() > 0);
    QCOMPARE(QDir(theirs.path()).entryList(QDir::Files), QStringList());
    // The planted link still points at their folder, so it was neither followed nor replaced.
    QCOMPARE(QFileInfo(planted).symLinkTarget(), QFileInfo(theirs.path()).canonicalFilePath());
    QVERIFY(QFile::remove(planted));
  }

  void aMissingFfmpegIsAFailureNotACrash() {
    const QByteArray path = qgetenv("PATH");
    QTemporaryDir empty;
    qputenv("PATH", QFile::encodeName(empty.path()));
    const QString message = failureOf(runOn("preview", input("ten.wav")));
    // PATH is restored before any comparison, because a failed QCOMPARE returns early and would
    // leave later tests without ffmpeg.
    qputenv("PATH", path);
    QCOMPARE(message, QStringLiteral("Could not open the recording to play."));
    QCOMPARE(_log, QStringList{"preview wav: ffmpeg was not found on the PATH"});
  }

  void cancelEndsALongRun() {
    TestSounds::EndlessWav endless(input("endless.wav"));
    QVERIFY(endless.ready());
    const QString out = _conversion->fresh("wav");
    const QStringList inputs{input("endless.wav")};
    // The declared hour-long length keeps the graph from finishing while the input never ends.
    const QString graph = soundGraph(SoundSteps::remove(1000, 2500), "mono", 3600000);
    QCoro::Task<> running = _conversion->runAudioGraph(inputs, graph, out);
    // The task started eagerly, so its ffmpeg process is already running.
    QCOMPARE(_runner.runningCount(), 1);
    _runner.cancelAll();
    QCOMPARE(failureOf(std::move(running)), QStringLiteral("Could not change the sound."));
    QCOMPARE(_runner.runningCount(), 0);
    // value(0) yields an empty string when nothing was logged, so a missing line fails the check
    // instead of indexing past the end.
    QVERIFY(_log.value(0).startsWith("sound edit: "));
  }

  void aCancelledSmallerCopyLeavesNoFile() {
    TestSounds::EndlessWav endless(input("endless copy.wav"));
    QVERIFY(endless.ready());
    const QStringList before = scratchFiles();
    // The stream at 64,000 bit/s must first begin writing its output, so that the cancel has a
    // partial file to remove.
    QCoro::Task<QString> running = _conversion->shrinkAudio(input("endless copy.wav"), 64000);
    // Once ffmpeg has read enough to start, the copy appears and grows.
    QTRY_VERIFY_WITH_TIMEOUT((endless.feed(), scratchFiles().size() == before.size() + 1), 30000);
    _runner.cancelAll();
    QString message;
    try {
      awaitTask(std::move(running));
    } catch (const CameraMediaException& error) {
      message = error.message();
    }
    QCOMPARE(message, QStringLiteral("Could not make the smaller copy."));
    // The partial copy is gone after the cancel.
    QCOMPARE(scratchFiles(), before);
  }

  void probesNeverFail_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<std::optional<qint64>>("lengthMs");
    QTest::addColumn<std::optional<int>>("sampleRate");
    QTest::addColumn<int>("logLines");
    QTest::addRow("WAV") << "ten.wav" << std::optional<qint64>(10000) << std::optional<int>(44100) << 0;
    QTest::addRow("video: the first audio stream")
        << "film.mp4" << std::optional<qint64>(1000) << std::optional<int>(22050) << 0;
    // A file that is not media and a missing file each give empty results and one log line per
    // probe, in call order: length first, then sample rate.
    QTest::addRow("not media") << "notes.txt" << std::optional<qint64>() << std::optional<int>() << 2;
    QTest::addRow("missing") << "missing.m4a" << std::optional<qint64>() << std::optional<int>() << 2;
  }
  void probesNeverFail() {
    QFETCH(QString, name);
    QFETCH(std::optional<qint64>, lengthMs);
    const std::optional<std::chrono::milliseconds> length = awaitTask(_conversion->videoLength(input(name)));
    QCOMPARE(length.has_value(), lengthMs.has_value());
    if (length) QVERIFY2(std::abs(length->count() - *lengthMs) <= 30, qPrintable(QString::number(length->count())));
    // For the video, the rate comes from its first audio stream, 22,050 Hz, not from the picture.
    QTEST(awaitTask(_conversion->sampleRate(input(name))), "sampleRate");
    QTEST(int(_log.size()), "logLines");
    if (!_log.isEmpty()) {
      QVERIFY(_log[0].startsWith("video length: "));
      QVERIFY(_log[1].startsWith("sample rate: "));
    }
  }

  // The second instance on the same scratch folder gets a counter one higher than the first, so
  // the names stay distinct across instances. Each name is thirteen digits, a dash and the
  // counter, in the scratch folder.
  void freshNamesNeverRepeat() {
    MediaConversion other(_runner, _scratch);
    const QString first = _conversion->fresh("wav");
    const QString second = other.fresh("m4a");
    const QRegularExpression form("^" + QRegularExpression::escape(_scratch) + R"(/(\d{13})-(\d+)\.(wav|m4a)$)");
    const QRegularExpressionMatch a = form.match(first);
    const QRegularExpressionMatch b = form.match(second);
    QVERIFY2(a.hasMatch() && b.hasMatch(), qPrintable(first + " " + second));
    QCOMPARE(b.captured(2).toLongLong(), a.captured(2).toLongLong() + 1);
    // The scratch folder exists once names have been handed out.
    QVERIFY(QFileInfo(_scratch).isDir());
  }
};

QTEST_GUILESS_MAIN(MediaConversionTest)
#include "media_conversion_test.moc"
