#pragma once

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <deque>
#include <functional>
#include <optional>

// The lengths of the recordings, measured in passes, a few at a time, the rows on screen
// first, each path at most once. A pass measures the files it was given; files that a later
// read adds while it runs wait for the next pass.
class RecordingLengths : public QObject {
  Q_OBJECT
public:
  // Seconds of a media file, or none when it has no known length.
  using Measure = std::function<QCoro::Task<std::optional<double>>(QString path)>;
  using Length = std::optional<std::chrono::milliseconds>;  // none: measured, unknown

  // Measures with libavformat in-process unless another measure is given.
  explicit RecordingLengths(Measure measure = {}, int atOnce = kAtOnce, QObject* parent = nullptr);

  static constexpr int kAtOnce = 4;

  // None when not measured yet; a none inside when measured and unknown.
  std::optional<Length> lengthOf(const QString& path) const;
  bool measuring() const { return _measuring; }

  // One pass over `files`; returns at once while a pass runs. A failing measure ends the
  // pass and reaches the caller.
  QCoro::Task<void> measure(QStringList files);
  // These are on screen now: measured before the others still waiting.
  void prefer(const QStringList& paths) { _preferred = paths; }
  // A renamed recording keeps its length.
  void moved(const QString& from, const QString& to);

  // The container's length through libavformat, on a worker; none when unreadable.
  static QCoro::Task<std::optional<double>> probeSeconds(QString path);

signals:
  void measured(const QString& path);

private:
  QCoro::Task<void> _measureSome();
  std::optional<QString> _next();

  Measure _measure;
  int _atOnce;
  QHash<QString, Length> _lengths;
  bool _measuring = false;
  QStringList _preferred;
  std::deque<QString> _waiting;  // this pass's files in list order
  QSet<QString> _waitingSet;
  std::exception_ptr _failure;
};
