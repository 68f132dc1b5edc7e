// What runs on every x86-64 processor (the program, whisper and ggml's libraries, ggml's
// baseline CPU module, and the code that scores each CPU module) holds no instruction beyond
// the baseline (SSE2), but in the functions that run only after the processor said it has
// more. Read from objdump's disassembly.

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QSet>
#include <QtTest>

#include <algorithm>
#include <cctype>
#include <set>
#include <string_view>

namespace {

using std::string_view_literals::operator""sv;

// Prefixes objdump writes before a mnemonic; none of them needs more than the baseline.
const std::set<std::string_view> kPrefixes = {"lock",    "rep", "repz",   "repe",   "repnz", "repne",
                                              "notrack", "bnd", "data16", "addr32", "rex.W", "cs",
                                              "ds",      "es",  "fs",     "gs",     "ss"};

// Mnemonics of SSE3, SSSE3, SSE4.1, SSE4.2, POPCNT, LZCNT, BMI1, BMI2, ADX, MOVBE, AES,
// CLMUL, RDRAND, RDSEED and XSAVE. `tzcnt` is not among them: compilers write it for
// x86-64 as `rep bsf`, which older processors run as `bsf`.
// clang-format off
const std::set<std::string_view> kBeyondBaseline = {
    "addsubpd",  "addsubps",   "haddpd",     "haddps",     "hsubpd",     "hsubps",          "lddqu",
    "movddup",   "movshdup",   "movsldup",   "monitor",    "mwait",      "pabsb",           "pabsw",
    "pabsd",     "palignr",    "phaddw",     "phaddd",     "phaddsw",    "phsubw",          "phsubd",
    "phsubsw",   "pmaddubsw",  "pmulhrsw",   "pshufb",     "psignb",     "psignw",          "psignd",
    "blendpd",   "blendps",    "blendvpd",   "blendvps",   "dppd",       "dpps",            "extractps",
    "insertps",  "movntdqa",   "mpsadbw",    "packusdw",   "pblendvb",   "pblendw",         "pcmpeqq",
    "pextrb",    "pextrd",     "pextrq",     "phminposuw", "pinsrb",     "pinsrd",          "pinsrq",
    "pmaxsb",    "pmaxsd",     "pmaxud",     "pmaxuw",     "pminsb",     "pminsd",          "pminud",
    "pminuw",    "pmuldq",     "pmulld",     "ptest",      "roundpd",    "roundps",         "roundsd",
    "roundss",   "pcmpestri",  "pcmpestrm",  "pcmpistri",  "pcmpistrm",  "pcmpgtq",         "popcnt",
    "lzcnt",     "andn",       "bextr",      "blsi",       "blsmsk",     "blsr",            "bzhi",
    "mulx",      "pdep",       "pext",       "rorx",       "sarx",       "shlx",            "shrx",
    "adcx",      "adox",       "movbe",      "aesenc",     "aesenclast", "aesdec",          "aesdeclast",
    "aesimc",    "pclmulqdq",  "rdrand",     "rdseed",     "xgetbv",     "aeskeygenassist", "xsetbv"};
// clang-format on

// Families known by how their mnemonics begin: SSE4.1 widening moves, SSE4.2 checksums,
// SSE3's fisttp, SHA, GFNI, XSAVE and AMX.
const std::string_view kBeyondBaselineFamilies[] = {"pmovsx", "pmovzx",    "crc32",    "fisttp", "sha1",
                                                    "sha256", "gf2p8",     "xsave",    "xrstor", "tdp",
                                                    "tile",   "ldtilecfg", "sttilecfg"};

// Whether a mnemonic needs more than the x86-64 baseline.
bool isBeyondBaseline(std::string_view mnemonic) {
  // VEX and EVEX: AVX and everything after it is written with a leading "v".
  if (mnemonic.starts_with('v')) return mnemonic != "verr"sv && mnemonic != "verw"sv;
  if (kBeyondBaseline.contains(mnemonic)) return true;
  // Only AVX-512's mask register operations begin with a "k".
  if (mnemonic.starts_with('k')) return true;
  return std::any_of(std::begin(kBeyondBaselineFamilies), std::end(kBeyondBaselineFamilies),
                     [&](std::string_view family) { return mnemonic.starts_with(family); });
}

// Whether operands name a register only AVX and later have (ymm, zmm, AMX tiles, masks).
bool namesNewerRegister(std::string_view operands) {
  for (size_t at = operands.find('%'); at != std::string_view::npos; at = operands.find('%', at + 1)) {
    const std::string_view name = operands.substr(at + 1);
    if (name.starts_with("ymm") || name.starts_with("zmm") || name.starts_with("tmm")) return true;
    if (name.size() >= 2 && name[0] == 'k' && name[1] >= '0' && name[1] <= '7' &&
        (name.size() == 2 || !std::isalnum(static_cast<unsigned char>(name[2]))))
      return true;
  }
  return false;
}

// Whether one instruction as objdump prints it ("pmaxsw %xmm1,%xmm0") needs more than
// the x86-64 baseline.
bool needsMoreThanBaseline(std::string_view instruction) {
  // Comments and symbol names say nothing about the instruction itself.
  instruction = instruction.substr(0, std::min(instruction.find('#'), instruction.find('<')));
  auto nextWord = [&instruction] {
    const size_t start = instruction.find_first_not_of(" \t");
    if (start == std::string_view::npos) return instruction = {};
    const size_t end = std::min(instruction.find_first_of(" \t", start), instruction.size());
    const std::string_view word = instruction.substr(start, end - start);
    instruction.remove_prefix(end);
    return word;
  };
  std::string_view mnemonic = nextWord();
  while (kPrefixes.contains(mnemonic)) mnemonic = nextWord();
  return !mnemonic.empty() && (isBeyondBaseline(mnemonic) || namesNewerRegister(instruction));
}

// "call 13000 <name@plt>" or "jne 1c08b <name+0x6b>": the name of the function a direct
// call or jump leads to, without the stub or the offset (a stub leads to the file's own
// function of that name); empty for anything else.
std::string_view targetOf(std::string_view instruction) {
  if (!instruction.starts_with("call") && !instruction.starts_with('j')) return {};
  const size_t open = instruction.find('<');
  if (open == std::string_view::npos || !instruction.ends_with('>') || instruction.find('#') != std::string_view::npos)
    return {};
  std::string_view name = instruction.substr(open + 1, instruction.size() - open - 2);
  if (const size_t offset = name.rfind("+0x"); offset != std::string_view::npos) name = name.substr(0, offset);
  if (name.ends_with("@plt")) name.remove_suffix(4);
  return name;
}

// One file's functions as objdump lists them: what each one needs beyond the baseline and
// which functions of the same file it calls or jumps to by name.
struct Disassembly {
  struct Function {
    QStringList beyondBaseline;
    QSet<QString> callees;
  };
  QString error;
  QHash<QString, Function> functions;
  int instructions = 0;

