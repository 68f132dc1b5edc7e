// Starts the program as its entry does, in the home folder it is given, and prints what it
// shows once its window is up: "dark" or "light", then whether the window is painted in that
// scheme's surface colour ("painted" or "not painted"). The theme test runs it as the
// program's next start.

#include "app/app_entry.h"
#include "ui/theme/app_theme.h"

#include <QApplication>
#include <QImage>
#include <QTest>
#include <QWidget>

#include <cstdio>
#include <memory>

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  std::unique_ptr<QWidget> root(startApplication({}));
  root->resize(400, 300);
  root->show();
  if (!QTest::qWaitForWindowExposed(root.get())) return 1;
  QTest::qWait(50);
  const AppTheme& theme = AppTheme::instance();
  const QImage picture = root->grab().toImage();
  // Low down in the middle: the home screen's background, below the bar and any message.
  const bool painted = picture.pixelColor(picture.width() / 4, picture.height() - 20) == theme.scheme().surface;
  std::printf("%s %s\n", theme.brightness() == Brightness::dark ? "dark" : "light", painted ? "painted" : "not painted");
  return 0;
}
