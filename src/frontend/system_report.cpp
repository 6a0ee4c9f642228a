#include "frontend/system_report.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <future>
#include <regex>
#include <system_error>

#include "core/byte_size.h"
#include "core/log.h"
#include "core/shared_queries.h"
#include "core/text_literal.h"
#include "platform/cpu_cores.h"
#include "platform/os_queries.h"
#include "platform/text_encoding.h"

namespace {

struct Vendor {
  const char* id;
  const char* display;
};

constexpr Vendor kVendors[] = {
    {"GenuineIntel", "Intel "}, {"AuthenticAMD", "AMD "},   {"CyrixInstead", "Cyrix "},
    {"CentaurHauls", "IDT/Centaur "}, {"RiseRiseRise", "Rise "}, {"NexGenDriven", "NexGen "},
    {"GenuineTMx86", "Transmeta "}, {"UMC UMC UMC ", "UMC "}, {"SiS SiS SiS ", "SiS "},
    {"Geode by NSC", "National Semiconductor "}, {"VIA VIA VIA ", "VIA Technologies "},
};
constexpr int kUnknownVendor = 11;
constexpr int kIntel = 0, kAmd = 1;

struct NameRow {
  int vendor, family, model;
  const char* name;
};

constexpr NameRow kNames[] = {
    {0, 4, 1, "Intel486(tm) DX"}, {0, 4, 2, "Intel486 SX"}, {0, 4, 3, "IntelDX2"}, {0, 4, 4, "Intel486SL"},
    {0, 4, 5, "IntelSX2"}, {0, 4, 7, "Write-Back Enhanced IntelDX2"}, {0, 4, 8, "IntelDX4"}, {0, 5, 3, "Pentium"},
    {0, 5, 4, "Pentium with MMX technology"}, {0, 6, 1, "Pentium Pro"}, {0, 6, 3, "PentiumⅡ"},
    {0, 6, 5, "PentiumⅡ or Celeron or Xeon"}, {0, 6, 6, "Celeron w/128KB L2"}, {0, 6, 7, "PentiumⅢ or Xeon"},
    {0, 6, 8, "PentiumⅢ or Xeon or Celeron"}, {0, 6, 10, "PentiumⅢ Xeon"}, {0, 6, 11, "PentiumⅢ"},
    {0, 15, 2, "Pentium4"}, {1, 4, 0, "Am486 or Am5x86"}, {1, 5, 3, "K5"}, {1, 5, 7, "K6"}, {1, 5, 8, "K6-2"},
    {1, 5, 9, "K6-III"}, {1, 6, 0, "K7 ES"}, {1, 6, 2, "Athlon"}, {1, 6, 3, "Dulon"}, {1, 6, 6, "Athlon"},
    {1, 6, 7, "Dulon"}, {2, 4, 4, "MediaGX"}, {2, 5, 2, "6x86"}, {2, 5, 4, "GXm"}, {2, 6, 0, "6x86MX or MII"},
    {2, 6, 6, "Ⅲ"}, {3, 5, 4, "WinChip C6"}, {3, 5, 8, "WinChip 2"}, {3, 5, 9, "WinChip 3"}, {4, 5, 2, "mP6"},
    {4, 5, 9, "mP6-II"}, {5, 5, 0, "Nx586"}, {6, 5, 4, "Crusoe"}, {6, 15, 2, "Efficeon"}, {6, 15, 3, "Efficeon"},
    {11, 0, 0, "Unknown"},
};

// Brand indexes 1..15; null: no name.
constexpr const char* kBrands[16] = {
    nullptr,    "Celeron",         "PentiumⅢ", "PentiumⅢ Xeon or Celeron", "PentiumⅢ", nullptr,
    "PentiumⅢ mobile", "Celeron mobile", "Pentium4", "Pentium4",          "Pentium4", "Pentium4 Xeon",
    nullptr,    nullptr,           "Pentium4 Xeon", nullptr,
};

constexpr const char* kTypeSuffixes[] = {"", " OverDrive", " Dual", " ???"};

bool Bit(std::uint32_t word, int bit) { return (word >> bit) & 1u; }

// At most `bytes` bytes of CP932 text, cut before a character that would not fit whole.
std::string Limited(std::string text, std::size_t bytes) {
  std::size_t at = 0;
  while (at < text.size()) {
    const auto lead = static_cast<unsigned char>(text[at]);
    const std::size_t width = (lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC) ? 2 : 1;
    if (at + width > bytes) break;
    at += width;
  }
  text.resize(std::min(at, text.size()));
  return text;
}

std::string RegisterText(std::uint32_t word) {
  char bytes[4];
  std::memcpy(bytes, &word, 4);
  return std::string(bytes, 4);
}

void ExamineProcessor(const MachineFacts& facts, SystemReport& r) {
  const auto leaf0 = facts.cpuid(0, 0);
  const auto leaf1 = facts.cpuid(1, 0);
  r.features = leaf1.edx;
  r.features2 = leaf1.ecx;
  r.brandIndex = leaf1.ebx & 0xFFu;
  r.extendedFeatures7 = facts.cpuid(7, 0).ebx;
  const std::uint32_t highest = facts.cpuid(0x80000000u, 0).eax;
  if (highest >= 0x80000001u) {
    const auto ext = facts.cpuid(0x80000001u, 0);
    r.amdFeatures = ext.edx;
    r.amdFeatures2 = ext.ecx;
  }
  std::string brand;
  if (highest >= 0x80000004u)
    for (std::uint32_t leaf = 0x80000002u; leaf <= 0x80000004u; ++leaf) {
      const auto b = facts.cpuid(leaf, 0);
      brand += RegisterText(b.eax) + RegisterText(b.ebx) + RegisterText(b.ecx) + RegisterText(b.edx);
    }
  brand = brand.substr(0, brand.find('\0'));
  r.processorName = Limited(CleanProcessorName(brand), 63);

  r.vendor = RegisterText(leaf0.ebx) + RegisterText(leaf0.edx) + RegisterText(leaf0.ecx);
  r.vendor = r.vendor.substr(0, r.vendor.find('\0'));
  const int vendor = VendorIndex(r.vendor);
  LogPrint("CPU Vendor: %s", r.vendor.c_str());
  LogPrint("%s", FeatureLine(vendor, r.features, r.features2, r.extendedFeatures7, r.amdFeatures, r.amdFeatures2).c_str());

  const int type = static_cast<int>((leaf1.eax >> 12) & 3u);
  const int family = static_cast<int>((leaf1.eax >> 8) & 15u);
  const int model = static_cast<int>((leaf1.eax >> 4) & 15u);
  const int stepping = static_cast<int>(leaf1.eax & 15u);
  LogPrint("CPU ID: Type:%02x Family:%02x Model:%02x Stepping:%02x", type, family, model, stepping);
  if (r.processorName.empty()) {
    const std::string name = ProcessorTableName(vendor, family, model, r.brandIndex);
    char text[160];
    if (!name.empty())
      std::snprintf(text, sizeof text, "%s%s%s Processor", VendorDisplayName(vendor), name.c_str(),
                    kTypeSuffixes[type]);
    else
      std::snprintf(text, sizeof text, "%s Unknown Processor (Type:%02d Family:%d, Model:%d)",
                    VendorDisplayName(vendor), type, family, model);
    r.processorName = Limited(text, 63);
  }
  LogPrint("CPU Detected: %s", r.processorName.c_str());

  if (Bit(r.features, 4) && facts.clock > 0) {
    r.clock = facts.clock;
    LogPrint("%s", ("CPU Frequency: " + FormatClock(r.clock)).c_str());
  }
  if (r.logicalProcessors >= 2) LogPrint("CPU Number of logical processors: %d", r.logicalProcessors);
  if (r.physicalCores >= 2) LogPrint("CPU Number of physical cores:     %d", r.physicalCores);
  if (r.logicalThreads >= 2) LogPrint("CPU Number of logical threads:    %d", r.logicalThreads);
}

const char* DriveLabel(int type) {
  switch (static_cast<platform::DriveKind>(type)) {
    case platform::DriveKind::kRemovable: return "Removable";
    case platform::DriveKind::kRemote: return "Remote Drive";
    case platform::DriveKind::kOptical: return "CD-ROM";
    case platform::DriveKind::kRam: return "RAM Drive";
    default: return nullptr;
  }
}

}  // namespace

