/*
 * Installs the build into a temporary prefix and checks the result the way a user's machine would
 * see it. It runs the desktop validators, checks the installed layout and the command link, and
 * starts the installed program offscreen with a home of its own until it copies its model. It then
 * packs a Debian package, lists and reads its fields, and checks that every linked library not
 * shipped in the package comes from a declared dependency. initTestCase must succeed first, since
 * every test reads the tree it installs. The package and its file list are built lazily and cached
 * in members.
 */
#include "support/run_tool.h"
#include "tiny_whisper_model.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <filesystem>

namespace {
const QString kSource = QStringLiteral(KELVO_SOURCE_DIR);
const QString kBuild = QStringLiteral(KELVO_BUILD_DIR);
const QString kProgramBuildDir = QStringLiteral(KELVO_PROGRAM_BUILD_DIR);
// The path under the installed program's folder where the test writes a small model for the
// program to copy at start.
const QString kModelAsset =
    QStringLiteral("data/host_assets/packages/kelvo_transcriber/assets/whisper/ggml-base-q5_1.bin");
// Milliseconds, used both to wait for the program to start and to wait for its copy and its end.
constexpr int kStartTimeout = 120000;

QString sourceFile(const QString& path) { return kSource + QLatin1Char('/') + path; }

// Stands in for a runtime library that a build of whisper.cpp with shared or loadable CPU
// back ends puts beside the executable; it lives only while the install runs.
class RuntimeLibraryStandIn {
public:
  // The file is made in the program's build folder so that the install copies it with the other
  // libraries found beside the executable. Only its name and place are checked later, under lib/
  // in the prefix.
  RuntimeLibraryStandIn() : _path(kProgramBuildDir + QStringLiteral("/libggml-install-stand-in.so")) {
    QFile file(_path);
    // True only if the file opened and all 8 bytes were written; a short write counts as failure.
    _made = file.open(QIODevice::WriteOnly) && file.write("stand-in") == 8;
  }
  // Removed when the object leaves scope, which in initTestCase is right after the install.
  ~RuntimeLibraryStandIn() { QFile::remove(_path); }
  bool made() const { return _made; }

private:
  QString _path;
  bool _made = false;
};

// The package names in a Depends field: "a (>= 1), b | c" gives a, b and c.
QSet<QString> packagesIn(const QString& depends) {
  QSet<QString> packages;
  for (const QString& alternatives : depends.split(QLatin1Char(','))) {
    for (const QString& entry : alternatives.split(QLatin1Char('|'))) {
      // Takes the text before the first space, then before the first colon. For example, " a (>=
      // 1)" gives "a", and "b:any" gives "b".
      packages << entry.trimmed().section(QLatin1Char(' '), 0, 0).section(QLatin1Char(':'), 0, 0);
    }
  }
  // An empty field or a trailing comma yields an empty name, which is removed so it can never
  // match a library's owner.
  packages.remove(QString());
  return packages;
}
}  // namespace

// Installs the build into a temporary prefix and packs it as a Debian package, then checks both
// as a user's machine would see them.
class PackagingTest : public QObject {
  Q_OBJECT
private slots:
  void initTestCase() {
    QVERIFY(_scratch.isValid());
    // Ends in /usr so the tree also reads as a system's for AppStream's tree check.
    _prefix = _scratch.filePath(QStringLiteral("root/usr"));
    // Kept alive only for the duration of the install below.
    const RuntimeLibraryStandIn runtimeLibrary;
    QVERIFY(runtimeLibrary.made());
    // If this fails, QtTest skips every remaining test, since all of them read the installed tree.
    const ToolRun install = runTool(QStringLiteral(KELVO_CMAKE),
                                    {QStringLiteral("--install"), kBuild, QStringLiteral("--prefix"), _prefix});
    QVERIFY2(install.succeeded(), install.report().constData());
  }

