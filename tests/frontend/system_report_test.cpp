// The system report's examination on machines the tests make up: the processor's answers,
// counts, system, memory and drives in, the log block and the record out.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "core/log.h"
#include "core/text_literal.h"
#include "frontend/system_report.h"
#include "platform/debug_output.h"
#include "platform/files/disk_path.h"
#include "../core/scratch_folder.h"

namespace {

using platform::CpuidRegisters;

// Packs four characters in memory order, the way CPUID registers carry text: on a little-endian
// machine "Genu" becomes 0x756E6547. Exactly four bytes are read, so the pointer must have that
// many behind it.
std::uint32_t Word(const char* four) {
  std::uint32_t w;
  std::memcpy(&w, four, 4);
  return w;
}

// A processor of the tables: vendor, signature, brand index and the extended leaves.
struct FakeProcessor {
  std::string vendor = "GenuineIntel";
  // Stepping is in bits 0-3, model in bits 4-7, family in bits 8-11 and type in bits 12-13, so
  // 0x0690 also means type 0 and stepping 0.
  std::uint32_t signature = 0x0690;  // family 6, model 9
  std::uint32_t brandIndex = 0;
  std::uint32_t edx1 = 0x00000011, ecx1 = 0;  // FPU, time-stamp counter
  std::string brand;                           // empty: no brand leaves
  // Canned answers for leaves that operator() does not build itself; the leaves handled there take
  // precedence over an entry here.
  std::map<std::uint32_t, CpuidRegisters> extra;

  // Stands in for the CPUID instruction: takes a leaf and ignores the subleaf. A leaf that is
  // neither built here nor listed in extra gets the registers as they are default-constructed.
  CpuidRegisters operator()(std::uint32_t leaf, std::uint32_t) const {
    CpuidRegisters r;
    if (leaf == 0) {
      r.eax = 7;
      // The vendor text is spread over EBX, EDX, ECX in that order, not alphabetically: "Genu",
      // "ineI", "ntel". The vendor string therefore needs at least twelve characters.
      r.ebx = Word(vendor.c_str());
      r.edx = Word(vendor.c_str() + 4);
      r.ecx = Word(vendor.c_str() + 8);
    } else if (leaf == 1) {
      r.eax = signature;
      r.ebx = brandIndex;
      r.ecx = ecx1;
      r.edx = edx1;
    } else if (leaf == 0x80000000u) {
      // The highest extended leaf tells the caller whether a brand string exists: it takes up
      // leaves 0x80000002 to 0x80000004, so stopping at 0x80000001 announces none.
      r.eax = brand.empty() ? 0x80000001u : 0x80000004u;
    } else if (leaf >= 0x80000002u && leaf <= 0x80000004u) {
      char block[16] = {};
      // Each of the three leaves carries 16 bytes of the brand, and the rest of the block stays
      // zero. A 43-character brand fills two leaves, and the third (offset 32) gets the last 11
      // characters and five zero bytes.
      const std::size_t at = (leaf - 0x80000002u) * 16;
      if (at < brand.size()) std::memcpy(block, brand.data() + at, std::min<std::size_t>(16, brand.size() - at));
      std::memcpy(&r.eax, block, 4);
      std::memcpy(&r.ebx, block + 4, 4);
      std::memcpy(&r.ecx, block + 8, 4);
      std::memcpy(&r.edx, block + 12, 4);
    } else if (auto it = extra.find(leaf); it != extra.end()) {
      r = it->second;
    }
    return r;
  }
};

// Sends the log to a scratch file of its own for each test, so that a test can compare the
// complete text a report writes.
class SystemReportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::SetDebugOutputEnabled(false);
    path_ = folder_.File("report.log");
    // The log takes the path in the engine's form, while Log() reads the file back through the
    // native path kept in path_.
    SetLogPath(platform::NativeToEngine(path_).c_str());
    ResetLogFirstWrite();
  }
  void TearDown() override {
    SetLogPath("");
    ResetLogFirstWrite();
    platform::SetDebugOutputEnabled(true);
  }
  std::string Log() const { return ScratchFolder::Read(path_); }

  // Describes a plain single-processor machine with one drive each of the fixed, remote and
  // optical kind. Tests change single facts before building a report from it.
  static MachineFacts Facts(const FakeProcessor& cpu) {
    MachineFacts f;
    f.hasCpuid = true;
    f.cpuid = cpu;
    // In hundredths of a megahertz: 345678 is 3456.78 MHz.
    f.clock = 345678;
    f.onlineProcessors = 1;
    f.physicalCores = 1;
    f.configuredProcessors = 1;
    f.osText = "Debian GNU/Linux 12 (bookworm) (x86_64) 6.1.0";
    f.language = "ja_JP";
    f.totalMemory = 8ULL << 30;
    // The free size comes before the total, so the first drive has 50 GB free of 200 GB.
    f.drives = {{"/", platform::DriveKind::kFixed, 50ULL << 30, 200ULL << 30},
                {"/mnt/share", platform::DriveKind::kRemote, 0, 0},
                {"/media/disc", platform::DriveKind::kOptical, 0, 0}};
    f.mediaMajor = 2, f.mediaMinor = 26, f.mediaPatch = 5;
    return f;
  }

  ScratchFolder folder_;
  std::string path_;
};

