/*
 * Answers questions about the machine: processor clock and count, system name, user language,
 * mounted drives and their space, and the SDL version. The parsing functions work on text passed
 * to them, while callers such as ProcessorClock, OperatingSystemText and MountedDrives fetch that
 * text from /proc or the release files. Clock values are in units of 10 kHz, with 0 for unknown.
 * Where a source may be missing, the callers try the next one or return a plain default.
 */
#include "platform/system_info.h"

#include <SDL.h>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <limits>
#include <fstream>
#include <set>
#include <iterator>
#include <sstream>
#include <string_view>

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#include <x86intrin.h>
// Defined on both branches, as 1 or 0, so it must be tested with #if; #ifdef would be true on
// every processor.
#define VOSTREL_HAS_CPUID 1
#else
#define VOSTREL_HAS_CPUID 0
#endif

namespace platform {

namespace {

// Reads to the end of the stream instead of asking for a size, since files in /proc report a size
// of 0. A file that cannot be opened gives an empty string, which the parsers here take as
// "nothing found".
std::string ReadText(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string Trim(std::string_view s) {
  const auto first = s.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return "";
  const auto last = s.find_last_not_of(" \t\r\n");
  return std::string(s.substr(first, last - first + 1));
}

// "\040" and the other octal escapes the kernel writes for spaces, tabs and backslashes.
std::string UnescapeOctal(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const auto octal = [&](std::size_t k) { return s[k] >= '0' && s[k] <= '7'; };
    // All three digits must be present, otherwise the backslash is copied as it stands. For "\040"
    // the sum is 0*64 + 4*8 + 0 = 32, a space.
    if (s[i] == '\\' && i + 3 < s.size() && octal(i + 1) && octal(i + 2) && octal(i + 3)) {
      out += static_cast<char>((s[i + 1] - '0') * 64 + (s[i + 2] - '0') * 8 + (s[i + 3] - '0'));
      i += 3;
    } else {
      out += s[i];
    }
  }
  return out;
}

bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

bool BlockDeviceRemovable(const std::string& source) {
  // /dev/sdb1 → /sys/class/block/sdb1/../removable is the whole disk's flag.
  if (!StartsWith(source, "/dev/")) return false;
  std::string name = source.substr(5);
  if (name.find('/') != std::string::npos) return false;  // mapper and by-id names: not asked
  // sysfs gives a "partition" file to partitions but not to whole disks. The entry is a symbolic
  // link into the device tree, so ".." after it leads to the disk that holds the partition, not to
  // /sys/class/block.
  std::ifstream partition("/sys/class/block/" + name + "/partition");
  std::ifstream in(partition ? "/sys/class/block/" + name + "/../removable"
                             : "/sys/class/block/" + name + "/removable");
  int flag = 0;
  // A flag that is missing or unreadable counts as not removable.
  return static_cast<bool>(in >> flag) && flag == 1;
}

}  // namespace

bool HasCpuid() { return VOSTREL_HAS_CPUID != 0; }

// Where HasCpuid is false nothing is read, and the result is whatever a new CpuidRegisters holds.
CpuidRegisters Cpuid(std::uint32_t leaf, std::uint32_t subleaf) {
  CpuidRegisters r;
#if VOSTREL_HAS_CPUID
  __cpuid_count(leaf, subleaf, r.eax, r.ebx, r.ecx, r.edx);
#else
  (void)leaf;
  (void)subleaf;
#endif
  return r;
}

// Returns the first usable "cpu MHz" value, so the clock of one processor stands for all. A line
// "cpu MHz : 2400.000" gives 2400 * 100 = 240000. Values outside the accepted range are passed
// over and the search goes on; the upper bound also keeps the product within 32 bits.
std::uint32_t ClockFromCpuinfo(std::string_view cpuinfo) {
  std::size_t at = 0;
  while (at < cpuinfo.size()) {
    std::size_t end = cpuinfo.find('\n', at);
    if (end == std::string_view::npos) end = cpuinfo.size();
    const std::string_view line = cpuinfo.substr(at, end - at);
    at = end + 1;
    const auto colon = line.find(':');
    if (colon == std::string_view::npos || Trim(line.substr(0, colon)) != "cpu MHz") continue;
    const std::string value = Trim(line.substr(colon + 1));
    const double mhz = std::strtod(value.c_str(), nullptr);
    if (mhz > 0 && mhz < 1e7) return static_cast<std::uint32_t>(mhz * 100.0 + 0.5);
  }
  return 0;
}

// For example, 1500000 ticks in 500 microseconds are 1500000 * 100 / 500 = 300000, which is 3000
// MHz. No elapsed time, or a counter that did not advance, gives 0.
std::uint32_t ClockFromTimeStamps(std::uint64_t t0, std::uint64_t t1, std::uint64_t microseconds) {
  if (microseconds == 0 || t1 <= t0) return 0;
  // ticks per microsecond is MHz; × 100 gives 10 kHz units.
  const unsigned __int128 clock = static_cast<unsigned __int128>(t1 - t0) * 100u / microseconds;
  constexpr auto kMax = std::numeric_limits<std::uint32_t>::max();
  return clock > kMax ? kMax : static_cast<std::uint32_t>(clock);
}

namespace {

#if VOSTREL_HAS_CPUID
// The counter read after the instructions before it have ended (the identification
// instruction serialises).
std::uint64_t SerialisedTimeStamp() {
  unsigned a, b, c, d;
  __cpuid(0, a, b, c, d);
  (void)a, (void)b, (void)c, (void)d;
  return __rdtsc();
}
#endif

// Pins the calling thread to the lowest processor it may run on and raises its priority
// where the system allows; both are undone when it goes out of scope.
class MeasuringThreadScope {
 public:
  // Pinning keeps both counter readings on one processor. Each step may be refused, and the flags
  // record which ones worked, so that the destructor undoes just those.
  MeasuringThreadScope() {
    if (pthread_getaffinity_np(pthread_self(), sizeof saved_, &saved_) == 0) {
      for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (!CPU_ISSET(cpu, &saved_)) continue;
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(cpu, &one);
        pinned_ = pthread_setaffinity_np(pthread_self(), sizeof one, &one) == 0;
        break;
      }
    }
    sched_yield();
    // getpriority may return -1 as a real priority, so errno has to be cleared first and is the
    // only sign of failure.
    errno = 0;
    const int nice = getpriority(PRIO_PROCESS, 0);
    if (errno == 0 && setpriority(PRIO_PROCESS, 0, -20) == 0) {  // refused without the right: fine
      niceSaved_ = true;
      nice_ = nice;
    }
  }
  ~MeasuringThreadScope() {
    if (niceSaved_) setpriority(PRIO_PROCESS, 0, nice_);
    if (pinned_) pthread_setaffinity_np(pthread_self(), sizeof saved_, &saved_);
  }
  MeasuringThreadScope(const MeasuringThreadScope&) = delete;
  MeasuringThreadScope& operator=(const MeasuringThreadScope&) = delete;

