/*
 * Entry point for the widget kit suites: builds the QApplication that widgets need, turns motion
 * off globally, runs each suite's runner in turn and returns their summed failure counts.
 */
#include "ui/kit/motion.h"

#include <QApplication>

int runSurfacesTest(int argc, char** argv);
int runFoldCardTest(int argc, char** argv);
int runTextSizeCardTest(int argc, char** argv);
int runMenuItemTest(int argc, char** argv);
int runPopButtonTest(int argc, char** argv);

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  // Every move lands at once, so no test waits on a clock.
  Motion::setEnabled(false);
  int failures = 0;
  failures += runSurfacesTest(argc, argv);
  failures += runFoldCardTest(argc, argv);
  failures += runTextSizeCardTest(argc, argv);
  failures += runMenuItemTest(argc, argv);
  failures += runPopButtonTest(argc, argv);
  return failures;
}
