/*
 * Builds a small Windows probe once in initTestCase by cross-compiling it through CMake with
 * mingw-w64, then reads its resources back as resource-script text with windres and its import
 * tables with objdump. The two results are kept in _resources and _imports, and the data-driven
 * slots only search them. QtTest runs initTestCase before any other slot and skips the rest when
 * it fails, so a missing tool or a failed build stops the whole run at one clear message.
 */
#include "support/run_tool.h"

#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <map>
#include <set>

namespace {
// Looked up on PATH by bare name; initTestCase fails unless all three are found.
const QString kCompiler = QStringLiteral("x86_64-w64-mingw32-g++");
const QString kResourceTool = QStringLiteral("x86_64-w64-mingw32-windres");
const QString kObjectTool = QStringLiteral("x86_64-w64-mingw32-objdump");

// The functions each DLL lends the program, as `objdump -p` lists its import tables.
std::map<QString, std::set<QString>> importsOf(const QByteArray& dump) {
  // Maps a lower-cased DLL name to the set of function names imported from it.
  std::map<QString, std::set<QString>> imports;
  // The DLL whose table is being read; empty outside any table, so stray lines are not credited to
  // a DLL.
  QString dll;
  for (const QByteArray& rawLine : dump.split('\n')) {
    const QString line = QString::fromLatin1(rawLine).trimmed();
    // "DLL Name: USER32.dll" becomes "user32.dll": mid(10) skips the ten-character prefix, and
    // lower-casing lets the rows name DLLs in lower case.
    if (line.startsWith(QStringLiteral("DLL Name: "))) {
      dll = line.mid(10).toLower();
    } else if (line.isEmpty()) {
      // A blank line ends the current DLL's table.
      dll.clear();
    } else if (!dll.isEmpty()) {
      // "<vma> <hint> <name>" under "vma:  Hint/Ord Member-Name Bound-To"
      const QStringList words = line.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
      // An entry such as "1234  567  LoadImageW" has three words and adds LoadImageW; the "vma:
      // Hint/Ord Member-Name Bound-To" header has four and is skipped.
      if (words.size() == 3) imports[dll].insert(words[2]);
    }
  }
  return imports;
}
}  // namespace

// Cross-compiles the host's Win32 pieces and resources into a small Windows program with
// mingw-w64, then reads back what the executable holds. Qt for Windows is not on this
// machine, so the pieces' Qt side (native_host_windows.cpp) is not built here.
class WindowsPiecesTest : public QObject {
  Q_OBJECT
private slots:
  void initTestCase() {
    for (const QString& tool : {kCompiler, kResourceTool, kObjectTool}) {
      if (QStandardPaths::findExecutable(tool).isEmpty()) {
        QFAIL(qPrintable(tool + QStringLiteral(" is missing: install g++-mingw-w64-x86-64-win32 "
                                               "(scripts/setup.sh test does)")));
      }
    }
    QVERIFY(_build.isValid());
    const QString source = QStringLiteral(KELVO_SOURCE_DIR);
    const QString probe = source + QStringLiteral("/tests/host/windows_probe");
    // Configures the probe's own CMake project with the mingw-w64 toolchain file; KELVO_SOURCE_DIR
    // tells it where the host sources live.
    const ToolRun configure =
        runTool(QStringLiteral(KELVO_CMAKE),
                {QStringLiteral("-S"), probe, QStringLiteral("-B"), _build.path(), QStringLiteral("-G"),
                 QStringLiteral(KELVO_CMAKE_GENERATOR), QStringLiteral("-DCMAKE_MAKE_PROGRAM=" KELVO_MAKE_PROGRAM),
                 QStringLiteral("-DCMAKE_TOOLCHAIN_FILE=") + probe + QStringLiteral("/mingw-w64-x86_64.cmake"),
                 QStringLiteral("-DCMAKE_BUILD_TYPE=Release"), QStringLiteral("-DKELVO_SOURCE_DIR=") + source});
    // On failure the tool's report becomes the failure message.
    QVERIFY2(configure.succeeded(), configure.report().constData());
    const ToolRun build = runTool(QStringLiteral(KELVO_CMAKE), {QStringLiteral("--build"), _build.path()});
    QVERIFY2(build.succeeded(), build.report().constData());

    const QString program = _build.filePath(QStringLiteral("kelvo_windows_probe.exe"));
    // Reads the compiled resources out of the finished executable and writes them as
    // resource-script text to standard output.
    const ToolRun resources =
        runTool(kResourceTool, {QStringLiteral("-J"), QStringLiteral("coff"), QStringLiteral("-i"), program,
                                QStringLiteral("-O"), QStringLiteral("rc")});
    QVERIFY2(resources.succeeded(), resources.report().constData());
    _resources = QString::fromLatin1(resources.output);
    const ToolRun dump = runTool(kObjectTool, {QStringLiteral("-p"), program});
    QVERIFY2(dump.succeeded(), dump.report().constData());
    // Parsed once here; thePiecesCallWindows only looks the results up.
    _imports = importsOf(dump.output);
  }

