// How soon the program's window is there: the time from starting the program to the X server
// mapping its window, over the same for a bare QApplication + QLabel window, both under a
// private Xvfb, 7 runs each, interleaved, after one warm-up of each. At the map the process is
// stopped and the shared objects it has mapped are counted from /proc/<pid>/maps. A private
// session bus stands for the desktop's, as a desktop session has one. Prints each
// run, both medians, and as its last line
//   startup_vs_bare=<R> extra_libraries=<N>
// R: median time to map of the program over the bare window's (goal <= 1.5).
// N: shared objects mapped when the window maps, the program's median minus the bare window's
//    (goal <= 30).
// Usage: startup_bench [program [bare window]]   (defaults: the ones built beside it)

#include <xcb/xcb.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
constexpr int kRuns = 7;
constexpr int kMapTimeoutMs = 30000;

using Clock = std::chrono::steady_clock;

struct Start {
  double seconds = 0;
  int libraries = 0;
};

[[noreturn]] void fail(const std::string& why) { throw std::runtime_error(why); }

// Distinct shared objects (".so" or ".so.<version>") the process has mapped.
int sharedObjectsOf(pid_t pid) {
  std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
  std::set<std::string> objects;
  std::string line;
  while (std::getline(maps, line)) {
    const auto slash = line.find('/');
    if (slash == std::string::npos) continue;
    const std::string path = line.substr(slash);
    const std::string name = path.substr(path.rfind('/') + 1);
    const auto so = name.find(".so");
    if (so != std::string::npos && (so + 3 == name.size() || name[so + 3] == '.')) objects.insert(path);
  }
  return int(objects.size());
}

