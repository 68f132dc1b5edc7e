/*
 * Turns SIGTERM and SIGINT into the endRequested Qt signal through one object that is made at
 * first use. On Unix the constructor makes a nonblocking socket pair and installs a handler that
 * writes each signal's number as one byte into the write end. A notifier on the read end calls
 * _drain on the object's thread, which reads every waiting byte and emits one endRequested per
 * byte. The destructor puts the earlier handlers back before it closes both ends. Elsewhere
 * nothing is installed.
 */
#include "platform/end_signals.h"

#include "base/debug_log.h"

#include <QSocketNotifier>

EndSignals& EndSignals::instance() {
  // Made on the heap and never deleted, so its destructor does not run at program exit.
  static auto* watched = new EndSignals();
  return *watched;
}

#ifdef Q_OS_UNIX
#include <sys/socket.h>

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <utility>

namespace {
constexpr int kSignals[] = {SIGTERM, SIGINT};

// The handler may only do what is safe inside a signal: it writes the signal's number down a
// socket, and the notifier reads it on the window's thread.
int handlerWriteEnd = -1;
struct sigaction formerHandling[2];

extern "C" void noteEndSignal(int number) {
  // write may change errno, and the code the signal interrupted may still be reading it.
  const int saved = errno;
  const char byte = char(number);
  if (handlerWriteEnd >= 0) (void)::write(handlerWriteEnd, &byte, 1);
  errno = saved;
}
}  // namespace

EndSignals::EndSignals() {
  int ends[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, ends) != 0) {
    debugLog(QStringLiteral("end signals"), QString::fromLocal8Bit(std::strerror(errno)));
    return;
  }
  _readEnd = ends[0];
  handlerWriteEnd = ends[1];
  _notifier = new QSocketNotifier(_readEnd, QSocketNotifier::Read, this);
  connect(_notifier, &QSocketNotifier::activated, this, &EndSignals::_drain);
  struct sigaction handling {};
  handling.sa_handler = noteEndSignal;
  sigemptyset(&handling.sa_mask);
  // SA_RESTART makes system calls that the signal interrupts resume instead of failing with EINTR.
  handling.sa_flags = SA_RESTART;
  for (int i = 0; i < 2; ++i) sigaction(kSignals[i], &handling, &formerHandling[i]);
}

EndSignals::~EndSignals() {
  if (_readEnd < 0) return;
  for (int i = 0; i < 2; ++i) sigaction(kSignals[i], &formerHandling[i], nullptr);
  ::close(std::exchange(handlerWriteEnd, -1));
  ::close(_readEnd);
}

void EndSignals::_drain() {
  char byte = 0;
  while (::read(_readEnd, &byte, 1) == 1) emit endRequested(int(byte));
}
#else
EndSignals::EndSignals() = default;
EndSignals::~EndSignals() = default;
void EndSignals::_drain() {}
#endif
