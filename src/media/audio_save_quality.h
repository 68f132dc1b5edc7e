#pragma once

#include "base/change_notifier.h"
#include "base/one_shot.h"

#include <QFuture>
#include <QList>
#include <QString>

#include <optional>

class Preferences;

// One quality "Save a copy…" can save at.
struct AudioSaveStep {
  QString label;
  QString description;
  int bitsPerSecond = 0;

  // From the smallest to the best.
  static const QList<AudioSaveStep>& all();
  // The step of exactly that bit rate, if there is one.
  static std::optional<AudioSaveStep> at(int bitsPerSecond);
};

// The bit rate "Save a copy…" saves at, for the whole program; 0 saves the recording as it
// is. Listeners hear when it changes.
class AudioSaveQuality : public ChangeNotifier {
 public:
  static inline const QString kKey = QStringLiteral("kelvo_media.audio_save_quality");

  explicit AudioSaveQuality(Preferences& preferences, QObject* parent = nullptr);

  // Over Preferences::instance().
  static AudioSaveQuality& instance();

  // Reads the stored value on a later turn of the event loop, once: every call returns the
  // same operation, which finishes even when reading fails.
  QFuture<void> load();
  int bitsPerSecond() const { return _bitsPerSecond; }
  // Takes effect and notifies at once, then stores it; a failed write is only logged.
  void set(int bitsPerSecond);

 private:
  void _read();

  Preferences& _preferences;
  int _bitsPerSecond = 0;
  std::optional<OneShot<void>> _loading;
};
