/*
 * Checks that the editor's speed, keep-pitch and semitone settings sound the same in the live
 * preview and in the rendered file. Each row opens a 2 s 440 Hz tone in an AudioEditModel and sets
 * the preview. It plays the tone into a SpeakerTap until playback stops and measures the length
 * and pitch heard. The same settings then go to MediaConversion::editAudio, and the decoded render
 * is held to the same expectations. initTestCase runs REQUIRE_PULSE_SERVER before it writes the
 * tone.
 */
#include "audio_test_support.h"

#include "audio_editor/audio_edit_model.h"
#include "ffmpeg/media_conversion.h"
#include "media/editor_files.h"
#include "media/media_drafts.h"
#include "platform/audio/audio_engine.h"
#include "platform/ffmpeg_runner.h"

#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace audiotest;

namespace {
// How long a tone sounded and at what frequency: loud 10 ms blocks are counted (a starved
// speaker's dropout is a gap, not a longer sound), and the frequency is the median over the
// 40 ms stretches that are loud throughout.
struct Heard {
  double seconds = 0;
  double frequency = 0;
  QString profile;
};

Heard measure(const QVector<qint16>& samples, int rate = 44100) {
  // Everything is counted inside the span soundSpan finds at -30 dB. A span with to <= from gives
  // a zero result labelled "silent".
  const auto [from, to] = soundSpan(samples, rate, -30);
  if (to <= from) return {0, 0, "silent"};
  // At 44100 Hz, block is 441 samples (10 ms) and stretch is 1764 samples (40 ms).
  const qsizetype block = rate / 100, stretch = rate / 25;
  qsizetype loud = 0;
  // Only whole blocks are visited, and a loud block adds all of its samples. A partial block at
  // the end of the span is never counted, so seconds can come out up to 10 ms short.
  for (qsizetype at = from; at + block <= to; at += block) loud += peakDb(samples, at, at + block) > -30 ? block : 0;
  std::vector<double> frequencies;
  // The frequency stretches stop 3 blocks (30 ms) before the end of the span, so the last moments
  // of the sound never give a frequency.
  for (qsizetype at = from; at + stretch <= to - 3 * block; at += stretch) {
    bool throughout = true;
    // The check stops at the first block in the stretch whose peak is at or below -30 dB.
    for (qsizetype part = at; part < at + stretch && throughout; part += block)
      throughout = peakDb(samples, part, part + block) > -30;
    if (throughout) frequencies.push_back(toneFrequency(samples, rate, at, at + stretch));
  }
  // seconds is loud samples over rate: 58800 loud samples at 44100 Hz give 1.333 s.
  Heard heard{double(loud) / rate, 0, {}};
  if (!frequencies.empty()) {
    std::vector<double> sorted = frequencies;
    // nth_element partly orders a copy so the middle index holds the median. With an even count it
    // takes the upper of the two middle values, with no averaging: 4 values give index 2.
    std::nth_element(sorted.begin(), sorted.begin() + qsizetype(sorted.size() / 2), sorted.end());
    heard.frequency = sorted[sorted.size() / 2];
  }
  // The profile is printed when a QVERIFY2 below fails.
  heard.profile = QString("%1 s at %2 Hz").arg(heard.seconds).arg(heard.frequency);
  return heard;
}
}  // namespace

// The editor's output settings as the virtual speaker hears them while the preview plays,
// and in the file "Done" renders: the same pitch and length in both.
class EditPreviewSoundTest : public QObject {
  Q_OBJECT
 private:
  // Holds the tone plus the scratch, drafts and support folders. It is removed when the test
  // object is destroyed.
  QTemporaryDir _folder;
  QString _tone;  // 2 s of 440 Hz

 private slots:
  void initTestCase() {
    REQUIRE_PULSE_SERVER();
    _tone = _folder.filePath("tone.wav");
    writeToneWav(_tone, 440, 2.0, -6.0);
  }

