#pragma once

#include <QString>

#include <stdexcept>

// A failure the user must see: its message is a finished sentence the screen shows as is.
class StateError : public std::runtime_error {
public:
  explicit StateError(const QString& message)
      : std::runtime_error(message.toStdString()), _message(message) {}

  const QString& message() const { return _message; }

private:
  QString _message;
};
