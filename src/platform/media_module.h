#pragma once

#include "platform/media_layer.h"

#include <QFuture>
#include <QPromise>
#include <QString>

#include <qcoro/qcorotask.h>

#include <atomic>
#include <memory>

// Loads the media layer module. The program starts the load once its window's first frame is
// drawn (a dlopen beside the first frame would share the dynamic loader's lock with it), on a
// thread of its own, so nobody who waits for it ties up the shared worker pool; whatever
// needs the layer waits for it. A module that is missing, does not load or speaks another
// interface leaves the layer absent for the run: each wait fails with kUnavailable and the
// rest of the program goes on. Programs with the layer linked in (tests, benchmarks) have it
// at once.
class MediaModule {
public:
  static inline const QString kUnavailable = QStringLiteral(
      "The program's sound module could not be loaded, so recordings cannot be played, recorded or "
      "written down. Install the program again to mend it.");

  // The program's, for libkelvo_media.so beside the executable, or the linked-in layer.
  static MediaModule& instance();
  explicit MediaModule(QString path);
  ~MediaModule();
  MediaModule(const MediaModule&) = delete;
  MediaModule& operator=(const MediaModule&) = delete;

  // Starts loading; later calls do nothing.
  void load();
  // Waits for the load. Throws StateError (kUnavailable; the reason went to the log) when it
  // failed.
  QCoro::Task<MediaLayer*> ready();
  // The same for a worker thread, blocking. Never on the window's thread, where the load
  // may wait for the first frame that the wait would hold up.
  MediaLayer& waitOnWorker();
  // The layer once loaded; null before, and when it failed.
  MediaLayer* loaded() const;

  // Where the program looks for the module: beside the real executable.
  static QString besideExecutable();
  // For programs that link the layer in: instance() has it at once.
  static void linkIn(MediaLayer* (*layer)(int interface));

private:
  struct Outcome {
    MediaLayer* layer = nullptr;
    QString failure;
  };
  static Outcome open(const QString& path);
  MediaLayer& layerOf(const Outcome& outcome) const;

  QString _path;
  std::shared_ptr<QPromise<Outcome>> _promise;
  std::atomic<bool> _started{false};
};
