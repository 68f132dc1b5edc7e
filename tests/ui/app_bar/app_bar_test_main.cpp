/*
 * Runs both app bar test classes under one QApplication and returns the sum of their failure
 * counts.
 */
#include <QApplication>
#include <QtTest>

int runAppBarFittingTest(int argc, char** argv);
int runKelvoAppBarTest(int argc, char** argv);

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  return runAppBarFittingTest(argc, argv) + runKelvoAppBarTest(argc, argv);
}
