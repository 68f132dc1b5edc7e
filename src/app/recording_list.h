#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <optional>

// What the home list shows: the recordings of one folder, newest first, and the lengths
// measured so far. Lengths are measured in the background, one file at a time, and each
// path at most once for the life of the list.
class RecordingList : public QObject {
  Q_OBJECT
public:
  // Seconds of a media file, or none when it has no known length.
  using Measure = std::function<QCoro::Task<std::optional<double>>(QString path)>;
  using Length = std::optional<std::chrono::milliseconds>;  // none: measured, unknown

  explicit RecordingList(QString folder, Measure measure = {}, QObject* parent = nullptr);

  const QStringList& files() const { return _files; }
  bool loading() const { return _loading; }
  const std::optional<QString>& error() const { return _error; }
  bool measuring() const { return _measuring; }
  // None when not measured yet; a none inside when measured and unknown.
  std::optional<Length> lengthOf(const QString& path) const;

  // Lists the folder (made when missing) and replaces the files, then measures the new
  // ones without waiting. A failure shows as error() and in the debug log.
  QCoro::Task<void> read();
  // One measuring pass over the files as they are now; returns at once while one runs.
  QCoro::Task<void> readLengths();

  // Plain files of the folder except ".part" ones, newest first. Throws FileError.
  static QStringList listRecordings(const QString& folder);

signals:
  // Anything shown changed: the files, the loading or error state, or a length.
  void changed();

private:
  QString _folder;
  Measure _measure;
  QStringList _files;
  bool _loading = true;
  std::optional<QString> _error;
  QHash<QString, Length> _lengths;
  bool _measuring = false;
};
