#pragma once

#include "base/one_shot.h"

#include <QCoreApplication>
#include <QTimer>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>

// The awaited operation did not answer within its time.
class TimedOut : public std::runtime_error {
public:
  TimedOut() : std::runtime_error("the operation did not answer in time") {}
};

namespace timeLimitDetail {
template <typename T>
struct Race {
  OneShot<bool> done;  // true: the task ended; false: the time ran out
  std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> value;
  std::exception_ptr failure;
};

template <typename T>
QCoro::Task<> runInto(QCoro::Task<T> task, std::shared_ptr<Race<T>> race) {
  try {
    if constexpr (std::is_void_v<T>) {
      co_await std::move(task);
      race->value.emplace(true);
    } else {
      race->value.emplace(co_await std::move(task));
    }
  } catch (...) {
    race->failure = std::current_exception();
  }
  race->done.complete(true);
}
}  // namespace timeLimitDetail

// Waits for a task at most `limit`; throws TimedOut when the time runs out first. The task
// itself runs on to its end; whatever it answers late is dropped.
template <typename T>
QCoro::Task<T> withinTime(QCoro::Task<T> task, std::chrono::milliseconds limit) {
  auto race = std::make_shared<timeLimitDetail::Race<T>>();
  timeLimitDetail::runInto(std::move(task), race);
  if (!race->done.isCompleted()) {
    OneShot<bool> done = race->done;
    QTimer::singleShot(limit, QCoreApplication::instance(), [done]() mutable { done.complete(false); });
  }
  const bool ended = co_await race->done.future();
  if (!ended) throw TimedOut();
  if (race->failure) std::rethrow_exception(race->failure);
  if constexpr (!std::is_void_v<T>) co_return std::move(*race->value);
}