  void theSettingsAreHeardAndRendered_data() {
    QTest::addColumn<double>("speed");
    QTest::addColumn<bool>("keepPitch");
    QTest::addColumn<double>("semitones");
    QTest::addColumn<double>("frequency");
    QTest::addColumn<double>("seconds");
    // Without keeping pitch, speed scales both values: 440 × 1.5 = 660 Hz and 2 / 1.5 ≈ 1.333 s.
    // The next row keeps the pitch and expects 440 / 1.5 ≈ 293.3 Hz.
    QTest::addRow("faster, the pitch moving along") << 1.5 << false << 0.0 << 660.0 << 2.0 / 1.5;
    QTest::addRow("faster, the pitch kept: lower") << 1.5 << true << 0.0 << 440.0 / 1.5 << 2.0 / 1.5;
    QTest::addRow("an octave up") << 1.0 << true << 12.0 << 880.0 << 2.0;
    // 440 × 0.75 × 2^(-3/12) ≈ 330 × 0.841 ≈ 277.5 Hz, lasting 2 / 0.75 ≈ 2.667 s.
    QTest::addRow("slower and three semitones down")
        << 0.75 << false << -3.0 << 440.0 * 0.75 * std::pow(2, -3 / 12.0) << 2.0 / 0.75;
  }
  void theSettingsAreHeardAndRendered() {
    QFETCH(double, speed);
    QFETCH(bool, keepPitch);
    QFETCH(double, semitones);
    QFETCH(double, frequency);
    QFETCH(double, seconds);
    AudioEngine engine;
    FfmpegRunner runner;
    MediaConversion conversion(runner, _folder.filePath("scratch"));
    MediaDrafts drafts(_folder.filePath("drafts"));
    EditorFiles files(drafts, _folder.filePath("support"));
    // The engine, conversion, runner, drafts and files are declared first, so they are destroyed
    // after the model that holds pointers to them.
    AudioEditModel model(_tone, "tone", {&engine, &conversion, &runner, &drafts, &files});
    awaitTask(model.open());
    QVERIFY(model.sound());
    model.preview().setSpeed(speed);
    model.preview().setKeepPitch(keepPitch);
    model.preview().setSemitones(semitones);

    SpeakerTap tap;
    QTest::qWait(200);
    model.preview().playPause();
    QVERIFY(model.preview().playing());
    // Playback is expected to end by itself at the end of the sound, within 15 s.
    QTRY_VERIFY_WITH_TIMEOUT(!model.preview().playing(), 15000);
    // The tap keeps listening for 300 ms after the preview reports it has stopped, before finish()
    // hands over the samples.
    QTest::qWait(300);
    const Heard heard = measure(tap.finish());
    // The preview gets 0.15 s of slack on length, the render below gets 0.1 s. Both must be within
    // 3 % on pitch, which for 660 Hz is ±19.8 Hz.
    QVERIFY2(std::abs(heard.seconds - seconds) < 0.15, qPrintable(heard.profile));
    QVERIFY2(std::abs(heard.frequency - frequency) < 0.03 * frequency, qPrintable(heard.profile));

    // The render uses the same speed, keep-pitch and semitones as the preview.
    const EditOptions options{1.0, speed, keepPitch, semitones};
    // The whole current working file is rendered, from 0 to lengthMs.
    const QString rendered = awaitTask(conversion.editAudio(model.history().current(), std::chrono::milliseconds(0),
                                                            std::chrono::milliseconds(model.lengthMs()), options));
    const Heard kept = measure(decodeWithFfmpeg(rendered));
    QVERIFY2(std::abs(kept.seconds - seconds) < 0.1, qPrintable(kept.profile));
    QVERIFY2(std::abs(kept.frequency - frequency) < 0.03 * frequency, qPrintable(kept.profile));
    // Clears what the drafts store under the tone's path before the next row opens the same file.
    awaitTask(drafts.clear(_tone));
  }

  void theHighestPreviewShiftIsHeldAtThree() {
    // Pitch kept at half speed and an octave up is a factor of 4 in the render; the preview's
    // shift stops at 3, so it is heard at 0.5 × 3 = 1.5 times the tone.
    AudioEngine engine;
    FfmpegRunner runner;
    MediaConversion conversion(runner, _folder.filePath("scratch"));
    MediaDrafts drafts(_folder.filePath("drafts"));
    EditorFiles files(drafts, _folder.filePath("support"));
    AudioEditModel model(_tone, "tone", {&engine, &conversion, &runner, &drafts, &files});
    awaitTask(model.open());
    // Speed 0.5 and +12 semitones ask for a shift of 4 in the render.
    model.preview().setSpeed(0.5);
    model.preview().setSemitones(12);
    SpeakerTap tap;
    QTest::qWait(200);
    model.preview().playPause();
    QTRY_VERIFY_WITH_TIMEOUT(!model.preview().playing(), 15000);
    QTest::qWait(300);
    const Heard heard = measure(tap.finish());
    // 440 × 0.5 × 3 = 660 Hz, with 3 % tolerance (±19.8 Hz).
    QVERIFY2(std::abs(heard.frequency - 660) < 0.03 * 660, qPrintable(heard.profile));
    awaitTask(drafts.clear(_tone));
  }
};

QTEST_GUILESS_MAIN(EditPreviewSoundTest)
#include "edit_preview_sound_test.moc"
