/*
 * Tries sound drivers one at a time and records and logs the first that opens.
 */
#include "core/audio/sound_driver_info.h"

#include <memory>

#include "core/log.h"

std::vector<SoundDriverInfo> SoundDriverList;

bool EnumerateSoundDriver(const platform::SoundDriverEntry& entry, GUID* chosen) {
  {
    // Opened only as a test; the block closes the device again before the driver is recorded.
    std::unique_ptr<platform::SoundDevice> probe;
    if (FAILED(platform::CreateSoundDevice(entry.guid, &probe))) return true;
  }
  SoundDriverInfo info{entry.description, entry.module, entry.version_ms, entry.version_ls};
  *chosen = entry.guid;
  SoundDriverList.push_back(info);
  LogPrint("Sound Driver Name: %s", info.name.c_str());
  if (!info.file_name.empty()) LogPrint("Driver File Name: %s", info.file_name.c_str());
  // The high and low words are split here: 0x00050001 prints as 5.01.
  LogPrint("Driver Version: %d.%02d.%02d.%04d", static_cast<int>(info.version_ms >> 16),
           static_cast<int>(info.version_ms & 0xFFFF), static_cast<int>(info.version_ls >> 16),
           static_cast<int>(info.version_ls & 0xFFFF));
  return false;
}
