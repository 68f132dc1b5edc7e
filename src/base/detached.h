#pragma once

#include "base/debug_log.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <exception>

// Starts a task nobody waits for. A dropped task would swallow its failure, so the failure
// goes to the debug log under the given context instead.
inline void startDetached(QCoro::Task<> task, QString context) {
  auto guarded = [](QCoro::Task<> inner, QString context) -> QCoro::Task<> {
    try {
      co_await std::move(inner);
    } catch (const std::exception& error) {
      debugLog(context, error);
    } catch (...) {
      debugLog(context, QStringLiteral("unknown failure"));
    }
  };
  guarded(std::move(task), std::move(context));
}