 private:
  cpu_set_t saved_{};
  bool pinned_ = false;
  bool niceSaved_ = false;
  int nice_ = 0;
};

}  // namespace

std::uint32_t MeasureTimeStampClock() {
#if VOSTREL_HAS_CPUID
  // Bit 4 of EDX in leaf 1 reports the time-stamp counter; without it the caller has to use
  // another source.
  if (!((Cpuid(1).edx >> 4) & 1u)) return 0;
  using Clock = std::chrono::steady_clock;
  MeasuringThreadScope scope;
  // The clock is read before the counter here and again in the loop, so the small delay between
  // the two readings affects both ends and largely cancels out.
  const Clock::time_point start = Clock::now();
  const std::uint64_t t0 = SerialisedTimeStamp();
  std::uint64_t t1 = t0;
  std::uint64_t micros = 0;
  // Waits by spinning, not sleeping, until at least 500 microseconds have passed; the counter
  // value kept is the one read next to that time.
  for (;;) {
    const Clock::time_point now = Clock::now();
    const std::uint64_t t = SerialisedTimeStamp();
    const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(now - start).count();
    if (elapsed < 0) return 0;
    if (static_cast<std::uint64_t>(elapsed) >= 500) {
      t1 = t;
      micros = static_cast<std::uint64_t>(elapsed);
      break;
    }
  }
  // Divided by the interval that passed rather than its nominal 500 µs: a thread that lost
  // the processor inside the loop would otherwise report a clock many times too high.
  return ClockFromTimeStamps(t0, t1, micros);
#else
  return 0;
#endif
}

// Tries the measured counter first, then the kernel's maximum frequency, then /proc/cpuinfo. The
// kernel's figure is in kHz, so 3600000 becomes 360000.
std::uint32_t ProcessorClock() {
  if (const std::uint32_t measured = MeasureTimeStampClock()) return measured;
  std::ifstream in("/sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq");  // kHz
  long long khz = 0;
  if (in >> khz && khz > 0 && khz < 100000000) return static_cast<std::uint32_t>(khz / 10);
  return ClockFromCpuinfo(ReadText("/proc/cpuinfo"));
}

