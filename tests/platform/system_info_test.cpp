// The readers of the system report on small copies of the system files they parse.
#include <gtest/gtest.h>

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/system_info.h"

namespace {

using platform::DriveKind;

// The result counts units of 10 kHz, so MHz times 100: 3456.789 gives 345678.9, rounded to 345679.
// A missing or unreadable clock gives 0.
TEST(SystemInfo, TheClockComesFromTheProcessorListInTenKilohertz) {
  EXPECT_EQ(platform::ClockFromCpuinfo("processor\t: 0\nvendor_id\t: GenuineIntel\ncpu MHz\t\t: 3456.789\n"), 345679u);
  EXPECT_EQ(platform::ClockFromCpuinfo("processor : 0\nmodel name : x\n"), 0u);
  EXPECT_EQ(platform::ClockFromCpuinfo("cpu MHz : garbage\n"), 0u);
  EXPECT_EQ(platform::ClockFromCpuinfo(""), 0u);
}

// Ticks per microsecond are MHz, and times 100 they are units of 10 kHz: 1,728,000 / 500 = 3456,
// so 345600. Intervals without ticks or time give 0, which also keeps the division from a zero
// divisor.
TEST(SystemInfo, CounterTicksOverAnIntervalGiveTheClockInTenKilohertz) {
  struct Case {
    std::uint64_t t0, t1, micros;
    std::uint32_t clock;
  } const cases[] = {
      {1000, 1000 + 1'728'000, 500, 345600},  // 3.456 GHz over the nominal half millisecond
      {0, 1'500'000, 750, 200000},            // a longer interval is divided by its own length
      {5, 5, 500, 0},                         // no ticks
      {9, 5, 500, 0},                         // a counter that went back (another processor)
      {0, 1000, 0, 0},                        // no time passed
      {0, ~0ull, 1, 0xFFFFFFFFu},             // saturates instead of wrapping
  };
  for (const Case& c : cases)
    EXPECT_EQ(platform::ClockFromTimeStamps(c.t0, c.t1, c.micros), c.clock) << c.t1 << " over " << c.micros;
}

// Measuring may change the calling thread's processor set and priority, so both are read before
// and after and must be equal.
TEST(SystemInfo, TheCounterIsMeasuredAndTheThreadGetsItsProcessorsAndPriorityBack) {
  cpu_set_t before;
  ASSERT_EQ(pthread_getaffinity_np(pthread_self(), sizeof before, &before), 0);
  const int niceBefore = getpriority(PRIO_PROCESS, 0);
  const std::uint32_t clock = platform::MeasureTimeStampClock();
  cpu_set_t after;
  ASSERT_EQ(pthread_getaffinity_np(pthread_self(), sizeof after, &after), 0);
  EXPECT_TRUE(CPU_EQUAL(&before, &after));
  EXPECT_EQ(getpriority(PRIO_PROCESS, 0), niceBefore);
  // Bit 4 of EDX in CPUID leaf 1 says that the processor has a time stamp counter; without it the
  // measured clock must be 0.
  if (platform::HasCpuid() && ((platform::Cpuid(1).edx >> 4) & 1u)) {
    EXPECT_GT(clock, 10000u);        // above 100 MHz
    EXPECT_LT(clock, 10000000u);     // below 100 GHz
    EXPECT_EQ(platform::ProcessorClock() > 0, true);
  } else {
    EXPECT_EQ(clock, 0u);
  }
}

// The name is taken from PRETTY_NAME alone, in either kind of quotes and with escaped quotes
// restored; NAME does not stand in for it. Joining trims the parts and leaves out blank ones, so
// no stray spaces or empty parentheses remain.
TEST(SystemInfo, TheSystemsNameJoinsWhatIsKnown) {
  const char* release =
      "NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nVERSION_ID=\"12\"\n";
  EXPECT_EQ(platform::PrettyNameFromOsRelease(release), "Debian GNU/Linux 12 (bookworm)");
  EXPECT_EQ(platform::PrettyNameFromOsRelease("PRETTY_NAME='Plain'\n"), "Plain");
  EXPECT_EQ(platform::PrettyNameFromOsRelease("PRETTY_NAME=\"Say \\\"hi\\\"\"\n"), "Say \"hi\"");
  EXPECT_EQ(platform::PrettyNameFromOsRelease("NAME=x\n"), "");
  EXPECT_EQ(platform::JoinOperatingSystemText("Debian GNU/Linux 12 (bookworm)", "x86_64", " 6.1.0-18-amd64 "),
            "Debian GNU/Linux 12 (bookworm) (x86_64) 6.1.0-18-amd64");
  EXPECT_EQ(platform::JoinOperatingSystemText("", "aarch64", "6.1"), "(aarch64) 6.1");
  EXPECT_EQ(platform::JoinOperatingSystemText("  ", "", ""), "");
}

// The name is cut at "." or "@"; one with neither, such as "C", is returned whole.
TEST(SystemInfo, TheLanguageIsTheLocalesNameWithoutCodeSetOrModifier) {
  EXPECT_EQ(platform::LanguageOfLocale("ja_JP.UTF-8"), "ja_JP");
  EXPECT_EQ(platform::LanguageOfLocale("de_DE@euro"), "de_DE");
  EXPECT_EQ(platform::LanguageOfLocale("C"), "C");
  EXPECT_EQ(platform::LanguageOfLocale(""), "");
}

// Stands in for asking the system. Matching the start of the name makes the partition /dev/sdb1
// count as well as the disk.
bool SdbIsRemovable(const std::string& source) { return source.rfind("/dev/sdb", 0) == 0; }

// Of the eleven mounts read, seven are drives: sysfs, proc, the tmpfs on /run and the second mount
// of nvme0n1p3 drop out. The tmpfs on /mnt/ram stays, so the type alone does not decide.
TEST(SystemInfo, DrivesAreTheFileSystemsAPlayerWouldCallDrives) {
  const char* table =
      "sysfs /sys sysfs rw 0 0\n"
      "proc /proc proc rw 0 0\n"
      "/dev/nvme0n1p2 / ext4 rw 0 0\n"
      "tmpfs /run tmpfs rw 0 0\n"
      "/dev/nvme0n1p1 /boot/efi vfat rw 0 0\n"
      "/dev/nvme0n1p3 /home/player\\040games ext4 rw 0 0\n"
      "/dev/nvme0n1p3 /srv/bound ext4 rw 0 0\n"  // the same device again: a bind mount
      "server:/export /mnt/share nfs4 rw 0 0\n"
      "/dev/sr0 /media/disc iso9660 ro 0 0\n"
      "/dev/sdb1 /media/stick vfat rw 0 0\n"
      "tmpfs /mnt/ram tmpfs rw 0 0\n"
      "broken line\n";
  const auto mounts = platform::ParseMountTable(table);
  // Twelve lines go in and the broken one is skipped. The check also guards the index below.
  ASSERT_EQ(mounts.size(), 11u);
  // The table writes a space in a path as the octal escape \040, which must be decoded.
  EXPECT_EQ(mounts[5].path, "/home/player games");
  const auto drives = platform::DrivesOfMounts(mounts, 26, SdbIsRemovable);
  struct Expected {
    const char* path;
    DriveKind kind;
  } expected[] = {{"/", DriveKind::kFixed},          {"/boot/efi", DriveKind::kFixed},
                  {"/home/player games", DriveKind::kFixed}, {"/mnt/share", DriveKind::kRemote},
                  {"/media/disc", DriveKind::kOptical}, {"/media/stick", DriveKind::kRemovable},
                  {"/mnt/ram", DriveKind::kRam}};
  ASSERT_EQ(drives.size(), std::size(expected));
  for (std::size_t i = 0; i < drives.size(); ++i) {
    EXPECT_EQ(drives[i].path, expected[i].path);
    EXPECT_EQ(drives[i].kind, expected[i].kind) << drives[i].path;
  }
  // The second argument caps the list, here at two of the seven, and the removable test may be
  // null.
  EXPECT_EQ(platform::DrivesOfMounts(mounts, 2, nullptr).size(), 2u);

  // A container's root on an overlay is still the root drive.
  EXPECT_EQ(platform::DrivesOfMounts(platform::ParseMountTable("overlay / overlay rw 0 0\n"), 26, nullptr).size(), 1u);
}

// Mount points match by whole path parts: /ho begins the text "/home/player" but is not a folder
// above it, and /homeless lies on "/" although /home begins its text. Among those that match, the
// longest wins.
TEST(SystemInfo, AFolderLiesOnTheLongestMountPointAboveIt) {
  const auto mounts = platform::ParseMountTable(
      "/dev/a / ext4 rw 0 0\n/dev/b /home ext4 rw 0 0\n/dev/c /home/player/games ext4 rw 0 0\n/dev/d /ho ext4 rw 0 0\n");
  EXPECT_EQ(platform::MountPointOf("/home/player/.local/share/x/", mounts), "/home");
  EXPECT_EQ(platform::MountPointOf("/home/player/games/saves", mounts), "/home/player/games");
  EXPECT_EQ(platform::MountPointOf("/homeless", mounts), "/");
  EXPECT_EQ(platform::MountPointOf("/home", mounts), "/home");
}

// Asks the running system, so it checks just what holds on differing machines: at least one
// processor, a root drive, and free space no larger than the total.
TEST(SystemInfo, ThisMachineAnswers) {
  EXPECT_GE(platform::OnlineProcessorCount(), 1);
  EXPECT_GE(platform::ConfiguredProcessorCount(), 1);
  EXPECT_FALSE(platform::UserLanguage().empty());
  const auto drives = platform::MountedDrives(26);
  EXPECT_TRUE(std::any_of(drives.begin(), drives.end(), [](const auto& d) { return d.path == "/"; }));
  std::uint64_t freeBytes = 0, totalBytes = 0;
  ASSERT_TRUE(platform::FileSystemSpace("/", &freeBytes, &totalBytes));
  EXPECT_GT(totalBytes, 0u);
  EXPECT_LE(freeBytes, totalBytes);
  if (platform::HasCpuid()) { EXPECT_GE(platform::Cpuid(0).eax, 1u); }  // the highest leaf
}

}  // namespace
