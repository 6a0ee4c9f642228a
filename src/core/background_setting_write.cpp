/*
 * Looks a setting up by name, copies its value and default, and hands the registry write to one
 * thread member that is joined before it is used again.
 */
#include "core/background_setting_write.h"

#include <system_error>

#include "core/registry.h"
#include "core/settings.h"

void BackgroundSettingWrite::Start(const char* name) {
  // Assigning to a std::thread that is still joinable ends the program, so the earlier write is
  // joined first.
  Wait();
  const DwordSetting* setting = FindDwordSetting(name);
  if (!setting) return;
  const auto value = static_cast<DWORD>(g_Settings.*setting->member);
  const auto fallback = static_cast<DWORD>(DefaultOf(*setting));
  const char* stored = setting->name;
  auto write = [value, fallback, stored] { WriteRegistryDword(value, fallback, "main", stored); };
  try {
    worker_ = std::thread(write);
  } catch (const std::system_error&) {
    write();
  }
}

void BackgroundSettingWrite::Wait() {
  if (worker_.joinable()) worker_.join();
}
