#include "platform/ffmpeg_log.h"

#include "base/debug_log.h"

extern "C" {
#include <libavutil/log.h>
}

#include <QString>

#include <cstdarg>
#include <mutex>
#include <string>

namespace {
// FFmpeg hands a message over in pieces; a line goes to the log once it is whole.
void toDebugLog(void* context, int level, const char* format, va_list arguments) {
  if (level > av_log_get_level()) return;
  thread_local std::string pending;
  thread_local int printPrefix = 1;
  char piece[1024];
  av_log_format_line2(context, level, format, arguments, piece, sizeof piece, &printPrefix);
  pending += piece;
  if (pending.empty() || pending.back() != '\n') return;
  const QString line = QString::fromUtf8(pending).trimmed();
  pending.clear();
  if (!line.isEmpty()) debugLog(QStringLiteral("ffmpeg"), line);
}
}  // namespace

void routeFfmpegLog() {
  static std::once_flag once;
  std::call_once(once, [] {
    av_log_set_level(AV_LOG_ERROR);
    av_log_set_callback(toDebugLog);
  });
}
