#pragma once

#include "base/change_notifier.h"
#include "base/one_shot.h"

#include <QFuture>
#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

class Preferences;

// The user's transcription choices, held in memory and in the preference store. Listeners
// hear when they have been read and when the language changes.
class TranscriptionSettings : public ChangeNotifier {
public:
  static inline const QString kRecordingsKey = QStringLiteral("transcription.recordings");
  static inline const QString kPreferDeviceKey = QStringLiteral("transcription.preferDevice");
  static inline const QString kAutoDownloadKey = QStringLiteral("transcription.autoDownload");
  static inline const QString kLanguageKey = QStringLiteral("transcription.language");
  static inline const QString kModelKey = QStringLiteral("transcription.model");

  struct Language {
    QString code;
    QString label;
  };
  // The languages offered, in the order shown; "auto" lets the recogniser detect it.
  static const QList<Language>& languages();

  explicit TranscriptionSettings(Preferences& preferences, QObject* parent = nullptr);

  // Over Preferences::instance(), for the whole program.
  static TranscriptionSettings& instance();

  // Reads the stored values on a later turn of the event loop. The store is read once: every
  // call returns the same operation, which finishes (and notifies) even when reading fails.
  QFuture<void> load();
  bool isLoaded() const { return _loaded; }

  bool recordings() const { return _recordings; }
  bool preferDevice() const { return _preferDevice; }
  bool autoDownload() const { return _autoDownload; }
  const QString& language() const { return _language; }
  // The speech model every transcription uses, by name ("base", "small.en").
  const QString& model() const { return _model; }

  // Takes effect and notifies at once, then stores the code. An English-only model gives way
  // to its multilingual sibling for any language but English.
  void setLanguage(const QString& code);
  // Takes effect and notifies at once, then stores the name. An English-only model sets the
  // language to English.
  void setModel(const QString& name);
  // Stores that the built-in transcriber is wanted; nobody is notified.
  void setAutoDownload();

private:
  void _read();
  // Booleans are stored as booleans, anything else as its text; a failure is only logged.
  void _save(const QString& key, const QVariant& value);

  Preferences& _preferences;
  bool _recordings = true;
  bool _preferDevice = true;
  bool _autoDownload = true;
  QString _language = QStringLiteral("auto");
  QString _model;
  bool _loaded = false;
  std::optional<OneShot<void>> _loading;
};
