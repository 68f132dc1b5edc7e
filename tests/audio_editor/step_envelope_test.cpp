#include "audio_editor/audio_edit_model.h"
#include "audio_editor/shown_sound.h"
#include "audio_editor/sound_graph.h"
#include "audio_editor/sound_steps.h"
#include "audio_editor/step_envelope.h"
#include "audio_editor/wav_bytes.h"
#include "audio_editor/wav_follower.h"
#include "ffmpeg/ffmpeg_arguments.h"
#include "ffmpeg/media_conversion.h"
#include "media/editor_files.h"
#include "media/media_drafts.h"
#include "platform/audio/audio_engine.h"
#include "platform/ffmpeg_runner.h"
#include "support/await_task.h"
#include "support/media_fixtures.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

using namespace WavBytes;
Q_DECLARE_METATYPE(SoundStep)

// The envelope of a step's new sound, worked out from the current one or followed while
// FFmpeg writes it, against a read of the file the real FFmpeg wrote.
class StepEnvelopeTest : public QObject {
  Q_OBJECT
 private:
  QTemporaryDir _folder;
  int _made = 0;

  // 1.3 s whose loudness climbs sample by sample (the second channel's falls), so that a
  // stretch taken one frame off changes the peak of every bucket it touches.
  QString ramp(int channels, qint64 frames = 57330) {
    std::vector<qint16> values;
    for (qint64 frame = 0; frame < frames; ++frame) {
      const qint16 rising = qint16((frame * 7) % 30000 * (frame % 2 ? 1 : -1));
      values.push_back(rising);
      if (channels == 2) values.push_back(qint16(30000 - (frame * 5) % 30000));
    }
    const QString path = _folder.filePath(QStringLiteral("ramp-%1.wav").arg(++_made));
    if (!write(path, riff(fmt(quint16(channels), 44100) + chunk("LIST", "INFOabcd") + dataChunk(values))))
      qFatal("cannot write the test sound");
    return path;
  }

  static QString layoutOf(int channels) { return channels == 1 ? QStringLiteral("mono") : QStringLiteral("stereo"); }

  // What the step's FFmpeg run writes, as the editor runs it.
  QString runStep(const QString& current, const SoundStep& step, const QString& layout,
                  const std::optional<QString>& other) {
    const QString out = _folder.filePath(QStringLiteral("step-%1.wav").arg(++_made));
    QStringList inputs{current};
    if (other) inputs << *other;
    const qint64 lengthMs = SoundWav::readNow(current).durationMs();
    if (!MediaFixtures::runFfmpeg(FfmpegArguments::runAudioGraph(inputs, soundGraph(step, layout, lengthMs), out)))
      return {};
    return out;
  }

  static void compare(const SoundWav& made, const SoundWav& read) {
    QCOMPARE(made.channels(), read.channels());
    QCOMPARE(made.sampleRate(), read.sampleRate());
    QCOMPARE(made.frames(), read.frames());
    QCOMPARE(made.peaks(), read.peaks());
  }

 private slots:
  // Edges on and inside the 441-frame buckets, times that FFmpeg rounds half up (…5 ms),
  // stretches that move by whole buckets (their peaks are taken over) and by part of one.
  void derivedAsRead_data() {
    QTest::addColumn<int>("channels");
    QTest::addColumn<SoundStep>("step");
    QTest::addColumn<bool>("withClip");
    for (int channels : {1, 2}) {
      const auto row = [channels](const char* name) -> QTestData& { return QTest::addRow("%s, %d ch", name, channels); };
      row("delete inside buckets") << channels << SoundSteps::remove(203, 517) << false;
      row("delete by whole buckets") << channels << SoundSteps::remove(200, 500) << false;
      row("delete from the start") << channels << SoundSteps::remove(0, 335) << false;
      row("delete to the end") << channels << SoundSteps::remove(705, 1300) << false;
      row("keep only") << channels << SoundSteps::keep(123, 987) << false;
      row("keep only whole buckets") << channels << SoundSteps::keep(100, 900) << false;
      row("keep only the last 5 ms: silence") << channels << SoundSteps::keep(1295, 1300) << false;
      row("silence") << channels << SoundSteps::silence(205, 815) << false;
      row("put in silence") << channels << SoundSteps::insertSilence(455, 251) << false;
      row("paste over a stretch") << channels << SoundSteps::paste(303, 611) << true;
      row("paste at a point") << channels << SoundSteps::paste(640, 640) << true;
    }
  }
  void derivedAsRead() {
    QFETCH(int, channels);
    QFETCH(SoundStep, step);
    QFETCH(bool, withClip);
    const QString current = ramp(channels);
    const std::optional<QString> clip = withClip ? std::optional(ramp(channels, 7001)) : std::nullopt;
    const QString out = runStep(current, step, layoutOf(channels), clip);
    QVERIFY(!out.isEmpty());
    const std::optional<SoundWav> derived =
        StepEnvelope::derive(SoundWav::readNow(current), current, step, layoutOf(channels), clip);
    QVERIFY(derived);
    compare(*derived, SoundWav::readNow(out));
  }

