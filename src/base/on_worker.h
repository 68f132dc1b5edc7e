#pragma once

#include <QFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

// Runs f on a QtConcurrent worker and hands its result to the coroutine that awaits it. A
// failure arrives as the very exception f threw: QtConcurrent alone would hand it over
// wrapped in a QUnhandledException, which no `catch (const FileError&)` sees.
// Pass f as a named variable: g++ 12 destroys a lambda made inside a co_await expression twice.
template <typename F>
QCoro::Task<std::invoke_result_t<F>> onWorker(F f) {
  using T = std::invoke_result_t<F>;
  if constexpr (std::is_void_v<T>) {
    auto guarded = [f = std::move(f)]() mutable -> std::exception_ptr {
      try {
        f();
      } catch (...) {
        return std::current_exception();
      }
      return nullptr;
    };
    QFuture<std::exception_ptr> running = QtConcurrent::run(std::move(guarded));
    const std::exception_ptr failure = co_await running;
    if (failure) std::rethrow_exception(failure);
  } else {
    struct Outcome {
      std::optional<T> value;
      std::exception_ptr failure;
    };
    auto guarded = [f = std::move(f)]() mutable {
      Outcome result;
      try {
        result.value.emplace(f());
      } catch (...) {
        result.failure = std::current_exception();
      }
      return result;
    };
    QFuture<Outcome> running = QtConcurrent::run(std::move(guarded));
    Outcome outcome = co_await running;
    if (outcome.failure) std::rethrow_exception(outcome.failure);
    co_return std::move(*outcome.value);
  }
}
