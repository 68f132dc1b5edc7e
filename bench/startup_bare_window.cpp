// The yardstick of startup_bench: the least a Qt Widgets program does to show a window.
#include <QApplication>
#include <QLabel>

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QLabel label(QStringLiteral("Kelvo Suite Sound Recorder"));
  label.resize(1280, 720);
  label.show();
  return application.exec();
}
