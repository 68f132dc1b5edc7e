#pragma once

#include "base/change_notifier.h"
#include "platform/audio/input_devices.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <memory>

class MediaLayer;
class Preferences;

// One line of the microphone list the user chooses from.
struct MicrophoneRow {
  QByteArray id;  // empty: the system default
  QString label;
  QString line;   // a second line under the label; may be empty
  bool chosen = false;

  bool operator==(const MicrophoneRow&) const = default;
};

// Where a recording's sound comes from, decided when it starts.
struct MicrophoneSource {
  QByteArray deviceId;        // empty when there is no input at all
  QString name;               // the device's description
  QString missing;            // the chosen microphone's name when it is not connected
  bool fellBack() const { return !missing.isEmpty(); }
};

// Which microphone the program records from: the system's default, or one the user chose,
// stored by the device's identifier (with its name, to speak of it while it is away). The
// list follows devices as they come and go; the sound servers' monitors of outputs are not
// microphones and are never offered. A chosen device that is not connected leaves the
// choice as it is, and recordings come from the system default meanwhile. The devices are
// known once the media layer is there; until then none is.
class MicrophoneChoice : public ChangeNotifier {
  Q_OBJECT
public:
  static inline const QString kIdKey = QStringLiteral("kelvo_recorder.microphone");
  static inline const QString kNameKey = QStringLiteral("kelvo_recorder.microphone_name");
  // How often the device list is looked at, besides the system's own change signal.
  static constexpr std::chrono::milliseconds kPollInterval{1000};

  explicit MicrophoneChoice(Preferences& preferences, QObject* parent = nullptr);
  ~MicrophoneChoice() override;

  // Over Preferences::instance(), for the whole run.
  static MicrophoneChoice& instance();

  // The input devices now connected, monitors left out, in the system's order.
  const QList<Microphone>& offered() const { return _offered; }
  // Empty: the system default.
  QByteArray chosenId();
  QString chosenName();
  bool chosenConnected();
  // Stores the choice; an empty id goes back to the system default.
  void choose(const Microphone& microphone);
  // The device to record from now.
  MicrophoneSource source();

  // What the user chooses from: "System default", every microphone connected, and the chosen
  // one marked "(not connected)" while it is away.
  QList<MicrophoneRow> rows();
  static QList<MicrophoneRow> rowsFor(const QList<Microphone>& offered, const QByteArray& chosenId,
                                      const QString& chosenName, const QString& defaultName);

  static inline const QString kSystemDefault = QStringLiteral("System default");
  static inline const QString kNotConnected = QStringLiteral(" (not connected)");

  // A sound server's monitor of an output ("Monitor of Built-in Audio"), which hears what the
  // computer plays rather than a microphone.
  static bool isMonitor(const QByteArray& id, const QString& description);

private:
  QCoro::Task<> _watchDevices();
  bool _attached();
  void _attach(MediaLayer& layer);
  void _readChoice();
  void _listDevices();

  Preferences& _preferences;
  std::unique_ptr<InputDevices> _devices;
  QTimer _poll;
  QList<Microphone> _offered;
  QByteArray _chosenId;
  QString _chosenName;
  bool _read = false;
};
