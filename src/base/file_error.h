#pragma once

#include <QString>

#include <stdexcept>

// A file or folder operation that failed; the message names what went wrong.
class FileError : public std::runtime_error {
public:
  explicit FileError(const QString& message)
      : std::runtime_error(message.toStdString()), _message(message) {}

  const QString& message() const { return _message; }

private:
  QString _message;
};