std::string CleanProcessorName(const std::string& brand) {
  try {
    static const std::regex spaces("(^\\s+)|(\\s+$)|(\\s+(?=\\s))", std::regex::ECMAScript);
    return std::regex_replace(brand, spaces, "");
  } catch (const std::exception&) {
    const auto first = brand.find_first_not_of(" \t\r\n\f\v");
    return first == std::string::npos ? "" : brand.substr(first);
  }
}

int VendorIndex(const std::string& vendor) {
  for (int i = 0; i < static_cast<int>(std::size(kVendors)); ++i)
    if (vendor == kVendors[i].id) return i;
  return kUnknownVendor;
}

const char* VendorDisplayName(int vendorIndex) {
  return vendorIndex >= 0 && vendorIndex < static_cast<int>(std::size(kVendors)) ? kVendors[vendorIndex].display
                                                                                 : "Unknown ";
}

std::string ProcessorTableName(int vendorIndex, int family, int model, std::uint32_t brandIndex) {
  const char* name = nullptr;
  for (const NameRow& row : kNames)
    if (row.vendor == vendorIndex && row.family == family && row.model >= model) {
      name = row.name;
      break;
    }
  if (brandIndex >= 1 && brandIndex <= 15) name = kBrands[brandIndex];
  return name ? Sjis(name) : "";
}