// A private X server on a free display, ended with the bench.
class PrivateDisplay {
public:
  PrivateDisplay() {
    int fds[2];
    if (pipe(fds) != 0) fail("pipe");
    _pid = fork();
    if (_pid == 0) {
      close(fds[0]);
      const std::string fd = std::to_string(fds[1]);
      const int null = open("/dev/null", O_WRONLY);
      dup2(null, 2);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1920x1080x24", "-nolisten", "tcp",
             static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    std::string number;
    char c;
    pollfd wait{fds[0], POLLIN, 0};
    while (poll(&wait, 1, 10000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (number.empty()) fail("Xvfb did not start (is it installed?)");
    _name = ":" + number;
  }
  ~PrivateDisplay() {
    kill(_pid, SIGTERM);
    waitpid(_pid, nullptr, 0);
  }
  const std::string& name() const { return _name; }

private:
  pid_t _pid = -1;
  std::string _name;
};

// A session bus of its own for the programs, as a desktop has; without dbus-daemon, Qt would
// launch one for each start, which no desktop does.
class PrivateSessionBus {
public:
  PrivateSessionBus() {
    int fds[2];
    if (pipe(fds) != 0) fail("pipe");
    _pid = fork();
    if (_pid == 0) {
      close(fds[0]);
      const std::string print = "--print-address=" + std::to_string(fds[1]);
      const int null = open("/dev/null", O_WRONLY);
      dup2(null, 2);
      execlp("dbus-daemon", "dbus-daemon", "--session", "--nofork", print.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    std::string address;
    char c;
    pollfd wait{fds[0], POLLIN, 0};
    while (poll(&wait, 1, 10000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') address += c;
    close(fds[0]);
    if (address.empty()) fail("dbus-daemon did not start (is it installed?)");
    setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
  }
  ~PrivateSessionBus() {
    kill(_pid, SIGTERM);
    waitpid(_pid, nullptr, 0);
  }

private:
  pid_t _pid = -1;
};

class Bench {
public:
  explicit Bench(const std::string& display) : _display(display) {
    _x = xcb_connect(display.c_str(), nullptr);
    if (xcb_connection_has_error(_x)) fail("cannot connect to " + display);
    _root = xcb_setup_roots_iterator(xcb_get_setup(_x)).data->root;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(_x, _root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(_x);
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(_x, 0, 11, "_NET_WM_PID");
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&free)> reply(xcb_intern_atom_reply(_x, cookie, nullptr), &free);
    if (!reply) fail("no _NET_WM_PID atom");
    _pidAtom = reply->atom;
    char home[] = "/tmp/startup_bench.XXXXXX";
    if (!mkdtemp(home)) fail("no temporary folder");
    _home = home;
  }
  ~Bench() {
    xcb_disconnect(_x);
    const std::string command = "rm -rf '" + _home + "'";
    if (std::system(command.c_str()) != 0) std::fprintf(stderr, "could not remove %s\n", _home.c_str());
  }

  // Starts the program, waits for its window's map, stops it there to count what it mapped,
  // then ends it.
  Start measure(const std::string& program) {
    drain();
    const Clock::time_point started = Clock::now();
    const pid_t pid = spawn(program);
    Start start;
    const Clock::time_point deadline = started + std::chrono::milliseconds(kMapTimeoutMs);
    bool mapped = false;
    while (!mapped) {
      std::unique_ptr<xcb_generic_event_t, decltype(&free)> event(nextEvent(deadline), &free);
      if (!event) break;
      if ((event->response_type & 0x7f) != XCB_MAP_NOTIFY) continue;
      const auto* map = reinterpret_cast<const xcb_map_notify_event_t*>(event.get());
      if (map->override_redirect || pidOf(map->window) != pid) continue;
      const Clock::time_point at = Clock::now();
      kill(pid, SIGSTOP);
      start.seconds = std::chrono::duration<double>(at - started).count();
      start.libraries = sharedObjectsOf(pid);
      mapped = true;
    }
    end(pid);
    if (!mapped) fail(program + " mapped no window within 30 s");
    return start;
  }

private:
  pid_t spawn(const std::string& program) {
    const pid_t pid = fork();
    if (pid == 0) {
      setenv("DISPLAY", _display.c_str(), 1);
      setenv("QT_QPA_PLATFORM", "xcb", 1);
      setenv("HOME", _home.c_str(), 1);
      setenv("XDG_RUNTIME_DIR", _home.c_str(), 1);
      for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"}) unsetenv(name);
      const int null = open("/dev/null", O_WRONLY);
      dup2(null, 1);
      dup2(null, 2);
      execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    if (pid < 0) fail("fork");
    return pid;
  }

  static void end(pid_t pid) {
    kill(pid, SIGCONT);
    kill(pid, SIGTERM);
    for (int i = 0; i < 500; ++i) {
      if (waitpid(pid, nullptr, WNOHANG) == pid) return;
      usleep(10000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }

  xcb_generic_event_t* nextEvent(Clock::time_point deadline) {
    while (true) {
      if (xcb_generic_event_t* event = xcb_poll_for_event(_x)) return event;
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0) return nullptr;
      pollfd wait{xcb_get_file_descriptor(_x), POLLIN, 0};
      poll(&wait, 1, int(left));
    }
  }

  void drain() {
    while (xcb_generic_event_t* event = xcb_poll_for_event(_x)) free(event);
  }

  pid_t pidOf(xcb_window_t window) {
    const xcb_get_property_cookie_t cookie = xcb_get_property(_x, 0, window, _pidAtom, XCB_ATOM_CARDINAL, 0, 1);
    std::unique_ptr<xcb_get_property_reply_t, decltype(&free)> reply(xcb_get_property_reply(_x, cookie, nullptr), &free);
    if (!reply || xcb_get_property_value_length(reply.get()) != 4) return -1;
    return pid_t(*static_cast<const uint32_t*>(xcb_get_property_value(reply.get())));
  }

  std::string _display;
  xcb_connection_t* _x = nullptr;
  xcb_window_t _root = 0;
  xcb_atom_t _pidAtom = 0;
  std::string _home;
};

template <typename T>
T median(std::vector<T> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}
}  // namespace

int main(int argc, char** argv) {
  const std::string program = argc > 1 ? argv[1] : KELVO_PROGRAM;
  const std::string bare = argc > 2 ? argv[2] : KELVO_BARE_WINDOW;
  try {
    PrivateDisplay display;
    PrivateSessionBus bus;
    Bench bench(display.name());
    // A first start of each fills the caches and makes the program's folders.
    bench.measure(bare);
    bench.measure(program);
    std::vector<double> bareTimes, programTimes;
    std::vector<int> bareLibraries, programLibraries;
    for (int run = 0; run < kRuns; ++run) {
      // Alternate which goes first, so neither always follows the other's exit.
      for (int turn = 0; turn < 2; ++turn) {
        const bool bareTurn = (run + turn) % 2 == 0;
        const Start start = bench.measure(bareTurn ? bare : program);
        (bareTurn ? bareTimes : programTimes).push_back(start.seconds);
        (bareTurn ? bareLibraries : programLibraries).push_back(start.libraries);
      }
      std::printf("run %d: program %.1f ms, %d libraries; bare %.1f ms, %d libraries\n", run + 1,
                  programTimes.back() * 1e3, programLibraries.back(), bareTimes.back() * 1e3, bareLibraries.back());
    }
    const double programMedian = median(programTimes);
    const double bareMedian = median(bareTimes);
    std::printf("median: program %.1f ms, %d libraries; bare %.1f ms, %d libraries\n", programMedian * 1e3,
                median(programLibraries), bareMedian * 1e3, median(bareLibraries));
    std::printf("startup_vs_bare=%.2f extra_libraries=%d\n", programMedian / bareMedian,
                median(programLibraries) - median(bareLibraries));
    return 0;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "failed: %s\n", error.what());
    return 1;
  }
}
