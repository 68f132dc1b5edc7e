#include "host/host_window.h"

#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <utility>

namespace {
// Watches a window for its first exposure; the zero timer runs once that exposure's paint and
// flush are done.
class FirstFrameWatch : public QObject {
public:
  FirstFrameWatch(QWindow* window, std::function<void()> then) : QObject(window), _then(std::move(then)) {
    window->installEventFilter(this);
    QTimer::singleShot(HostWindow::kFirstFrameWaitMs, this, [this] { fire(); });
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed())
      QTimer::singleShot(0, this, [this] { fire(); });
    return false;
  }

private:
  void fire() {
    if (!_then) return;
    const std::function<void()> then = std::exchange(_then, nullptr);
    deleteLater();
    then();
  }

  std::function<void()> _then;
};
}  // namespace

HostWindow::HostWindow(QWidget* root) {
  setWindowTitle(kTitle);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(root);
  move(kOrigin);
  resize(kSize);
  // Quits as the close button does, so whatever guards the close guards this too.
  auto* quit = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q), this);
  connect(quit, &QShortcut::activated, this, &QWidget::close);
}

void HostWindow::showWhenDrawn() {
  ensurePolished();
  if (layout()) layout()->activate();
  // Rendering once forces every widget to polish and lay out, so the window never shows
  // a half-built first frame.
  (void)grab();
  show();
}

void HostWindow::bringToFront() {
  setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
  show();
  raise();
  activateWindow();
}

void HostWindow::afterFirstFrame(std::function<void()> then) {
  winId();  // the native window the first frame goes to
  new FirstFrameWatch(windowHandle(), std::move(then));
}
