#pragma once

#include <QFuture>
#include <QPromise>

#include <memory>
#include <type_traits>
#include <utility>

// An asynchronous result that completes exactly once. Any number of coroutines may await
// future(); completing it a second time is ignored, so racing completers need no checks.
template <typename T>
class OneShot {
public:
  OneShot() : _state(std::make_shared<State>()) { _state->promise.start(); }

  // Copies share one result.
  OneShot(const OneShot&) = default;
  OneShot& operator=(const OneShot&) = default;

  QFuture<T> future() const { return _state->promise.future(); }
  bool isCompleted() const { return _state->done; }

  // Returns false when the result was already completed.
  bool complete(T value) {
    if (_state->done) return false;
    _state->done = true;
    _state->promise.addResult(std::move(value));
    _state->promise.finish();
    return true;
  }

private:
  struct State {
    QPromise<T> promise;
    bool done = false;
    ~State() {
      // A result nobody completed still finishes with an empty value, or waiters would
      // hang forever.
      if (!done) {
        if constexpr (std::is_default_constructible_v<T>) promise.addResult(T{});
        promise.finish();
      }
    }
  };
  std::shared_ptr<State> _state;
};

template <>
class OneShot<void> {
public:
  OneShot() : _state(std::make_shared<State>()) { _state->promise.start(); }

  QFuture<void> future() const { return _state->promise.future(); }
  bool isCompleted() const { return _state->done; }

  bool complete() {
    if (_state->done) return false;
    _state->done = true;
    _state->promise.finish();
    return true;
  }

private:
  struct State {
    QPromise<void> promise;
    bool done = false;
    ~State() {
      if (!done) promise.finish();
    }
  };
  std::shared_ptr<State> _state;
};
