#include "scenario/system_flags.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace {
std::array<std::int32_t, kSystemFlagCount> g_flags{};
}

bool GetSystemFlag(int number) {
  return number >= 0 && number < kSystemFlagCount && g_flags[static_cast<std::size_t>(number)] == 1;
}

bool SetSystemFlagValue(int number, bool on) {
  if (number < 0 || number >= kSystemFlagCount) return false;
  g_flags[static_cast<std::size_t>(number)] = on ? 1 : 0;
  return true;
}