  void theDesktopFilesAreValid_data() {
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("AppStream metainfo") << QStringLiteral("appstreamcli")
                                        << QStringList{QStringLiteral("validate"), QStringLiteral("--no-net"),
                                                       sourceFile(QStringLiteral(
                                                           "packaging/linux/com.kelvo.SoundRecorder.metainfo.xml"))};
    // Given the folder holding usr, not the prefix itself.
    QTest::newRow("installed tree") << QStringLiteral("appstreamcli")
                                    << QStringList{QStringLiteral("validate-tree"), QStringLiteral("--no-net"),
                                                   _scratch.filePath(QStringLiteral("root"))};
    QTest::newRow("desktop entry") << QStringLiteral("desktop-file-validate")
                                   << QStringList{sourceFile(
                                          QStringLiteral("packaging/linux/com.kelvo.SoundRecorder.desktop"))};
  }
  void theDesktopFilesAreValid() {
    QFETCH(QString, tool);
    QFETCH(QStringList, arguments);
    // A missing validator fails the test rather than skipping it.
    if (QStandardPaths::findExecutable(tool).isEmpty()) {
      QFAIL(qPrintable(tool + QStringLiteral(" is missing: scripts/setup.sh test installs it")));
    }
    const ToolRun check = runTool(tool, arguments);
    QVERIFY2(check.succeeded(), check.report().constData());
  }

