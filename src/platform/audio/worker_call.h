#pragma once

#include <QFuture>
#include <QMetaObject>
#include <QObject>
#include <QPromise>

#include <exception>
#include <memory>
#include <type_traits>
#include <utility>

// Runs f on the thread of context (after everything queued there before) and hands its
// result back as a future the UI thread can co_await. A throw in f reaches the awaiter as
// itself: nothing may escape into the worker's event loop. The caller keeps the context
// alive until the future has finished.
template <typename F>
auto callOnWorker(QObject* context, F f) -> QFuture<std::invoke_result_t<F>> {
  using T = std::invoke_result_t<F>;
  auto promise = std::make_shared<QPromise<T>>();
  promise->start();
  QFuture<T> future = promise->future();
  QMetaObject::invokeMethod(
      context,
      [promise, f = std::move(f)]() mutable {
        try {
          if constexpr (std::is_void_v<T>) {
            f();
          } else {
            promise->addResult(f());
          }
        } catch (...) {
          promise->setException(std::current_exception());
        }
        promise->finish();
      },
      Qt::QueuedConnection);
  return future;
}
