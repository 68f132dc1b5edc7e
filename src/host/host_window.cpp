#include "host/host_window.h"

#include <QShortcut>
#include <QVBoxLayout>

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
