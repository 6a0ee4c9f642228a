// What the machine is, as the system report gathers it: the processor's identification
// instructions, processor counts, the operating system's name, the user's language, and the
// mounted file systems with their sizes. Each reader has a parser of the system file it reads,
// so the parsing is tested on small texts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// One answer of the processor's identification instruction.
struct CpuidRegisters {
  std::uint32_t eax = 0, ebx = 0, ecx = 0, edx = 0;
};

// False where the processor has no identification instruction (not an x86 processor).
bool HasCpuid();
// Leaf `leaf`, sub-leaf `subleaf`; all zero without the instruction.
CpuidRegisters Cpuid(std::uint32_t leaf, std::uint32_t subleaf = 0);

// The processor's clock in units of 10 kHz (MHz × 100): the time-stamp counter measured over
// half a millisecond where the processor has one, else the highest frequency the kernel's
// frequency driver names, else the "cpu MHz" of the processor list; 0 when none says.
std::uint32_t ProcessorClock();
// The time-stamp counter's rate in units of 10 kHz, measured over at least 500 µs of the
// monotonic clock on the lowest processor this thread may run on; 0 without the counter.
std::uint32_t MeasureTimeStampClock();
// Counter ticks over an interval as a clock in 10 kHz units: ticks × 100 / microseconds,
// saturated at the type's largest value; 0 for an empty interval.
std::uint32_t ClockFromTimeStamps(std::uint64_t t0, std::uint64_t t1, std::uint64_t microseconds);
// The "cpu MHz" line of a processor list in units of 10 kHz; 0 without one.
std::uint32_t ClockFromCpuinfo(std::string_view cpuinfo);

// Processors the system has online, at least 1.
int OnlineProcessorCount();
// Processors the system has configured, at least 1.
int ConfiguredProcessorCount();

// The operating system as one line: the distribution's pretty name, the machine's
// architecture in brackets and the kernel's release ("Debian GNU/Linux 12 (bookworm) (x86_64)
// 6.1.0-18-amd64"); "" when nothing is known.
std::string OperatingSystemText();
// The pretty name of an os-release text ("" without one); quotes and escapes are undone.
std::string PrettyNameFromOsRelease(std::string_view osRelease);
// The parts that exist, trimmed, joined by single spaces, the architecture in brackets.
std::string JoinOperatingSystemText(const std::string& name, const std::string& architecture,
                                    const std::string& release);

// The user's language from the locale settings ("ja_JP", "en_US"); "C" when none is set.
std::string UserLanguage();
// The language part of a locale name: "ja_JP.UTF-8@x" gives "ja_JP"; empty stays empty.
std::string LanguageOfLocale(std::string_view locale);

// Kinds of mounted file systems, in the numbering the report uses for drive types.
enum class DriveKind : int { kRemovable = 2, kFixed = 3, kRemote = 4, kOptical = 5, kRam = 6 };

struct MountedDrive {
  std::string path;  // the mount point
  DriveKind kind = DriveKind::kFixed;
  std::uint64_t freeBytes = 0;   // fixed drives only
  std::uint64_t totalBytes = 0;  // fixed drives only
};

// One line of a mount table: source, mount point and type.
struct MountEntry {
  std::string source, path, type;
};
// The entries of a mount table text (/proc/self/mounts); octal escapes in paths are undone.
std::vector<MountEntry> ParseMountTable(std::string_view table);
// The entries a player would call drives, with their kinds and at most `limit` of them: the
// root, every file system on a block device, network shares, optical discs and RAM disks the
// user mounted (not the system's own memory file systems); each device once, at its first
// mount point. `removable(source)` says whether a block device is removable.
std::vector<MountedDrive> DrivesOfMounts(const std::vector<MountEntry>& mounts, std::size_t limit,
                                         bool (*removable)(const std::string& source));
// The drives of this machine, with the sizes of the fixed ones (statvfs).
std::vector<MountedDrive> MountedDrives(std::size_t limit);
// The mount point of the file system that holds `path` (the longest mount point above it).
std::string MountPointOf(const std::string& path, const std::vector<MountEntry>& mounts);
std::string MountPointOf(const std::string& path);

// Free and total bytes of the file system at `path`; false when it cannot be asked.
bool FileSystemSpace(const std::string& path, std::uint64_t* freeBytes, std::uint64_t* totalBytes);

// The version of the media library the program runs on (major, minor, patch).
void MediaLibraryVersion(int* major, int* minor, int* patch);

}  // namespace platform
