#pragma once

// Sends what the FFmpeg libraries report (their errors, as "moov atom not found" for a damaged
// recording) to the debug log, one "ffmpeg: <message>" line each, instead of raw onto standard
// error; their chatter below errors is dropped. Once per run, from whichever thread first
// opens something with them.
void routeFfmpegLog();
