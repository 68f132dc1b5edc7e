#pragma once

#include "base/one_shot.h"
#include "base/state_error.h"
#include "platform/audio/mic_recorder.h"

#include <QFile>
#include <QString>

#include <qcoro/qcorofuture.h>

#include <memory>
#include <optional>

// Stands in for the platform's microphone recorder where a test must decide what the device
// does: whether permission is given, whether start answers at once, late, never or with an
// error, and when a stop finishes. It writes a small file at start so stop has one to hand
// over and cancel one to remove; what it did is counted in its Script, which outlives it.
class ScriptedMicRecorder : public MicRecorder {
public:
  struct Script {
    bool permission = true;
    std::optional<QString> startError;   // start throws a StateError with this text
    bool holdStart = false;              // start waits for startGate
    bool holdStop = false;               // stop waits for stopGate
    QString stopAnswer;                  // empty: the path it was started with
    OneShot<void> startGate;
    OneShot<void> stopGate;
    int starts = 0, pauses = 0, resumes = 0, stops = 0, cancels = 0, releases = 0;
    QString path;
  };

  explicit ScriptedMicRecorder(std::shared_ptr<Script> script) : _script(std::move(script)) {}

  QCoro::Task<bool> hasPermission() override { co_return _script->permission; }
  QCoro::Task<> start(QString path, RecordConfig) override {
    std::shared_ptr<Script> script = _script;
    ++script->starts;
    script->path = path;
    if (script->holdStart) co_await script->startGate.future();
    if (script->startError) throw StateError(*script->startError);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) file.write("take");
  }
  QCoro::Task<> pause() override {
    ++_script->pauses;
    co_return;
  }
  QCoro::Task<> resume() override {
    ++_script->resumes;
    co_return;
  }
  QCoro::Task<std::optional<QString>> stop() override {
    std::shared_ptr<Script> script = _script;
    ++script->stops;
    if (script->holdStop) co_await script->stopGate.future();
    // A copy: QCoro moves from whatever lvalue it returns.
    co_return QString(script->stopAnswer.isEmpty() ? script->path : script->stopAnswer);
  }
  QCoro::Task<> cancel() override {
    ++_script->cancels;
    QFile::remove(_script->path);
    co_return;
  }
  void release() override { ++_script->releases; }

  // Plays a level reading as the device would every 120 ms.
  void sayLevel(double dbfs) { emit levelChanged(dbfs); }
  // Ends the recording by itself, as a device that goes away or a disk that fills does.
  void sayInterrupted(const QString& reason, CaptureEnd cause) { emit interrupted(reason, cause); }

private:
  std::shared_ptr<Script> _script;
};