int OnlineProcessorCount() {
  const long n = ::sysconf(_SC_NPROCESSORS_ONLN);
  return n > 0 ? static_cast<int>(n) : 1;
}

// Also counts processors that are switched off, so it can exceed OnlineProcessorCount. If the
// system gives no answer, 1 is returned, so callers can divide by it.
int ConfiguredProcessorCount() {
  const long n = ::sysconf(_SC_NPROCESSORS_CONF);
  return n > 0 ? static_cast<int>(n) : 1;
}

// Only the first PRETTY_NAME line counts, even if its value is empty. Quotes are removed when the
// same mark stands at both ends; an unmatched one is kept as part of the name.
std::string PrettyNameFromOsRelease(std::string_view osRelease) {
  std::size_t at = 0;
  while (at < osRelease.size()) {
    std::size_t end = osRelease.find('\n', at);
    if (end == std::string_view::npos) end = osRelease.size();
    const std::string line = Trim(osRelease.substr(at, end - at));
    at = end + 1;
    if (!StartsWith(line, "PRETTY_NAME=")) continue;
    // 12 is the length of "PRETTY_NAME=".
    std::string value = line.substr(12);
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
      const char quote = value.front();
      value = value.substr(1, value.size() - 2);
      if (quote == '"') {  // shell-style escapes inside double quotes
        std::string out;
        for (std::size_t i = 0; i < value.size(); ++i) {
          // Skips the backslash and copies the character after it unread, so an escaped quote or
          // backslash comes out single. A backslash at the very end is kept.
          if (value[i] == '\\' && i + 1 < value.size()) ++i;
          out += value[i];
        }
        value = out;
      }
    }
    return Trim(value);
  }
  return "";
}

std::string JoinOperatingSystemText(const std::string& name, const std::string& architecture,
                                    const std::string& release) {
  std::string text;
  // Empty parts add neither a space nor brackets, so a missing architecture does not leave "()"
  // behind. With all three parts the text has the form "name (architecture) release".
  auto add = [&text](const std::string& part, const char* prefix, const char* suffix) {
    const std::string trimmed = Trim(part);
    if (trimmed.empty()) return;
    if (!text.empty()) text += ' ';
    text += prefix + trimmed + suffix;
  };
  add(name, "", "");
  add(architecture, "(", ")");
  add(release, "", "");
  return text;
}

std::string OperatingSystemText() {
  std::string name = PrettyNameFromOsRelease(ReadText("/etc/os-release"));
  // The second path is the vendor's copy, used when /etc has no file or no name in it; the
  // kernel's own name is the last resort.
  if (name.empty()) name = PrettyNameFromOsRelease(ReadText("/usr/lib/os-release"));
  utsname u{};
  const bool known = ::uname(&u) == 0;
  if (name.empty() && known) name = u.sysname;
  return JoinOperatingSystemText(name, known ? u.machine : "", known ? u.release : "");
}

// Cuts at the first "." or "@": "de_DE.UTF-8" becomes "de_DE". With neither present, end is npos
// and the whole text is kept.
std::string LanguageOfLocale(std::string_view locale) {
  const auto end = locale.find_first_of(".@");
  return std::string(locale.substr(0, end));
}

std::string UserLanguage() {
  // The order is the one POSIX gives for messages: LC_ALL overrides LC_MESSAGES, which overrides
  // LANG. A variable that is empty, or has nothing before its character set, is passed over.
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (value && *value) {
      std::string language = LanguageOfLocale(value);
      if (!language.empty()) return language;
    }
  }
  return "C";
}

std::vector<MountEntry> ParseMountTable(std::string_view table) {
  std::vector<MountEntry> entries;
  std::size_t at = 0;
  while (at < table.size()) {
    std::size_t end = table.find('\n', at);
    if (end == std::string_view::npos) end = table.size();
    std::istringstream line(std::string(table.substr(at, end - at)));
    at = end + 1;
    MountEntry e;
    // Splitting at blanks works because the kernel escapes those inside a field; unescaping
    // therefore has to come after it. Lines with fewer than three fields are dropped.
    if (!(line >> e.source >> e.path >> e.type)) continue;
    e.source = UnescapeOctal(e.source);
    e.path = UnescapeOctal(e.path);
    entries.push_back(std::move(e));
  }
  return entries;
}