// Both ends are trimmed and each inner run of spaces shrinks to one, so a string of spaces alone
// ends up empty.
TEST(SystemReportParts, TheBrandStringLosesItsSpareWhiteSpace) {
  EXPECT_EQ(CleanProcessorName("  Intel(R)  Core(TM)   i7-9700K CPU @ 3.60GHz  "),
            "Intel(R) Core(TM) i7-9700K CPU @ 3.60GHz");
  EXPECT_EQ(CleanProcessorName("   "), "");
  EXPECT_EQ(CleanProcessorName("AMD Ryzen 7"), "AMD Ryzen 7");
}

TEST(SystemReportParts, ProcessorsWithoutABrandStringAreNamedByTheTables) {
  struct Case {
    const char* vendor;
    int family, model;
    std::uint32_t brand;
    const char* name;
  } cases[] = {
      {"GenuineIntel", 6, 9, 0, "PentiumⅢ Xeon"},  // the first row whose model bound reaches 9
      {"GenuineIntel", 6, 12, 0, ""},              // past every bound of the family
      {"GenuineIntel", 6, 9, 8, "Pentium4"},       // the brand index takes precedence
      {"GenuineIntel", 6, 9, 5, ""},               // even when it has no name
      {"AuthenticAMD", 6, 2, 0, "Athlon"},
      {"SomethingNew", 0, 0, 0, "Unknown"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ProcessorTableName(VendorIndex(c.vendor), c.family, c.model, c.brand), Sjis(c.name)) << c.vendor;
  EXPECT_EQ(VendorIndex("Geode by NSC"), 9);
  // The display name ends in a space, so a processor name can follow it directly.
  EXPECT_STREQ(VendorDisplayName(VendorIndex("no such vendor")), "Unknown ");
}

// Within a family only the strongest feature is named. The first row sets the bits for SSE, SSE2,
// SSE3, SSSE3, SSE4.1 and SSE4.2 yet prints just SSE4.2, and AVX2 hides AVX. The same 64-bit flag,
// bit 29 of edx81, prints as Intel64, AMD64 or x86-64 depending on the vendor. Every name is
// followed by a space, the last one too.
TEST(SystemReportParts, TheFeatureLineNamesTheBestOfEachFamily) {
  constexpr int kIntel = 0, kAmd = 1, kOther = 10;
  struct Case {
    int vendor;
    std::uint32_t edx1, ecx1, ebx7, edx81, ecx81;
    const char* line;
  } cases[] = {
      {kIntel, 0x06800011u, 0x10181201u, 0x20u, 1u << 29, 0, "CPU Feature: FPU TimeStamp MMX SSE4.2 AVX2 FMA Intel64 "},
      {kAmd, 1u << 23, 1u << 0, 0, (1u << 22) | (1u << 30) | (1u << 29), (1u << 6) | (1u << 16) | (1u << 8),
       "CPU Feature: MMX(AMD) SSE4A FMA4 3DNow!(Ex) 3DNowPrefetch AMD64 "},
      {kAmd, 0, 0, 0, 1u << 31, 0, "CPU Feature: 3DNow! "},
      {kOther, 1u << 25, 1u << 28, 0, 1u << 29, 0, "CPU Feature: SSE AVX x86-64 "},
      {kIntel, 0, 0, 0, 0, 0, "CPU Feature: "},
  };
  for (const Case& c : cases) EXPECT_EQ(FeatureLine(c.vendor, c.edx1, c.ecx1, c.ebx7, c.edx81, c.ecx81), c.line);
}

// The second decimal is cut, not rounded: 3456.78 MHz gives 3.45GHz rather than 3.46GHz. The unit
// changes at exactly 100000, which is 1000 MHz.
TEST(SystemReportParts, ClocksShowInGigahertzFromAThousandMegahertz) {
  EXPECT_EQ(FormatClock(345678), "3.45GHz");
  EXPECT_EQ(FormatClock(99999), "999.99MHz");
  EXPECT_EQ(FormatClock(100000), "1.00GHz");
  EXPECT_EQ(FormatClock(0), "0.00MHz");
}

TEST_F(SystemReportTest, ASingleCoreIntelWithoutBrandStringGetsTheTableName) {
  FakeProcessor cpu;  // family 6 model 9, brand index 0, no brand string
  const SystemReport r = BuildSystemReport(Facts(cpu));
  EXPECT_EQ(r.vendor, "GenuineIntel");
  // The name from the table is set between the vendor's display name and " Processor".
  EXPECT_EQ(r.processorName, std::string(Sjis("Intel PentiumⅢ Xeon Processor")));
  EXPECT_EQ(r.clock, 345678u);
  EXPECT_EQ(r.logicalProcessors, 1u);
  EXPECT_EQ(r.osFlags, 0xFu);
  ASSERT_EQ(r.drives.size(), 3u);
  EXPECT_EQ(r.drives[0].totalBytes, 200ULL << 30);
  EXPECT_EQ(r.drives[1].totalBytes, 0u);  // sizes only for fixed drives
  // Building the report also writes the log. The whole file is compared, so the order of the
  // lines, the CRLF endings and the space closing the feature line all count.
  const std::string expected = std::string(
                                   "\r\n"
                                   "[Information]\r\n"
                                   "CPU Vendor: GenuineIntel\r\n"
                                   "CPU Feature: FPU TimeStamp \r\n"
                                   "CPU ID: Type:00 Family:06 Model:09 Stepping:00\r\n"
                                   "CPU Detected: ") +
                               Sjis("Intel PentiumⅢ Xeon Processor") +
                               "\r\n"
                               "CPU Frequency: 3.45GHz\r\n"  // no count line on a single core
                               "OS: Debian GNU/Linux 12 (bookworm) (x86_64) 6.1.0\r\n"
                               "Language: ja_JP\r\n"
                               "Memory: 8.00GB\r\n"
                               "Drive List:\r\n"
                               "  /: HDD 200.00GB(free: 50.00GB)\r\n"
                               "  /mnt/share: Remote Drive\r\n"
                               "  /media/disc: CD-ROM\r\n"
                               "SDL: 2.26.5\r\n";
  EXPECT_EQ(Log(), expected);
}

TEST_F(SystemReportTest, TheBrandStringAndTheCountsOfALargerMachine) {
  FakeProcessor cpu;
  cpu.vendor = "AuthenticAMD";
  cpu.signature = 0x2F10;  // type 2 ("Dual"), family 15, model 1
  // With a brand string present the name comes from it, cleaned of spare spaces, and not from the
  // family and model tables.
  cpu.brand = "  AMD  Ryzen 9 7950X   16-Core Processor   ";
  MachineFacts f = Facts(cpu);
  f.onlineProcessors = 64;  // capped at 32
  f.physicalCores = 16;
  f.configuredProcessors = 32;
  // Overlong texts are cut, not refused: 300 characters of system text become 255 and 40 of
  // language become 31.
  f.osText = std::string(300, 'x');
  f.language = std::string(40, 'l');
  const SystemReport r = BuildSystemReport(f);
  EXPECT_EQ(r.processorName, "AMD Ryzen 9 7950X 16-Core Processor");
  EXPECT_EQ(r.logicalProcessors, 32u);
  EXPECT_EQ(r.osText.size(), 255u);
  EXPECT_EQ(r.language.size(), 31u);
  const std::string log = Log();
  EXPECT_NE(log.find("CPU Detected: AMD Ryzen 9 7950X 16-Core Processor\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("CPU ID: Type:02 Family:0f Model:01 Stepping:00\r\n"), std::string::npos) << log;
  // With more than one processor the log gains these count lines, which the single-core report
  // leaves out.
  EXPECT_NE(log.find("CPU Number of logical processors: 32\r\n"
                     "CPU Number of physical cores:     16\r\n"
                     "CPU Number of logical threads:    32\r\n"),
            std::string::npos)
      << log;
}

// Three separate gaps share one run. Without CPUID the name stays empty, every CPU line disappears
// and the clock is 0 although the facts supply one; an empty system text gets a placeholder line;
// a media major version of 0 drops the SDL line.
TEST_F(SystemReportTest, WithoutTheIdentificationInstructionOnlyTheProcessorLinesAreLeftOut) {
  MachineFacts f = Facts(FakeProcessor{});
  f.hasCpuid = false;
  f.osText.clear();
  f.mediaMajor = 0;
  const SystemReport r = BuildSystemReport(f);
  EXPECT_TRUE(r.processorName.empty());
  EXPECT_EQ(r.clock, 0u);
  const std::string log = Log();
  EXPECT_EQ(log.find("CPU"), std::string::npos) << log;
  EXPECT_NE(log.find("OS: Unknown OS Version 0.0.0 \r\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("SDL:"), std::string::npos) << log;
}

// This examines the real machine, so the log is compared with its own state after the first call
// and the values only with lower bounds. Both calls must return the same object, and the second
// must add nothing to the log.
TEST_F(SystemReportTest, TheMachinesReportIsMadeOnceAndLoggedOnce) {
  const SystemReport* first = GetSystemReport();
  const std::string log = Log();
  const SystemReport* second = GetSystemReport();
  EXPECT_EQ(first, second);
  EXPECT_EQ(Log(), log);  // nothing more
  EXPECT_GE(first->physicalCores, 1u);
  EXPECT_GE(first->logicalProcessors, 1u);
  EXPECT_FALSE(first->osText.empty());
  EXPECT_FALSE(first->drives.empty());
}

}  // namespace
