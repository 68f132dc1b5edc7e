/*
 * Runs the preferences and child process suites in one QCoreApplication; the exit status adds up
 * their failures.
 */
#include <QCoreApplication>
#include <QtTest>

int runPreferencesTest(int argc, char** argv);
int runChildProcessTest(int argc, char** argv);

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  int failures = 0;
  failures += runPreferencesTest(argc, argv);
  failures += runChildProcessTest(argc, argv);
  return failures;
}
