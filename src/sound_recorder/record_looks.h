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

// What the area above every screen shows.
enum class BarArea { nothing, savingStrip, bar };
BarArea barArea(bool saving, bool underWay, bool pageOpen, bool failed);
BarArea barAreaOf(ActiveRecording& recording);

}  // namespace RecordLooks
