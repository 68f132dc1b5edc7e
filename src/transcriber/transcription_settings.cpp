/*
 * Keeps the user's transcription choices in memory, starting from defaults. It reads them once
 * from Preferences on a later event-loop turn and writes each change back as soon as it is made.
 * setLanguage() and setModel() keep the two choices consistent: an English-only model needs
 * English, and any other language turns it into its multilingual sibling. Listeners hear about a
 * change before it is stored, and a failing store is only logged.
 */
#include "transcriber/transcription_settings.h"

#include "base/debug_log.h"
#include "platform/preferences.h"
#include "transcriber/speech_models.h"

#include <QMetaType>

namespace {
const QString kLogContext = QStringLiteral("transcription settings");
}

const QList<TranscriptionSettings::Language>& TranscriptionSettings::languages() {
  // Built once on first call, in the order the language list shows.
  static const QList<Language> table{
      {QStringLiteral("auto"), QStringLiteral("Let the transcriber tell")},
      {QStringLiteral("en"), QStringLiteral("English")},
      {QStringLiteral("es"), QStringLiteral("Spanish")},
      {QStringLiteral("fr"), QStringLiteral("French")},
      {QStringLiteral("de"), QStringLiteral("German")},
      {QStringLiteral("pt"), QStringLiteral("Portuguese")},
      {QStringLiteral("it"), QStringLiteral("Italian")},
      {QStringLiteral("nl"), QStringLiteral("Dutch")},
      {QStringLiteral("ru"), QStringLiteral("Russian")},
      {QStringLiteral("zh"), QStringLiteral("Chinese")},
      {QStringLiteral("ja"), QStringLiteral("Japanese")},
      {QStringLiteral("ko"), QStringLiteral("Korean")},
      {QStringLiteral("ar"), QStringLiteral("Arabic")},
      {QStringLiteral("hi"), QStringLiteral("Hindi")},
  };
  return table;
}

TranscriptionSettings::TranscriptionSettings(Preferences& preferences, QObject* parent)
    : ChangeNotifier(parent), _preferences(preferences), _model(SpeechModels::kDefault) {}

TranscriptionSettings& TranscriptionSettings::instance() {
  // Created on first call and never deleted, so it outlives every user of it.
  static auto* settings = new TranscriptionSettings(Preferences::instance());
  return *settings;
}

QFuture<void> TranscriptionSettings::load() {
  // Only the first call creates the operation and queues the read; later calls share its future.
  if (!_loading) {
    _loading.emplace();
    // Deferred, so start-up never waits for the store.
    QMetaObject::invokeMethod(this, [this] { _read(); }, Qt::QueuedConnection);
  }
  return _loading->future();
}

void TranscriptionSettings::_read() {
  try {
    // All or nothing: a failing store leaves every default in place.
    const bool recordings = _preferences.boolValue(kRecordingsKey).value_or(true);
    const bool preferDevice = _preferences.boolValue(kPreferDeviceKey).value_or(true);
    const bool autoDownload = _preferences.boolValue(kAutoDownloadKey).value_or(true);
    const QString language = _preferences.stringValue(kLanguageKey).value_or(QStringLiteral("auto"));
    const QString model = _preferences.stringValue(kModelKey).value_or(SpeechModels::kDefault);
    _recordings = recordings;
    _preferDevice = preferDevice;
    _autoDownload = autoDownload;
    _language = language;
    _model = model;
  } catch (const std::exception& error) {
    debugLog(kLogContext, error);
  }
  // Completed even after a failed read, so anyone awaiting load() never hangs.
  _loaded = true;
  notifyListeners();
  _loading->complete();
}

void TranscriptionSettings::setLanguage(const QString& code) {
  _language = code;
  // Model "small.en" with code "fr" chops three characters to "small", and both keys are saved;
  // with "en" the model stays.
  const bool modelGivesWay = code != QStringLiteral("en") && SpeechModel::isEnglishOnly(_model);
  if (modelGivesWay) _model.chop(3);
  notifyListeners();
  // Listeners are notified before the store is written, so a slow or failing store does not hold
  // up the change.
  _save(kLanguageKey, code);
  if (modelGivesWay) _save(kModelKey, _model);
}

void TranscriptionSettings::setModel(const QString& name) {
  _model = name;
  // With "small.en" and the language "fr", the language becomes "en" and is saved too.
  const bool english = SpeechModel::isEnglishOnly(name) && _language != QStringLiteral("en");
  if (english) _language = QStringLiteral("en");
  notifyListeners();
  _save(kModelKey, name);
  if (english) _save(kLanguageKey, _language);
}

void TranscriptionSettings::setAutoDownload() {
  _autoDownload = true;
  _save(kAutoDownloadKey, true);
}

void TranscriptionSettings::_save(const QString& key, const QVariant& value) {
  try {
    // A bool variant is stored as a bool; anything else goes through toString().
    if (value.typeId() == QMetaType::Bool) {
      _preferences.setBool(key, value.toBool());
    } else {
      _preferences.setString(key, value.toString());
    }
  } catch (const std::exception& error) {
    debugLog(kLogContext, error);
  }
}
