#pragma once

#include <memory>

class QWidget;

// What the program asks of the operating system beyond the toolkit. On Windows: a console when
// someone can read it and COM for the main thread, both made before the toolkit starts, and
// the main window's native look (its icon, a title bar that follows the light or dark app
// mode). Elsewhere there is nothing to do.
class NativeHost {
public:
  // Make it first in main, before the application object.
  NativeHost();
  ~NativeHost();
  NativeHost(const NativeHost&) = delete;
  NativeHost& operator=(const NativeHost&) = delete;

  // Gives the main window its native look; call once it exists, before it is shown.
  void dress(QWidget& window);

private:
  struct Parts;
  std::unique_ptr<Parts> _parts;
};
