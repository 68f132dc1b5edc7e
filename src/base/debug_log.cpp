/*
 * Formats one "context: error" line and hands it to the installed sink, or writes it to standard
 * error when there is none.
 */
#include "base/debug_log.h"

#include <cstdio>

namespace {
DebugLogSink& sink() {
  static DebugLogSink instance;
  return instance;
}
}  // namespace

void setDebugLogSink(DebugLogSink newSink) { sink() = std::move(newSink); }

void debugLog(const QString& context, const QString& error) {
  QString line = context + QStringLiteral(": ") + error;
  // Newlines become spaces, so each call stays one line.
  line.replace(QLatin1Char('\n'), QLatin1Char(' '));
  if (sink()) {
    sink()(line);
    return;
  }
  const QByteArray bytes = line.toUtf8();
  // Flushed at once, so the line shows up right away.
  std::fprintf(stderr, "%s\n", bytes.constData());
  std::fflush(stderr);
}

void debugLog(const QString& context, const std::exception& error) {
  debugLog(context, QString::fromUtf8(error.what()));
}
