/*
 * Loads the media layer once and hands its result to every waiter through one shared promise. When
 * a layer was linked in and no path is given, the constructor finishes the promise at once and
 * marks the load as started, so load() does nothing. Otherwise load() picks the path and opens the
 * library on a detached thread, which finishes the promise with the layer or a failure text.
 * ready(), waitOnWorker() and loaded() all read that one future.
 */
#include "platform/media_module.h"

#include "base/debug_log.h"
#include "base/state_error.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibrary>

#include <qcoro/qcorofuture.h>

#include <thread>

namespace {
const QString kLogContext = QStringLiteral("media layer");
// Set by linkIn() and read only by the constructor, so it counts only when linkIn() runs before
// instance() is first called.
MediaLayer* (*linkedLayer)(int) = nullptr;
}  // namespace

MediaModule& MediaModule::instance() {
  static MediaModule module{QString()};
  return module;
}

MediaModule::MediaModule(QString path) : _path(std::move(path)), _promise(std::make_shared<QPromise<Outcome>>()) {
  _promise->start();
  if (linkedLayer && _path.isEmpty()) {
    _started = true;
    Outcome outcome;
    // The linked entry may still answer null; every wait then fails with kUnavailable, as it would
    // for a failed load.
    outcome.layer = linkedLayer(MediaLayer::kInterface);
    _promise->addResult(outcome);
    _promise->finish();
  }
}

MediaModule::~MediaModule() = default;

void MediaModule::linkIn(MediaLayer* (*layer)(int)) { linkedLayer = layer; }

QString MediaModule::besideExecutable() {
#ifdef Q_OS_WIN
  return QCoreApplication::applicationDirPath() + QStringLiteral("/kelvo_media.dll");
#else
  return QCoreApplication::applicationDirPath() + QStringLiteral("/libkelvo_media.so");
#endif
}

void MediaModule::load() {
  // exchange() lets exactly one caller start the thread, even when several threads call at once.
  if (_started.exchange(true)) return;
  const QString path = _path.isEmpty() ? besideExecutable() : _path;
  // A thread of its own: waiters on the worker pool must never hold up the load they wait for.
  std::thread([promise = _promise, path] {
    // The thread holds its own share of the promise, so finishing it stays valid even after this
    // MediaModule is destroyed.
    promise->addResult(open(path));
    promise->finish();
  }).detach();
}

MediaModule::Outcome MediaModule::open(const QString& path) {
  Outcome outcome;
  QLibrary library(path);
  // Every symbol now: a module that cannot be bound whole fails here, not in the middle of a play.
  library.setLoadHints(QLibrary::ResolveAllSymbolsHint);
  // The checks run in order and the first that fails writes the failure, leaving layer null; a
  // missing file gets its own message instead of the loader's text.
  if (!QFileInfo::exists(path)) {
    outcome.failure = path + QStringLiteral(" is missing");
  } else if (!library.load()) {
    outcome.failure = library.errorString();
  } else if (const auto entry = reinterpret_cast<MediaLayer* (*)(int)>(library.resolve(KELVO_MEDIA_LAYER_ENTRY));
             !entry) {
    outcome.failure = path + QStringLiteral(" has no media layer in it");
  } else if (!(outcome.layer = entry(MediaLayer::kInterface))) {
    outcome.failure = path + QStringLiteral(" belongs to another version of the program");
  }
  // Never unloaded: the layer lives as long as the program.
  if (!outcome.layer) debugLog(kLogContext, outcome.failure);
  return outcome;
}

MediaLayer& MediaModule::layerOf(const Outcome& outcome) const {
  // The reason was already logged by open(); waiters see only kUnavailable.
  if (!outcome.layer) throw StateError(kUnavailable);
  return *outcome.layer;
}

QCoro::Task<MediaLayer*> MediaModule::ready() {
  const Outcome outcome = co_await _promise->future();
  co_return &layerOf(outcome);
}

// result() blocks until the loading thread finishes the promise.
MediaLayer& MediaModule::waitOnWorker() { return layerOf(_promise->future().result()); }

MediaLayer* MediaModule::loaded() const {
  const QFuture<Outcome> future = _promise->future();
  // Checking isFinished() first keeps this from blocking, since result() would wait.
  return future.isFinished() ? future.result().layer : nullptr;
}