std::string FeatureLine(int vendorIndex, std::uint32_t edx1, std::uint32_t ecx1, std::uint32_t ebx7,
                        std::uint32_t edx81, std::uint32_t ecx81) {
  const bool amd = vendorIndex == kAmd, intel = vendorIndex == kIntel;
  std::string line = "CPU Feature: ";
  if (Bit(edx1, 0)) line += "FPU ";
  if (Bit(edx1, 4)) line += "TimeStamp ";
  if (amd && Bit(edx81, 22))
    line += "MMX(AMD) ";
  else if (Bit(edx1, 23))
    line += "MMX ";
  if (Bit(ecx1, 20)) line += "SSE4.2 ";
  else if (Bit(ecx1, 19)) line += "SSE4.1 ";
  else if (amd && Bit(ecx81, 6)) line += "SSE4A ";
  else if (Bit(ecx1, 9)) line += "SSSE3 ";
  else if (Bit(ecx1, 0)) line += "SSE3 ";
  else if (Bit(edx1, 26)) line += "SSE2 ";
  else if (Bit(edx1, 25)) line += "SSE ";
  if (Bit(ebx7, 5)) line += "AVX2 ";
  else if (Bit(ecx1, 28)) line += "AVX ";
  if (Bit(ecx1, 12)) line += "FMA ";
  if (amd && Bit(ecx81, 16)) line += "FMA4 ";
  if (intel) {
    if (Bit(edx81, 29)) line += "Intel64 ";
  } else if (amd) {
    if (Bit(edx81, 30)) line += "3DNow!(Ex) ";
    else if (Bit(edx81, 31)) line += "3DNow! ";
    if (Bit(ecx81, 8)) line += "3DNowPrefetch ";
    if (Bit(edx81, 29)) line += "AMD64 ";
  } else if (Bit(edx81, 29)) {
    line += "x86-64 ";
  }
  return line;
}

std::string FormatClock(std::uint32_t clock) {
  char text[48];
  if (clock >= 100000)
    std::snprintf(text, sizeof text, "%u.%02uGHz", clock / 100000, (clock / 1000) % 100);
  else
    std::snprintf(text, sizeof text, "%u.%02uMHz", clock / 100, clock % 100);
  return text;
}

