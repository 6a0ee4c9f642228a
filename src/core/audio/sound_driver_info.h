// The sound driver the device runs on, found once and kept for the log and the
// system-information page.
#pragma once

#include <string>
#include <vector>

#include "platform/audio/sound_device.h"
#include "platform/win_types.h"

struct SoundDriverInfo {
  std::string name;
  std::string file_name;  // the driver's file, or its hardware ID when there is none
  DWORD version_ms = 0;   // major << 16 | minor
  DWORD version_ls = 0;   // build << 16 | revision
};

extern std::vector<SoundDriverInfo> SoundDriverList;

// The enumeration callback: skips a driver that cannot be opened, otherwise records and
// logs it, reports its GUID and stops (false). True = go on with the next driver.
bool EnumerateSoundDriver(const platform::SoundDriverEntry& entry, GUID* chosen);
