/*
 * Counts cores by collecting distinct pairs of package and core number, so threads that share a
 * core fall together. PhysicalCoreCount asks sysfs first, turns to /proc/cpuinfo when that gives
 * nothing, and keeps the answer for the whole run. UsableCoreCount then lowers it to the affinity
 * mask, which it reads again on each call.
 */
#include "platform/cpu_cores.h"

#include <sched.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <utility>

namespace platform {

namespace {

bool ReadNumber(const std::string& path, long* out) {
  std::ifstream in(path);
  return static_cast<bool>(in >> *out);
}

int FromSysfs() {
  std::set<std::pair<long, long>> cores;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/sys/devices/system/cpu", ec)) {
    const std::string name = entry.path().filename().string();
    // Keeps "cpu0" or "cpu12" and passes over neighbours such as "cpufreq", whose tail is not all
    // digits.
    if (name.size() < 4 || name.compare(0, 3, "cpu") != 0 ||
        name.find_first_not_of("0123456789", 3) != std::string::npos)
      continue;
    long package = 0, core = 0;
    if (!ReadNumber(entry.path().string() + "/topology/core_id", &core)) continue;
    ReadNumber(entry.path().string() + "/topology/physical_package_id", &package);
    cores.insert({package, core});
  }
  return static_cast<int>(cores.size());
}

int FromCpuinfo() {
  std::ifstream in("/proc/cpuinfo");
  std::set<std::pair<long, long>> cores;
  long package = 0;
  std::string line;
  while (std::getline(in, line)) {
    const auto colon = line.find(':');
    if (colon == std::string::npos) continue;
    const std::string key = line.substr(0, line.find_last_not_of(" \t", colon - 1) + 1);
    const long value = std::strtol(line.c_str() + colon + 1, nullptr, 10);
    // The package line comes before the core line of the same processor, so the last package seen
    // belongs to it.
    if (key == "physical id") package = value;
    if (key == "core id") cores.insert({package, value});
  }
  return static_cast<int>(cores.size());
}

}  // namespace

int PhysicalCoreCount() {
  static const int count = [] {
    const int n = FromSysfs();
    return n > 0 ? n : FromCpuinfo();
  }();
  return count;
}

int UsableCoreCount() {
  const int cores = PhysicalCoreCount();
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) != 0) return cores;
  const int allowed = CPU_COUNT(&set);
  // With 8 cores, 2 allowed processors give 2 and 16 give 8; with an unknown core count of 0, 4
  // allowed give 4.
  return allowed > 0 && (cores <= 0 || allowed < cores) ? allowed : cores;
}

}  // namespace platform
