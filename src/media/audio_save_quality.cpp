/*
 * Holds the program-wide bit rate for saving copies, beside the fixed list of steps it may name.
 * The value starts at 0, is read from preferences once, on a later turn of the event loop after
 * the first load call, and set changes it, notifies, then stores it. Listeners hear each real
 * change, from reading or from set.
 */
#include "media/audio_save_quality.h"

#include "base/debug_log.h"
#include "platform/preferences.h"

#include <limits>

namespace {
const QString kLogContext = QStringLiteral("audio save quality");
}

const QList<AudioSaveStep>& AudioSaveStep::all() {
  // Listed from the smallest rate to the largest; at() matches only exact rates, so 20000 finds no
  // step.
  static const QList<AudioSaveStep> steps{
      {QStringLiteral("Super data saver"), QStringLiteral("Speech only, the smallest"), 12000},
      {QStringLiteral("Data saver"), QStringLiteral("Clear speech, very small"), 16000},
      {QStringLiteral("Standard"), QStringLiteral("As calls usually are"), 32000},
      {QStringLiteral("Clearer"), QStringLiteral("A clearer, richer voice"), 48000},
      {QStringLiteral("High"), QStringLiteral("A fuller voice, music behind it"), 64000},
      {QStringLiteral("Very high"), QStringLiteral("Near music quality"), 92000},
      {QStringLiteral("Best"), QStringLiteral("Music quality"), 128000},
  };
  return steps;
}

std::optional<AudioSaveStep> AudioSaveStep::at(int bitsPerSecond) {
  for (const AudioSaveStep& step : all()) {
    if (step.bitsPerSecond == bitsPerSecond) return step;
  }
  return std::nullopt;
}

AudioSaveQuality::AudioSaveQuality(Preferences& preferences, QObject* parent)
    : ChangeNotifier(parent), _preferences(preferences) {}

AudioSaveQuality& AudioSaveQuality::instance() {
  static auto* quality = new AudioSaveQuality(Preferences::instance());
  return *quality;
}

QFuture<void> AudioSaveQuality::load() {
  // Only the first call schedules a read; later calls return the same future, finished or not.
  if (!_loading) {
    _loading.emplace();
    QMetaObject::invokeMethod(
        this, [this] { _read(); }, Qt::QueuedConnection);
  }
  return _loading->future();
}

void AudioSaveQuality::_read() {
  try {
    const std::optional<qint64> stored = _preferences.intValue(kKey);
    // A value no bit rate can be (hand-edited, damaged) is not taken.
    if (stored && *stored >= 0 && *stored <= std::numeric_limits<int>::max() && int(*stored) != _bitsPerSecond) {
      _bitsPerSecond = int(*stored);
      notifyListeners();
    }
  } catch (const std::exception& error) {
    debugLog(kLogContext, error);
  }
  _loading->complete();
}

void AudioSaveQuality::set(int bitsPerSecond) {
  // An equal value neither notifies nor writes.
  if (bitsPerSecond == _bitsPerSecond) return;
  _bitsPerSecond = bitsPerSecond;
  notifyListeners();
  try {
    _preferences.setInt(kKey, bitsPerSecond);
  } catch (const std::exception& error) {
    debugLog(kLogContext, error);
  }
}
