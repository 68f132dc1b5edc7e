/*
 * Lets synchronous test code wait for a QCoro task by pumping the Qt event loop until a wrapping
 * coroutine sets a flag. The wrapper stores the task's result or its exception, and the exception
 * is rethrown to the caller once the loop stops.
 */
#pragma once

#include <QCoreApplication>
#include <QEventLoop>

#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>

// Runs the event loop until a task is done and hands back its value or rethrows its
// failure. (QCoro::waitFor never returns when the task throws.)
template <typename T>
T awaitTask(QCoro::Task<T> task) {
  std::optional<T> value;
  std::exception_ptr failure;
  bool done = false;
  // Takes the locals by reference; they outlive the coroutine because this function waits for
  // `done` before returning.
  auto watcher = [](QCoro::Task<T> inner, std::optional<T>& value, std::exception_ptr& failure,
                    bool& done) -> QCoro::Task<> {
    try {
      value.emplace(co_await std::move(inner));
    } catch (...) {
      failure = std::current_exception();
    }
    done = true;
  };
  QCoro::Task<> watching = watcher(std::move(task), value, failure, done);
  while (!done) QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  if (failure) std::rethrow_exception(failure);
  // `value` is always set here: `done` is set only after either emplace or the catch, and the
  // catch path has already rethrown.
  return std::move(*value);
}

// The same wait for tasks that return nothing.
inline void awaitTask(QCoro::Task<> task) {
  std::exception_ptr failure;
  bool done = false;
  auto watcher = [](QCoro::Task<> inner, std::exception_ptr& failure, bool& done) -> QCoro::Task<> {
    try {
      co_await std::move(inner);
    } catch (...) {
      failure = std::current_exception();
    }
    done = true;
  };
  QCoro::Task<> watching = watcher(std::move(task), failure, done);
  while (!done) QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  if (failure) std::rethrow_exception(failure);
}