  // "function: instruction" for each instruction beyond the baseline in `names`.
  QStringList beyondBaselineIn(const QSet<QString>& names) const {
    QStringList found;
    for (const QString& name : names) {
      for (const QString& instruction : functions.value(name).beyondBaseline) found << name + ": " + instruction;
    }
    return found;
  }

  // Every function but those whose names contain one of `allowed`.
  QSet<QString> allBut(const QStringList& allowed) const {
    QSet<QString> names;
    for (auto function = functions.keyBegin(); function != functions.keyEnd(); ++function) {
      if (std::none_of(allowed.begin(), allowed.end(), [&](const QString& name) { return function->contains(name); }))
        names << *function;
    }
    return names;
  }

  // The functions `entries` reach through direct calls and jumps, the entries included.
  QSet<QString> reachedFrom(const QStringList& entries) const {
    QSet<QString> reached;
    QStringList waiting = entries;
    while (!waiting.isEmpty()) {
      const QString name = waiting.takeLast();
      if (!functions.contains(name) || reached.contains(name)) continue;
      reached << name;
      for (const QString& callee : functions.value(name).callees) waiting << callee;
    }
    return reached;
  }
};

QString text(std::string_view view) { return QString::fromUtf8(view.data(), qsizetype(view.size())); }

Disassembly disassemble(const QString& file) {
  Disassembly result;
  QProcess objdump;
  objdump.start("objdump", {"--disassemble", "--no-show-raw-insn", "--demangle", "--wide", file});
  if (!objdump.waitForStarted()) {
    result.error = "objdump (binutils) could not be started";
    return result;
  }
  objdump.waitForFinished(-1);
  if (objdump.exitStatus() != QProcess::NormalExit || objdump.exitCode() != 0) {
    result.error = "objdump failed on " + file + ": " + QString::fromLocal8Bit(objdump.readAllStandardError());
    return result;
  }
  const QByteArray listing = objdump.readAllStandardOutput();
  Disassembly::Function* function = nullptr;
  // Function lines are "0000000000013d00 <name>:", instruction lines "   13d04:\tmov ...".
  std::string_view rest(listing.data(), size_t(listing.size()));
  while (!rest.empty()) {
    const size_t end = std::min(rest.find('\n'), rest.size());
    const std::string_view line = rest.substr(0, end);
    rest.remove_prefix(std::min(end + 1, rest.size()));
    if (line.empty()) continue;
    if (line[0] != ' ') {
      const size_t open = line.find(" <");
      if (open != std::string_view::npos && line.ends_with(">:"))
        function = &result.functions[text(line.substr(open + 2, line.size() - open - 4))];
      continue;
    }
    const size_t tab = line.find(":\t");
    if (tab == std::string_view::npos || !function) continue;
    ++result.instructions;
    const std::string_view instruction = line.substr(tab + 2);
    if (needsMoreThanBaseline(instruction)) function->beyondBaseline << text(instruction).simplified();
    if (const std::string_view target = targetOf(instruction); !target.empty()) function->callees << text(target);
  }
  return result;
}

QString described(const QStringList& beyondBaseline) {
  return QString::number(beyondBaseline.size()) + " instructions beyond the baseline, first " +
         beyondBaseline.mid(0, 10).join("\n");
}

}  // namespace

