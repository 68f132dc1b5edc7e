/*
 * Tracks which inputs can be recorded from and which one the user picked. The device list comes
 * from the media layer once it is loaded, attached by _watchDevices or earlier by _attached, and
 * is refreshed on the system's change signal and a one-second poll. The choice is read from
 * Preferences lazily, once, and written back by choose; rows() shows both, and source() picks the
 * device, falling back to the default.
 */
#include "platform/audio/microphone_choice.h"

#include "base/debug_log.h"
#include "base/detached.h"
#include "platform/media_module.h"
#include "platform/preferences.h"

#include <QPointer>

namespace {
const QString kLogContext = QStringLiteral("microphone choice");
}  // namespace

MicrophoneChoice::MicrophoneChoice(Preferences& preferences, QObject* parent)
    : ChangeNotifier(parent), _preferences(preferences) {
  startDetached(_watchDevices(), kLogContext);
}

MicrophoneChoice::~MicrophoneChoice() = default;

QCoro::Task<> MicrophoneChoice::_watchDevices() {
  // The wait can outlast the object, so it is checked before attaching.
  QPointer<MicrophoneChoice> self(this);
  MediaLayer* layer = co_await MediaModule::instance().ready();
  if (self) _attach(*layer);
}

// Also called by whoever asks before the wait above has resumed, so that a recording started
// the moment the layer arrives finds the devices.
bool MicrophoneChoice::_attached() {
  if (!_devices) {
    if (MediaLayer* layer = MediaModule::instance().loaded()) _attach(*layer);
  }
  return _devices != nullptr;
}

void MicrophoneChoice::_attach(MediaLayer& layer) {
  // A second attach would add another listener and timer connection.
  if (_devices) return;
  _devices = layer.makeInputDevices();
  _devices->onChanged([this] { _listDevices(); });
  // Qt 6.4's PulseAudio backend updates the list but does not tell: look again now and then.
  _poll.setInterval(kPollInterval);
  connect(&_poll, &QTimer::timeout, this, &MicrophoneChoice::_listDevices);
  _poll.start();
  _listDevices();
}

MicrophoneChoice& MicrophoneChoice::instance() {
  // Never deleted: it lives for the whole run.
  static auto* choice = new MicrophoneChoice(Preferences::instance());
  return *choice;
}

bool MicrophoneChoice::isMonitor(const QByteArray& id, const QString& description) {
  return id.endsWith(".monitor") || description.startsWith(QStringLiteral("Monitor of "));
}

void MicrophoneChoice::_listDevices() {
  QList<Microphone> offered;
  for (const Microphone& device : _devices->inputs()) {
    if (!isMonitor(device.id, device.description)) offered.append(device);
  }
  // Whole lists are compared, so a renamed device counts as a change, while a poll that finds
  // nothing new notifies nobody.
  if (offered == _offered) return;
  _offered = std::move(offered);
  notifyListeners();
}

void MicrophoneChoice::_readChoice() {
  // Read once only; a failed read logs and leaves empty values, meaning the system default,
  // without retrying.
  if (_read) return;
  _read = true;
  try {
    _chosenId = _preferences.stringValue(kIdKey).value_or(QString()).toUtf8();
    _chosenName = _preferences.stringValue(kNameKey).value_or(QString());
  } catch (const std::exception& error) {
    debugLog(kLogContext, error);
  }
}

QByteArray MicrophoneChoice::chosenId() {
  _readChoice();
  return _chosenId;
}

QString MicrophoneChoice::chosenName() {
  _readChoice();
  return _chosenName;
}

bool MicrophoneChoice::chosenConnected() {
  _readChoice();
  // The system default always counts as connected.
  if (_chosenId.isEmpty()) return true;
  return std::any_of(_offered.cbegin(), _offered.cend(), [this](const Microphone& m) { return m.id == _chosenId; });
}

void MicrophoneChoice::choose(const Microphone& microphone) {
  _readChoice();
  // The choice is changed in memory and announced before it is stored, so a failed write is logged
  // yet the choice holds for this run.
  if (microphone.id == _chosenId && microphone.description == _chosenName) return;
  _chosenId = microphone.id;
  _chosenName = microphone.id.isEmpty() ? QString() : microphone.description;
  notifyListeners();
  try {
    if (_chosenId.isEmpty()) {
      _preferences.remove(kIdKey);
      _preferences.remove(kNameKey);
    } else {
      _preferences.setString(kIdKey, QString::fromUtf8(_chosenId));
      _preferences.setString(kNameKey, _chosenName);
    }
  } catch (const std::exception& error) {
    debugLog(kLogContext, error);
  }
}

QList<MicrophoneRow> MicrophoneChoice::rows() {
  _readChoice();
  return rowsFor(_offered, _chosenId, _chosenName, _attached() ? _devices->defaultInput().description : QString());
}

QList<MicrophoneRow> MicrophoneChoice::rowsFor(const QList<Microphone>& offered, const QByteArray& chosenId,
                                               const QString& chosenName, const QString& defaultName) {
  QList<MicrophoneRow> rows;
  // With A and B offered and C chosen but absent, the rows are System default, A, B, then C marked
  // not connected and chosen.
  rows.append({QByteArray(), kSystemDefault,
               defaultName.isEmpty() ? QStringLiteral("No microphone is connected") : QStringLiteral("Now: ") + defaultName,
               chosenId.isEmpty()});
  bool chosenThere = chosenId.isEmpty();
  for (const Microphone& microphone : offered) {
    rows.append({microphone.id, microphone.description, QString(), microphone.id == chosenId});
    if (microphone.id == chosenId) chosenThere = true;
  }
  if (!chosenThere) {
    // Without a stored name the id's own text is shown.
    rows.append({chosenId, (chosenName.isEmpty() ? QString::fromUtf8(chosenId) : chosenName) + kNotConnected,
                 QStringLiteral("Recordings come from the system default until it is back."), true});
  }
  return rows;
}

MicrophoneSource MicrophoneChoice::source() {
  _readChoice();
  MicrophoneSource source;
  if (!_attached()) return source;
  if (!_chosenId.isEmpty()) {
    // The list is asked afresh rather than taken from _offered, so a device plugged in since the
    // last poll is found.
    for (const Microphone& device : _devices->inputs()) {
      if (device.id != _chosenId) continue;
      source.deviceId = device.id;
      source.name = device.description;
      return source;
    }
    // Naming what is missing makes fellBack() true while the default below still supplies the
    // device.
    source.missing = _chosenName.isEmpty() ? QString::fromUtf8(_chosenId) : _chosenName;
  }
  const Microphone fallback = _devices->defaultInput();
  source.deviceId = fallback.id;
  source.name = fallback.description;
  return source;
}
