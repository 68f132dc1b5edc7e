#pragma once

#include <QString>

#include <exception>
#include <stdexcept>

// A file or folder operation that failed; the message names what went wrong. The reason, where
// the system gave one ("Permission denied", "File name too long"), is kept apart for the
// sentences that already say what was being done.
class FileError : public std::runtime_error {
public:
  explicit FileError(const QString& message, const QString& reason = {})
      : std::runtime_error(message.toStdString()), _message(message), _reason(reason) {}

  const QString& message() const { return _message; }
  // The system's reason, or the whole message when there is none.
  const QString& reason() const { return _reason.isEmpty() ? _message : _reason; }

private:
  QString _message;
  QString _reason;
};

// What to tell the user after "Could not <do> it: ": a file error's own reason, or the text
// of any other failure.
inline QString reasonOf(const std::exception& error) {
  if (const auto* file = dynamic_cast<const FileError*>(&error)) return file->reason();
  return QString::fromUtf8(error.what());
}
