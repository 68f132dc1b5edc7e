#pragma once

#include <QString>

#include <chrono>

class ActiveRecording;

// What the recording screen and the recording bar show, as plain functions of the active
// recording's state.
namespace RecordLooks {

// 01:05 under an hour; 1:02:05 from an hour on.
QString time(std::chrono::milliseconds elapsed);
// How full the level bar is: (level + 60) / 60 within 0 to 1, empty while paused.
double levelFraction(double levelDb, bool paused);
// "Starting…", "Paused" or "Recording".
QString stateWord(bool started, bool paused);
// "Recording  ·  01:05" and the like, for the recording bar.
QString barText(bool started, bool paused, std::chrono::milliseconds elapsed);

// Said while a take has heard nothing above the meter's floor for its first five seconds; the
// recording goes on all the same.
inline const QString kNoSoundNotice =
    QStringLiteral("No sound is reaching the microphone. Check that it is on and not muted.");
inline constexpr std::chrono::milliseconds kNoSoundAfter{5000};
// Whether to say kNoSoundNotice: recording, nothing heard, and the first five seconds are over.
bool showsNoSound(bool started, bool heardSound, std::chrono::milliseconds elapsed);

// Said while a take records from the system default because the chosen microphone is away.
QString notConnectedNotice(const QString& chosenName);

// What the area above every screen shows.
enum class BarArea { nothing, savingStrip, bar };
BarArea barArea(bool saving, bool underWay, bool pageOpen, bool failed);
BarArea barAreaOf(ActiveRecording& recording);

}  // namespace RecordLooks
