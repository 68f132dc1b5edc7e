#pragma once

#include "base/one_shot.h"
#include "media/timed_words.h"

#include <QFuture>
#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

class TranscriptionSettings;

// What the device's recogniser heard while one recording was made: its final text and its
// timed words, each completed exactly once. Without a device recogniser both end as none.
class LiveRecordingTranscript {
public:
  explicit LiveRecordingTranscript(TranscriptionSettings* settings = nullptr);

  // Starts live listening when the settings want it and the device can; answers whether it
  // started. When it has not, both results are complete (with none) by the time it answers.
  QCoro::Task<bool> begin();
  // Completes whatever is still open with none.
  void cancel();

  QFuture<std::optional<QString>> text() const { return _text.future(); }
  QFuture<std::optional<QList<TimedWords>>> words() const { return _words.future(); }

  // Completes each result that is still open; later calls change nothing.
  void done(std::optional<QString> text, std::optional<QList<TimedWords>> words);

private:
  TranscriptionSettings* _settings;
  OneShot<std::optional<QString>> _text;
  OneShot<std::optional<QList<TimedWords>>> _words;
};