  // Each fragment must appear character for character in windres' text, so its spacing, commas and
  // tabs are part of the check.
  void theExecutableCarriesItsResources_data() {
    QTest::addColumn<QString>("fragment");
    const auto row = [](const char* name, const char* fragment) {
      QTest::newRow(name) << QString::fromLatin1(fragment);
    };
    row("numeric file version", "FILEVERSION 1, 0, 0, 15");
    row("numeric product version", "PRODUCTVERSION 1, 0, 0, 15");
    row("an application", "FILETYPE 0x1\n");
    row("file version", "VALUE \"FileVersion\", \"1.0.0+15\"");
    row("product version", "VALUE \"ProductVersion\", \"1.0.0+15\"");
    row("product name", "VALUE \"ProductName\", \"Kelvo Suite Sound Recorder\"");
    row("file description", "VALUE \"FileDescription\", \"Kelvo Suite Sound Recorder\"");
    row("internal name", "VALUE \"InternalName\", \"kelvo_suite_sound_recorder\"");
    row("file name", "VALUE \"OriginalFilename\", \"kelvo_suite_sound_recorder.exe\"");
    row("company", "VALUE \"CompanyName\", \"Kelvo\"");
    row("legal notice", "VALUE \"LegalCopyright\", \"Copyright (C) Kelvo. All rights reserved.\"");
    row("strings in US English, code page 1252", "BLOCK \"040904e4\"");
    row("translation", "VALUE \"Translation\", 0x409, 1252");
    row("icon group 101", "101 14 /* RT_GROUP_ICON */");
    // Width and height 0 stand for 256; 32 bits per pixel.
    row("one 256 x 256 icon image",
        "0, 1, 1,\t /* Has 1 elements.  */\n"
        "    /* \"width height colors pad\", planes, bits, bytes, index.  */\n"
        "    \"\\000\\000\\000\\000\", 1, 32,");
    row("manifest", "1 24 /* RT_MANIFEST */");
    // Inside the manifest, which the text shows as a quoted string, each quote is written twice,
    // so these fragments double theirs.
    row("runs as invoker", "<requestedExecutionLevel level=\"\"asInvoker\"\" uiAccess=\"\"false\"\"/>");
    row("per-monitor DPI, version 2",
        "<dpiAwareness xmlns=\"\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\"\">"
        "PerMonitorV2</dpiAwareness>");
    row("Windows 10 compatible", "<supportedOS Id=\"\"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}\"\"/>");
  }
  void theExecutableCarriesItsResources() {
    QFETCH(QString, fragment);
    // A substring test: the fragment may sit anywhere in the text.
    QVERIFY2(_resources.contains(fragment), qPrintable(QStringLiteral("not in the resources:\n") + fragment));
  }

  void thePiecesCallWindows_data() {
    QTest::addColumn<QString>("dll");
    QTest::addColumn<QString>("function");
    const auto row = [](const char* name, const char* dll, const char* function) {
      QTest::newRow(name) << QString::fromLatin1(dll) << QString::fromLatin1(function);
    };
    row("title bar colour", "dwmapi.dll", "DwmSetWindowAttribute");
    row("app mode setting", "advapi32.dll", "RegGetValueW");
    row("COM apartment", "ole32.dll", "CoInitializeEx");
    row("COM ends", "ole32.dll", "CoUninitialize");
    row("command line split", "shell32.dll", "CommandLineToArgvW");
    row("parent's console", "kernel32.dll", "AttachConsole");
    row("own console", "kernel32.dll", "AllocConsole");
    row("debugger", "kernel32.dll", "IsDebuggerPresent");
    row("window icon", "user32.dll", "LoadImageW");
    row("hand-over to the running copy", "user32.dll", "AllowSetForegroundWindow");
  }
  void thePiecesCallWindows() {
    QFETCH(QString, dll);
    QFETCH(QString, function);
    const auto found = _imports.find(dll);
    QVERIFY2(found != _imports.end(), qPrintable(dll + QStringLiteral(" is not imported")));
    // Separate messages tell a DLL that is not imported at all apart from one that lacks just this
    // function; function names are compared as written, case and all.
    QVERIFY2(found->second.contains(function), qPrintable(function + QStringLiteral(" is not imported from ") + dll));
  }

private:
  // Holds the build tree; by default QTemporaryDir removes it when the test object is destroyed.
  QTemporaryDir _build;
  QString _resources;
  std::map<QString, std::set<QString>> _imports;
};

// No GUI is needed: the checks only run tools and read their output.
QTEST_GUILESS_MAIN(WindowsPiecesTest)
#include "windows_pieces_test.moc"