  // Steps whose samples are not the current sound's as they are: those are read instead.
  void notDerived_data() {
    QTest::addColumn<int>("channels");
    QTest::addColumn<SoundStep>("step");
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QByteArray>("clip");  // empty: none
    const QByteArray monoClip = riff(fmt(1, 44100) + dataChunk(std::vector<qint16>(4410, 5)));
    QTest::addRow("an effect") << 1 << SoundSteps::effect(100, 500, "volume=0.5") << "mono" << QByteArray();
    QTest::addRow("make mono") << 2 << SoundSteps::makeMono() << "mono" << QByteArray();
    QTest::addRow("a clip of another layout") << 2 << SoundSteps::paste(100, 100) << "stereo" << monoClip;
    QTest::addRow("a sound that is no WAV") << 1 << SoundSteps::paste(100, 100) << "mono" << QByteArray("ID3 and so on");
    QTest::addRow("a paste without its clip") << 1 << SoundSteps::paste(100, 100) << "mono" << QByteArray();
  }
  void notDerived() {
    QFETCH(int, channels);
    QFETCH(SoundStep, step);
    QFETCH(QString, layout);
    QFETCH(QByteArray, clip);
    const QString current = ramp(channels);
    std::optional<QString> other;
    if (!clip.isEmpty()) {
      other = _folder.filePath(QStringLiteral("other-%1").arg(++_made));
      QVERIFY(write(*other, clip));
    }
    QVERIFY(!StepEnvelope::derive(SoundWav::readNow(current), current, step, layout, other));
  }

  // A file written in pieces of odd sizes (frames cut in two), its header's sizes put in at
  // the end as FFmpeg does; with a chunk after the sound, what was followed is not the sound.
  void followsAFileWrittenInPieces_data() {
    QTest::addColumn<bool>("chunkAfter");
    QTest::addRow("sound to the end") << false;
    QTest::addRow("a chunk after the sound") << true;
  }
  void followsAFileWrittenInPieces() {
    QFETCH(bool, chunkAfter);
    const QString whole = ramp(2);
    QFile source(whole);
    QVERIFY(source.open(QIODevice::ReadOnly));
    QByteArray bytes = source.readAll();
    if (chunkAfter) bytes = bytes.left(4) + u32(quint32(bytes.size() + 16 - 8)) + bytes.mid(8) + chunk("LIST", "INFOtail");
    const qsizetype dataAt = bytes.indexOf("data") + 8;
    const QString path = _folder.filePath(QStringLiteral("growing-%1.wav").arg(++_made));
    std::atomic_bool written = false;
    std::thread writer([&] {
      QFile file(path);
      if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return;
      QByteArray header = bytes.left(dataAt);
      header.replace(dataAt - 4, 4, u32(0));  // the data size is not known yet
      file.write(header);
      for (qsizetype at = dataAt; at < bytes.size(); at += 9001) {
        file.write(bytes.mid(at, 9001));
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
      file.seek(0);
      file.write(bytes.left(dataAt));
      file.close();
      written = true;
    });
    SoundWav followed(0, 1, 0, {});
    try {
      followed = WavFollower::follow(path, written);
    } catch (...) {
      writer.join();
      throw;
    }
    writer.join();
    compare(followed, SoundWav::readNow(path));
  }

  void followsFfmpegWritingAnEffect() {
    const QString current = ramp(2);
    const QString out = _folder.filePath(QStringLiteral("effect.wav"));
    const QString graph = soundGraph(SoundSteps::effect(0, 1300, "volume=0.7,aecho=0.8:0.9:40:0.3"), "stereo", 1300);
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", QStringList{"-nostdin", "-loglevel", "error"} +
                               FfmpegArguments::runAudioGraph({current}, graph, out));
    std::atomic_bool written = false;
    std::optional<SoundWav> followed;
    std::thread follower([&] {
      try {
        followed = WavFollower::follow(out, written);
      } catch (...) {
      }
    });
    const bool ran = ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0;
    written = true;
    follower.join();
    QVERIFY(ran);
    QVERIFY(followed);
    compare(*followed, SoundWav::readNow(out));
  }

  void aFileNeverWrittenFails() {
    const std::atomic_bool written = true;
    QVERIFY_THROWS_EXCEPTION(SoundFileError, WavFollower::follow(_folder.filePath("never.wav"), written));
  }

  // A foreseen sound is taken when the file's header agrees with it, else the file is read.
  void aForeseenSoundIsCheckedAgainstTheFile() {
    const QString path = ramp(2);
    const SoundWav read = SoundWav::readNow(path);
    const SoundWav agreeing(2, 44100, read.frames(), QList<float>(read.peaks().size(), 0.5f));
    const SoundWav longer(2, 44100, read.frames() + 1, agreeing.peaks());
    QCOMPARE(awaitTask(ShownSound::read(path, ShownSound::of(agreeing))).wav, agreeing);
    compare(awaitTask(ShownSound::read(path, ShownSound::of(longer))).wav, read);
  }

  // Through the editor's model: what it draws after each step is what the new file holds.
  void theModelShowsWhatTheStepWrote() {
    FfmpegRunner runner;
    AudioEngine engine(AudioEngine::Output::clockOnly);
    MediaConversion conversion(runner, _folder.filePath("scratch"));
    MediaDrafts drafts(_folder.filePath("support/drafts"));
    EditorFiles files(drafts, _folder.filePath("support"));
    AudioEditModel model(ramp(2), "Ramp", {&engine, &conversion, &runner, &drafts, &files});
    awaitTask(model.open());
    QVERIFY(model.sound());
    const std::vector<std::pair<SoundStep, EditStepOptions>> steps{
        {SoundSteps::remove(211, 407), {}},
        {SoundSteps::effect(100, 600, "volume=0.5"), {}},
        {SoundSteps::paste(50, 50), {.other = ramp(2, 3000)}},
        {SoundSteps::makeMono(), {.layout = "mono"}},
    };
    for (const auto& [step, options] : steps) {
      awaitTask(model.step("Working…", step, options));
      QVERIFY2(!model.message(), qPrintable(model.message().value_or(QString())));
      const SoundWav read = SoundWav::readNow(model.history().current());
      compare(*model.sound(), read);
      QCOMPARE(model.peaks()->peaks(), read.peaks());
    }
    model.close();
  }
};

QTEST_GUILESS_MAIN(StepEnvelopeTest)
#include "step_envelope_test.moc"