class BaselineInstructionsTest : public QObject {
  Q_OBJECT
private slots:
  void instructionsAreToldApart_data() {
    QTest::addColumn<QString>("instruction");
    QTest::addColumn<bool>("beyond");
    QTest::addRow("SSE2 maximum") << "pmaxsw %xmm1,%xmm0" << false;
    QTest::addRow("plain move with a symbol") << "mov 0x2f(%rip),%rax        # 4040 <vpmaxsw_table>" << false;
    QTest::addRow("locked exchange") << "lock cmpxchg %rcx,(%rdx)" << false;
    QTest::addRow("padding with prefixes") << "cs nopw 0x0(%rax,%rax,1)" << false;
    QTest::addRow("bsf written as tzcnt") << "rep bsf %rax,%rax" << false;
    QTest::addRow("tzcnt") << "tzcnt %rdi,%rax" << false;
    QTest::addRow("branch protection") << "endbr64" << false;
    QTest::addRow("SSE3") << "haddps %xmm1,%xmm0" << true;
    QTest::addRow("SSSE3") << "pshufb %xmm1,%xmm0" << true;
    QTest::addRow("SSE4.1 maximum") << "pmaxsd %xmm1,%xmm0" << true;
    QTest::addRow("SSE4.1 widening") << "pmovsxbw (%rdi),%xmm0" << true;
    QTest::addRow("SSE4.2 checksum") << "crc32b %al,%ecx" << true;
    QTest::addRow("POPCNT") << "popcnt %rdi,%rax" << true;
    QTest::addRow("BMI2") << "shlx %rax,%rdx,%rcx" << true;
    QTest::addRow("AVX") << "vmovups (%rdi),%xmm0" << true;
    QTest::addRow("AVX2") << "vpmaxsw %ymm1,%ymm0,%ymm0" << true;
    QTest::addRow("FMA") << "vfmadd231ps %ymm2,%ymm1,%ymm0" << true;
    QTest::addRow("AVX-512 mask") << "kmovw %k1,%eax" << true;
    QTest::addRow("AVX-512 mask unpacking") << "kunpckbw %k1,%k2,%k3" << true;
    QTest::addRow("AVX-512 register") << "vaddps %zmm1,%zmm0,%zmm0{%k1}" << true;
    QTest::addRow("AMX") << "tileloadd (%rsi,%rdx,1),%tmm0" << true;
    QTest::addRow("XSAVE state") << "xgetbv" << true;
  }
  void instructionsAreToldApart() {
    QFETCH(QString, instruction);
    QFETCH(bool, beyond);
    QCOMPARE(needsMoreThanBaseline(instruction.toStdString()), beyond);
  }

