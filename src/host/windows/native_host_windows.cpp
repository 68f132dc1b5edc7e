#include "host/native_host.h"

#include "host/windows/com_apartment.h"
#include "host/windows/console.h"
#include "host/windows/title_bar_theme.h"
#include "host/windows/window_icon.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QCoreApplication>
#include <QPointer>
#include <QWidget>

#include <optional>

namespace {
// Windows tells every top-level window when the app mode or the colours change; the main
// window's title bar follows at once.
class TitleBarFollower : public QAbstractNativeEventFilter {
public:
  explicit TitleBarFollower(QWidget& window) : _window(&window) {}

  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
    if (eventType != "windows_generic_MSG" || !_window) return false;
    const MSG& native = *static_cast<const MSG*>(message);
    if (native.hwnd == reinterpret_cast<HWND>(_window->internalWinId()) && changesTitleBarTheme(native)) {
      applyTitleBarTheme(native.hwnd);
    }
    return false;  // the toolkit still handles every message itself
  }

private:
  QPointer<QWidget> _window;
};
}  // namespace

struct NativeHost::Parts {
  std::optional<ComApartment> com;
  std::optional<TitleBarFollower> follower;
};

NativeHost::NativeHost() : _parts(std::make_unique<Parts>()) {
  attachConsole();
  _parts->com.emplace();
}

// The follower goes first, COM last: members end in the reverse order of their declaration.
NativeHost::~NativeHost() = default;

void NativeHost::dress(QWidget& window) {
  // Makes the native window now, still hidden, so it never shows with the wrong title bar.
  const auto handle = reinterpret_cast<HWND>(window.winId());
  applyTitleBarTheme(handle);
  applyExecutableIcon(handle);
  _parts->follower.emplace(window);
  QCoreApplication::instance()->installNativeEventFilter(&*_parts->follower);
}
