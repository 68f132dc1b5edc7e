#include "device_transcriber/device_transcriber.h"

QCoro::Task<bool> DeviceTranscriber::available() { co_return false; }

QCoro::Task<std::optional<QList<TimedWords>>> DeviceTranscriber::piece(QString, std::chrono::milliseconds) {
  // Asked for the platform's sake; with no recogniser there is nothing to hand the piece to.
  co_await available();
  co_return std::nullopt;
}