  // Each file with the functions that are chosen at run time and may use more.
  void whatAlwaysRunsStaysAtTheBaseline_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("allowed");
    // The peak kernel taken when the processor has AVX2, and the compiler's own processor
    // check behind __builtin_cpu_supports, which reads XCR0 once the processor says it may.
    QTest::addRow("the program") << PROGRAM_FILE << QStringList{"samplePeakAvx2", "get_available_features"};
    QTest::addRow("the media layer module") << MEDIA_MODULE_FILE << QStringList();
    QTest::addRow("whisper") << WHISPER_FILE << QStringList();
    QTest::addRow("ggml") << GGML_FILE << QStringList();
    QTest::addRow("ggml's base") << GGML_BASE_FILE << QStringList();
    QTest::addRow("ggml's baseline CPU module") << GGML_CPU_BASELINE_FILE << QStringList();
  }
  void whatAlwaysRunsStaysAtTheBaseline() {
    QFETCH(QString, file);
    QFETCH(QStringList, allowed);
    const Disassembly disassembly = disassemble(file);
    QVERIFY2(disassembly.error.isEmpty(), qPrintable(disassembly.error));
    QVERIFY2(disassembly.instructions > 1000, qPrintable(file + " was not disassembled"));
    const QStringList beyond = disassembly.beyondBaselineIn(disassembly.allBut(allowed));
    QVERIFY2(beyond.isEmpty(), qPrintable(described(beyond)));
  }

  // ggml opens every CPU module to ask it how well it suits this processor, so what runs
  // when a module is loaded and scored must stay at the baseline in each of them.
  void everyCpuModuleIsScoredAtTheBaseline_data() {
    QTest::addColumn<QString>("file");
    const QDir folder = QFileInfo(GGML_CPU_BASELINE_FILE).dir();
    const QStringList modules = folder.entryList({"libggml-cpu-*.so"}, QDir::Files);
    QVERIFY2(modules.size() > 2, qPrintable(modules.join(", ")));
    for (const QString& module : modules) QTest::newRow(qPrintable(module)) << folder.filePath(module);
  }
  void everyCpuModuleIsScoredAtTheBaseline() {
    QFETCH(QString, file);
    const Disassembly disassembly = disassemble(file);
    QVERIFY2(disassembly.error.isEmpty(), qPrintable(disassembly.error));
    QVERIFY2(disassembly.functions.contains("ggml_backend_score"), qPrintable(file + " has no score"));
    QStringList entries{"ggml_backend_score", "_init", "frame_dummy"};
    for (auto function = disassembly.functions.keyBegin(); function != disassembly.functions.keyEnd(); ++function) {
      if (function->startsWith("_GLOBAL__sub_I")) entries << *function;  // static constructors
    }
    const QSet<QString> reached = disassembly.reachedFrom(entries);
    QVERIFY2(reached.contains("cpuid_x86::cpuid_x86()"),
             qPrintable(QStringList(reached.begin(), reached.end()).join(", ")));
    const QStringList beyond = disassembly.beyondBaselineIn(reached);
    QVERIFY2(beyond.isEmpty(), qPrintable(described(beyond)));
  }
};

QTEST_GUILESS_MAIN(BaselineInstructionsTest)
#include "baseline_instructions_test.moc"