  void theInstallLaysOutTheProgram_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("folder");
    QTest::newRow("executable") << QStringLiteral("lib/kelvo_suite_sound_recorder/kelvo_suite_sound_recorder") << false;
    QTest::newRow("data folder") << QStringLiteral("lib/kelvo_suite_sound_recorder/data/host_assets") << true;
    QTest::newRow("runtime libraries beside the executable")
        << QStringLiteral("lib/kelvo_suite_sound_recorder/libggml-install-stand-in.so") << false;
    QTest::newRow("whisper.cpp") << QStringLiteral("lib/kelvo_suite_sound_recorder/libwhisper.so.1") << false;
    QTest::newRow("media layer module") << QStringLiteral("lib/kelvo_suite_sound_recorder/libkelvo_media.so") << false;
    QTest::newRow("ggml's baseline CPU back end")
        << QStringLiteral("lib/kelvo_suite_sound_recorder/libggml-cpu-x64.so") << false;
    QTest::newRow("desktop entry") << QStringLiteral("share/applications/com.kelvo.SoundRecorder.desktop") << false;
    QTest::newRow("AppStream metainfo") << QStringLiteral("share/metainfo/com.kelvo.SoundRecorder.metainfo.xml")
                                        << false;
    QTest::newRow("scalable icon") << QStringLiteral("share/icons/hicolor/scalable/apps/com.kelvo.SoundRecorder.svg")
                                   << false;
  }
  void theInstallLaysOutTheProgram() {
    QFETCH(QString, path);
    QFETCH(bool, folder);
    const QFileInfo installed(_prefix + QLatin1Char('/') + path);
    QVERIFY2(installed.exists(), qPrintable(path + QStringLiteral(" is missing")));
    // Compared both ways, so a file where a folder is expected fails, and so does a folder where a
    // file is expected.
    QCOMPARE(installed.isDir(), folder);
  }

  void theCommandOnThePathIsALinkToTheProgram() {
    const QFileInfo command(_prefix + QStringLiteral("/bin/kelvo_suite_sound_recorder"));
    QVERIFY(command.isSymLink());
    QVERIFY2(std::filesystem::read_symlink(command.filePath().toStdString()).is_relative(),
             "a relative link, so the installed tree can move");
    // Canonical paths resolve the link, so equality shows it ends at the installed executable.
    QCOMPARE(command.canonicalFilePath(),
             QFileInfo(_prefix + QStringLiteral("/lib/kelvo_suite_sound_recorder/kelvo_suite_sound_recorder"))
                 .canonicalFilePath());
  }

  void theInstalledProgramStartsAndFindsItsAssets() {
    const QString model = _prefix + QStringLiteral("/lib/kelvo_suite_sound_recorder/") + kModelAsset;
    // The model folder is made and a small model is written before the program starts, so the
    // program has a model to copy.
    QVERIFY(QDir().mkpath(QFileInfo(model).path()));
    QVERIFY(writeTinyWhisperModel(model));

    // A home of its own: the installed program copies the model from its assets into the
    // support folder at start.
    const QString home = _scratch.filePath(QStringLiteral("home"));
    const QString runtime = _scratch.filePath(QStringLiteral("runtime"));
    QVERIFY(QDir().mkpath(home) && QDir().mkpath(runtime));
    // Owner-only permissions, as Qt requires of XDG_RUNTIME_DIR.
    QVERIFY(QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    // The offscreen platform lets the program start without a display.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

    QProcess program;
    program.setProcessEnvironment(environment);
    program.setWorkingDirectory(home);
    program.start(_prefix + QStringLiteral("/bin/kelvo_suite_sound_recorder"), {});
    QVERIFY(program.waitForStarted(kStartTimeout));
    const QString copied = home + QStringLiteral("/.local/share/Kelvo/kelvo_suite_sound_recorder/ggml-base.bin");
    // The wait ends either when the copy reaches the model's size or when the program exits. The
    // next check tells these apart, and the bytes are compared afterwards because equal sizes
    // alone prove nothing.
    QTRY_VERIFY_WITH_TIMEOUT(
        QFileInfo(copied).size() == QFileInfo(model).size() || program.state() == QProcess::NotRunning, kStartTimeout);
    QVERIFY2(program.state() == QProcess::Running, program.readAllStandardError().constData());
    QFile original(model);
    QFile copy(copied);
    QVERIFY(original.open(QIODevice::ReadOnly) && copy.open(QIODevice::ReadOnly));
    QVERIFY(original.readAll() == copy.readAll());
    // The program is killed rather than asked to close; only its start is under test.
    program.kill();
    program.waitForFinished(kStartTimeout);
  }

  void theDebianPackageHoldsTheProgram_data() {
    QTest::addColumn<QString>("entry");
    // Each other entry ends in a newline so a path matches only where a line ends, not as the
    // start of a longer name; folders end in '/'. The link line is matched up to its target.
    QTest::newRow("command") << QStringLiteral(
        "./usr/bin/kelvo_suite_sound_recorder -> ../lib/kelvo_suite_sound_recorder/kelvo_suite_sound_recorder");
    QTest::newRow("executable") << QStringLiteral("./usr/lib/kelvo_suite_sound_recorder/kelvo_suite_sound_recorder\n");
    QTest::newRow("data folder") << QStringLiteral("./usr/lib/kelvo_suite_sound_recorder/data/host_assets/\n");
    QTest::newRow("media layer module") << QStringLiteral("./usr/lib/kelvo_suite_sound_recorder/libkelvo_media.so\n");
    QTest::newRow("ggml's baseline CPU back end")
        << QStringLiteral("./usr/lib/kelvo_suite_sound_recorder/libggml-cpu-x64.so\n");
    QTest::newRow("desktop entry") << QStringLiteral("./usr/share/applications/com.kelvo.SoundRecorder.desktop\n");
    QTest::newRow("AppStream metainfo") << QStringLiteral(
        "./usr/share/metainfo/com.kelvo.SoundRecorder.metainfo.xml\n");
    QTest::newRow("scalable icon") << QStringLiteral(
        "./usr/share/icons/hicolor/scalable/apps/com.kelvo.SoundRecorder.svg\n");
  }
  void theDebianPackageHoldsTheProgram() {
    QFETCH(QString, entry);
    // The file list is fetched once and shared by every data row. After a failure it stays empty,
    // so the next row tries again.
    if (_contents.isEmpty()) {
      const QString package = debianPackage();
      QVERIFY(!package.isEmpty());
      const ToolRun contents = runTool(QStringLiteral("dpkg-deb"), {QStringLiteral("--contents"), package});
      QVERIFY2(contents.succeeded(), contents.report().constData());
      _contents = QString::fromUtf8(contents.output);
    }
    QVERIFY2(_contents.contains(entry), qPrintable(_contents));
  }

  void theDebianPackageDependsOnWhatTheProgramLinks() {
    const QString package = debianPackage();
    QVERIFY(!package.isEmpty());
    const ToolRun fields =
        runTool(QStringLiteral("dpkg-deb"), {QStringLiteral("--field"), package, QStringLiteral("Package"),
                                             QStringLiteral("Version"), QStringLiteral("Depends")});
    QVERIFY2(fields.succeeded(), fields.report().constData());
    const QString text = QString::fromUtf8(fields.output);
    QVERIFY2(text.contains(QStringLiteral("Package: kelvo-suite-sound-recorder\n")), fields.output.constData());
    QVERIFY2(text.contains(QStringLiteral("Version: 1.0.0+15\n")), fields.output.constData());
    const QSet<QString> depends =
        packagesIn(text.section(QStringLiteral("Depends:"), 1).section(QLatin1Char('\n'), 0, 0));
    QVERIFY2(depends.contains(QStringLiteral("ffmpeg")), "the ffmpeg program that transcription runs");

    // Every library the packaged executable and its media layer module need comes from a
    // package it depends on.
    QTemporaryDir unpacked;
    const ToolRun extract =
        runTool(QStringLiteral("dpkg-deb"), {QStringLiteral("--extract"), package, unpacked.path()});
    QVERIFY2(extract.succeeded(), extract.report().constData());
    const QString folder = unpacked.filePath(QStringLiteral("usr/lib/kelvo_suite_sound_recorder/"));
    for (const QString& file : {QStringLiteral("kelvo_suite_sound_recorder"), QStringLiteral("libkelvo_media.so")}) {
      const ToolRun dynamic = runTool(QStringLiteral("objdump"), {QStringLiteral("-p"), folder + file});
      QVERIFY2(dynamic.succeeded(), dynamic.report().constData());
      int needed = 0;
      for (const QByteArray& line : dynamic.output.split('\n')) {
        const QList<QByteArray> words = line.simplified().split(' ');
        // objdump -p lists each linked library as "NEEDED name", which after simplifying is
        // exactly two words.
        if (words.size() != 2 || words[0] != "NEEDED") continue;
        ++needed;
        const QString library = QString::fromUtf8(words[1]);
        // whisper.cpp and ggml travel inside the package, beside the executable.
        if (QFileInfo::exists(folder + library)) continue;
        const ToolRun owner =
            runTool(QStringLiteral("dpkg-query"), {QStringLiteral("--search"), QStringLiteral("*/") + library});
        QVERIFY2(owner.succeeded(), qPrintable(library + QStringLiteral(" belongs to no package")));
        bool named = false;
        for (const QByteArray& ownerLine : owner.output.split('\n')) {
          const QString name = QString::fromUtf8(ownerLine).section(QLatin1Char(':'), 0, 0).trimmed();
          // One owner named among the dependencies is enough.
          named = named || depends.contains(name);
        }
        QVERIFY2(named, qPrintable(library + QStringLiteral(" (") + QString::fromUtf8(owner.output.trimmed()) +
                                   QStringLiteral(") is not among the dependencies: ") + depends.values().join(u", ")));
      }
      // More than five linked libraries must have been seen, so an unread dynamic section fails
      // instead of passing with nothing checked.
      QVERIFY2(needed > 5, qPrintable(file + QStringLiteral(" links Qt and the C++ runtime")));
    }
  }

private:
  // Made once, when a test first asks for it.
  QString debianPackage() {
    // The package is cached after the first success. A failed pack returns empty and is tried
    // again by the next caller.
    if (!_package.isEmpty()) return _package;
    const QString output = _scratch.filePath(QStringLiteral("deb"));
    // cpack first brings the build up to date, which after a build does nothing.
    const ToolRun pack = runTool(QStringLiteral(KELVO_CPACK),
                                 {QStringLiteral("-G"), QStringLiteral("DEB"), QStringLiteral("--config"),
                                  kBuild + QStringLiteral("/CPackConfig.cmake"), QStringLiteral("-B"), output});
    if (!pack.succeeded()) {
      qWarning().noquote() << pack.report();
      return {};
    }
    const QStringList packages = QDir(output).entryList({QStringLiteral("*.deb")}, QDir::Files);
    // Exactly one package must be produced; none or several leave _package empty, and the callers'
    // checks fail.
    if (packages.size() == 1) _package = output + QLatin1Char('/') + packages.first();
    return _package;
  }

  // Holds the prefix, the home, the runtime folder and the package; by default it is deleted with
  // the test object.
  QTemporaryDir _scratch;
  QString _prefix;
  QString _package;
  QString _contents;  // the package's file list
};

QTEST_GUILESS_MAIN(PackagingTest)
#include "packaging_test.moc"
