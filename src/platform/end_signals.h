#pragma once

#include <QObject>

class QSocketNotifier;

// SIGTERM and SIGINT (a `kill`, a service manager stopping the program, Ctrl+C in a terminal)
// turned into a Qt signal on the main thread, so the program ends the way its own Quit ends it
// instead of dying where it stands. A signal that comes before anyone listens waits for the
// event loop. Elsewhere than on Unix it never fires.
class EndSignals : public QObject {
  Q_OBJECT
public:
  // Made at first use, as early as the program can (after the application object).
  static EndSignals& instance();
  ~EndSignals() override;
  EndSignals(const EndSignals&) = delete;
  EndSignals& operator=(const EndSignals&) = delete;

signals:
  void endRequested(int signalNumber);

private:
  EndSignals();
  void _drain();

  int _readEnd = -1;
  QSocketNotifier* _notifier = nullptr;
};
