#pragma once

#include "media/timed_words.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <optional>

// The gateway to the device's own speech recogniser. This platform has none, so it is
// never available and every piece goes to the built-in transcriber.
class DeviceTranscriber {
public:
  static QCoro::Task<bool> available();
  // The recogniser's words for a piece file; none while there is no recogniser.
  static QCoro::Task<std::optional<QList<TimedWords>>> piece(QString path, std::chrono::milliseconds length);
};
