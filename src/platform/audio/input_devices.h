#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

// An input device the user can record from.
struct Microphone {
  QByteArray id;
  QString description;

  bool operator==(const Microphone&) const = default;
};

// The system's sound inputs as the media layer sees them (Qt Multimedia's device list), on the
// thread that made it.
class InputDevices {
public:
  virtual ~InputDevices() = default;
  // Every input now connected, in the system's order; monitors of outputs included.
  virtual QList<Microphone> inputs() const = 0;
  // The system's default input; an empty id when there is none.
  virtual Microphone defaultInput() const = 0;
  // Called when the system says the list changed.
  virtual void onChanged(std::function<void()> listener) = 0;
};