// Picks the mounts a user would think of as drives, in table order, and stops at `limit`. The type
// is tested before the source, so a disc mounted from /dev/sr0 is optical and not fixed.
// `removable` may be null, and then no drive is reported as removable.
std::vector<MountedDrive> DrivesOfMounts(const std::vector<MountEntry>& mounts, std::size_t limit,
                                         bool (*removable)(const std::string& source)) {
  // Constant lists, not sets: the start-up worker reads them, and a program that ends early
  // (no display) may run its static destructors while the worker is still here.
  static constexpr std::string_view kRemote[] = {"nfs",  "nfs4",  "cifs",       "smb3",     "smbfs",
                                                 "9p",   "afs",   "ceph",       "glusterfs", "fuse.sshfs",
                                                 "davfs", "fuse.davfs2", "fuse.rclone"};
  static constexpr std::string_view kOptical[] = {"iso9660", "udf"};
  const auto listed = [](const auto& list, const std::string& type) {
    return std::find(std::begin(list), std::end(list), type) != std::end(list);
  };
  std::vector<MountedDrive> drives;
  std::set<std::string> seen;
  for (const MountEntry& m : mounts) {
    if (drives.size() >= limit) break;
    MountedDrive d;
    d.path = m.path;
    if (listed(kRemote, m.type)) {
      d.kind = DriveKind::kRemote;
    } else if (listed(kOptical, m.type)) {
      d.kind = DriveKind::kOptical;
    } else if ((m.type == "tmpfs" || m.type == "ramfs") &&
               (StartsWith(m.path, "/mnt/") || StartsWith(m.path, "/media/"))) {
      d.kind = DriveKind::kRam;
    } else if (StartsWith(m.source, "/dev/") || m.path == "/") {
      d.kind = removable && removable(m.source) ? DriveKind::kRemovable : DriveKind::kFixed;
    } else {
      continue;  // the system's own file systems (proc, sysfs, cgroups, run-time memory)
    }
    // A device mounted twice (bind mounts, sub-volumes) is one drive, at its first place.
    const std::string key = StartsWith(m.source, "/dev/") ? m.source : m.type + ":" + m.source + ":" + m.path;
    if (!seen.insert(key).second) continue;
    drives.push_back(std::move(d));
  }
  return drives;
}

bool FileSystemSpace(const std::string& path, std::uint64_t* freeBytes, std::uint64_t* totalBytes) {
  struct statvfs s {};
  if (::statvfs(path.c_str(), &s) != 0) return false;
  // Block counts are in units of f_frsize; f_bsize stands in when a file system leaves that at 0.
  // The free figure uses f_bavail, which leaves out blocks reserved for the superuser.
  const std::uint64_t unit = s.f_frsize ? s.f_frsize : s.f_bsize;
  *freeBytes = static_cast<std::uint64_t>(s.f_bavail) * unit;
  *totalBytes = static_cast<std::uint64_t>(s.f_blocks) * unit;
  return true;
}

std::vector<MountedDrive> MountedDrives(std::size_t limit) {
  std::vector<MountedDrive> drives =
      DrivesOfMounts(ParseMountTable(ReadText("/proc/self/mounts")), limit, BlockDeviceRemovable);
  // Space is asked for fixed drives alone, as statvfs can block on a network mount whose server is
  // gone. If the query fails, both figures are set to 0.
  for (MountedDrive& d : drives)
    if (d.kind == DriveKind::kFixed && !FileSystemSpace(d.path, &d.freeBytes, &d.totalBytes))
      d.freeBytes = d.totalBytes = 0;
  return drives;
}

// The longest mount path that contains `path` wins, since mounts nest: with "/" and "/home"
// mounted, "/home/a" gives "/home". The comparison is on text, so `path` should be absolute and
// free of ".." and links.
std::string MountPointOf(const std::string& path, const std::vector<MountEntry>& mounts) {
  std::string best = "/";
  for (const MountEntry& m : mounts) {
    const std::string& p = m.path;
    // The character after the prefix must be a slash, otherwise "/mnt/data" would claim
    // "/mnt/database".
    const bool above = p == "/" || path == p || (StartsWith(path, p) && path.size() > p.size() && path[p.size()] == '/');
    if (above && p.size() > best.size()) best = p;
  }
  return best;
}

std::string MountPointOf(const std::string& path) {
  return MountPointOf(path, ParseMountTable(ReadText("/proc/self/mounts")));
}

void MediaLibraryVersion(int* major, int* minor, int* patch) {
  SDL_version v;
  // Asks the SDL library that is loaded, which can differ from the headers the program was built
  // with.
  SDL_GetVersion(&v);
  *major = v.major;
  *minor = v.minor;
  *patch = v.patch;
}

}  // namespace platform