MachineFacts ReadMachineFacts() {
  MachineFacts f;
  f.hasCpuid = platform::HasCpuid();
  f.cpuid = [](std::uint32_t leaf, std::uint32_t subleaf) { return platform::Cpuid(leaf, subleaf); };
  f.clock = platform::ProcessorClock();
  f.onlineProcessors = platform::OnlineProcessorCount();
  f.physicalCores = platform::PhysicalCoreCount();
  f.configuredProcessors = platform::ConfiguredProcessorCount();
  f.osText = platform::OperatingSystemText();
  f.language = platform::UserLanguage();
  f.totalMemory = platform::PhysicalMemoryBytes();
  f.drives = platform::MountedDrives(26);
  return f;
}

SystemReport BuildSystemReport(const MachineFacts& facts) {
  SystemReport r;
  r.logicalProcessors = static_cast<std::uint32_t>(std::clamp(facts.onlineProcessors, 1, 32));
  r.physicalCores = facts.physicalCores > 0 ? static_cast<std::uint32_t>(facts.physicalCores) : 1u;
  r.logicalThreads = static_cast<std::uint32_t>(std::max(facts.configuredProcessors, 1));
  LogPrint("\r\n[Information]");
  if (facts.hasCpuid && facts.cpuid) ExamineProcessor(facts, r);

  // Every flag of the newer systems: the newer movie renderer and desktop composition exist,
  // and composition is the system's own business.
  r.osFlags = 0xF;
  r.osText = Limited(platform::Utf8ToCp932(facts.osText), 255);
  if (r.osText.empty()) r.osText = "Unknown OS Version 0.0.0 ";
  LogPrint("OS: %s", r.osText.c_str());
  r.language = Limited(facts.language, 31);
  LogPrint("Language: %s", r.language.c_str());
  r.totalMemory = facts.totalMemory;
  LogPrint("Memory: %s", FormatByteSize(static_cast<std::int64_t>(r.totalMemory)).c_str());

  LogPrint("Drive List:");
  for (const platform::MountedDrive& d : facts.drives) {
    if (r.drives.size() >= 26) break;
    DriveInfo info;
    info.present = true;
    info.type = static_cast<int>(d.kind);
    info.path = d.path;
    if (d.kind == platform::DriveKind::kFixed) {
      info.freeBytes = d.freeBytes;
      info.totalBytes = d.totalBytes;
      LogPrint("  %s: HDD %s(free: %s)", d.path.c_str(), FormatByteSize(static_cast<std::int64_t>(d.totalBytes)).c_str(),
               FormatByteSize(static_cast<std::int64_t>(d.freeBytes)).c_str());
    } else if (const char* label = DriveLabel(info.type)) {
      LogPrint("  %s: %s", d.path.c_str(), label);
    }
    r.drives.push_back(std::move(info));
  }
  if (facts.mediaMajor > 0) LogPrint("SDL: %d.%d.%d", facts.mediaMajor, facts.mediaMinor, facts.mediaPatch);
  return r;
}

namespace {

std::future<MachineFacts>& PendingMachineFacts() {
  static std::future<MachineFacts> pending;
  return pending;
}

}  // namespace

void PrepareSystemReport() {
  std::future<MachineFacts>& pending = PendingMachineFacts();
  if (pending.valid()) return;
  try {
    pending = std::async(std::launch::async, ReadMachineFacts);
  } catch (const std::system_error&) {
    // No thread: GetSystemReport reads the facts itself.
  }
}

void FinishSystemReportWork() {
  std::future<MachineFacts>& pending = PendingMachineFacts();
  if (pending.valid()) pending.wait();
}

const SystemReport* GetSystemReport() {
  static const SystemReport report = [] {
    std::future<MachineFacts>& pending = PendingMachineFacts();
    MachineFacts facts = pending.valid() ? pending.get() : ReadMachineFacts();
    // The media library's version is asked here, on the main thread: the library looks its
    // hints up to answer, which the main thread's start of the library writes meanwhile.
    platform::MediaLibraryVersion(&facts.mediaMajor, &facts.mediaMinor, &facts.mediaPatch);
    SystemReport r = BuildSystemReport(facts);
    g_SystemReportFlags = r.osFlags;
    return r;
  }();
  return &report;
}
