#pragma once

#include <QString>

#include <exception>
#include <functional>

// Background work that need not disturb the user writes one line: "context: error".
void debugLog(const QString& context, const QString& error);
void debugLog(const QString& context, const std::exception& error);

// Tests capture the lines instead of reading standard error. Pass nullptr to restore.
using DebugLogSink = std::function<void(const QString& line)>;
void setDebugLogSink(DebugLogSink sink);
