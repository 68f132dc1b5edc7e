#pragma once

#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

namespace onWorkerDetail {

template <typename Result>
struct Outcome {
  std::optional<std::conditional_t<std::is_void_v<Result>, bool, Result>> value;
  std::exception_ptr failure;
};

template <typename Result>
QCoro::Task<Result> awaitOutcome(QFuture<Outcome<Result>> running) {
  Outcome<Result> outcome = co_await running;
  if (outcome.failure) std::rethrow_exception(outcome.failure);
  if constexpr (!std::is_void_v<Result>) co_return std::move(*outcome.value);
}

}  // namespace onWorkerDetail

// Runs blocking work (files, folders) on a worker of the global thread pool and resumes the
// caller on its own thread with the result. A failure is rethrown to the caller as itself:
// QtConcurrent alone would wrap anything but a QException into QUnhandledException.
//
// The work must be a named object: g++ 12 destroys a lambda temporary that sits in a co_await
// expression twice (its captures are freed once by whoever moved from it, then again by the
// coroutine). So:  const auto work = [...] { ... };  co_await onWorker(work);
template <typename Work, typename Result = std::invoke_result_t<std::decay_t<Work>&>>
QCoro::Task<Result> onWorker(Work&& work) {
  static_assert(std::is_lvalue_reference_v<Work>, "name the work before co_await: see above");
  QFuture<onWorkerDetail::Outcome<Result>> running = QtConcurrent::run([work = std::decay_t<Work>(work)]() mutable {
    onWorkerDetail::Outcome<Result> outcome;
    try {
      if constexpr (std::is_void_v<Result>) {
        work();
        outcome.value.emplace(true);
      } else {
        outcome.value.emplace(work());
      }
    } catch (...) {
      outcome.failure = std::current_exception();
    }
    return outcome;
  });
  return onWorkerDetail::awaitOutcome<Result>(std::move(running));
}
