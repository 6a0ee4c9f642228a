#include "core/startup_settings.h"

#include <algorithm>

#include "core/registry.h"
#include "core/settings.h"
#include "core/shared_queries.h"
#include "core/value/zf_block.h"
#include "core/volume_level.h"
#include "platform/local_memory.h"
#include "platform/secure_wipe.h"

#include <string>

namespace {

void ReadWindowColor() {
  ColorHSV hsv;
  DWORD count = 0;
  if (ReadRegistryValue("main", "WndColorHSV", &hsv, sizeof hsv, &count) && count == sizeof hsv) {
    g_Settings.WndColorHSV = hsv;
    g_Settings.WndColor = ColorHSV::ToARGB(hsv);
    return;
  }
  ReadRegistryValue("main", "WndColor", &g_Settings.WndColor, 4);
  g_Settings.WndColorHSV = ColorHSV::FromARGB(g_Settings.WndColor);
}

int VolumeLevel(std::int32_t volume, std::int32_t ownMute) {
  const Settings& s = g_Settings;
  if (s.MasterMute || ownMute) return 0;
  return LinearVolumeToLevel(static_cast<double>(volume) * s.MasterVolume / 10000.0);
}

// Written whatever its value: a first answer equal to the default must still be stored,
// or the question would come again at the next start.
void StoreDword(const char* name, std::int32_t value) {
  WriteRegistryValue("main", name, REG_DWORD, &value, 4);
}

}  // namespace

void ReadStartupSettings() {
  for (const DwordSetting& s : StartupDwordSettings()) {
    if (s.member)
      ReadRegistryValue("main", s.name, &(g_Settings.*s.member), 4);
    else
      ReadWindowColor();
  }
}

int MusicVolumeLevel() {
  const Settings& s = g_Settings;
  if (s.MasterMute || s.MusicMute) return 0;
  return std::clamp(s.MusicVolume * s.MasterVolume, 0, 10000);
}

int SoundEffectVolumeLevel() { return VolumeLevel(g_Settings.SoundVolume, g_Settings.SoundMute); }
int VoiceVolumeLevel() { return VolumeLevel(g_Settings.VoiceVolume, g_Settings.VoiceMute); }

void ApplyStartupVolumes() {
  Settings& s = g_Settings;
  if (s.SoundVolume > 100) s.SoundVolume = 35;
  if (s.MusicVolume > 100) s.MusicVolume = 95;
  if (s.VoiceVolume > 100) s.VoiceVolume = 100;
  g_SoundEffectLevel = SoundEffectVolumeLevel();
  g_VoiceLevel = VoiceVolumeLevel();
  g_MusicLevel = MusicVolumeLevel();
  g_UseEvrRenderer = UseEvrRenderer();
}

void ResolveNetworkSettings(const std::function<std::optional<bool>()>& askConnect) {
  ResolveNetworkSettings(true, askConnect);
}

void ResolveNetworkSettings(bool answerable, const std::function<std::optional<bool>()>& askConnect) {
  Settings& s = g_Settings;
  if (!ReadRegistryValue("main", "ConnectNetwork", &s.ConnectNetwork, 4)) {
    const std::optional<bool> answer = answerable ? askConnect() : std::nullopt;
    if (!answer) {
      // Only the question needs a player: this run stays off the network and stores
      // nothing, so the question comes again at the next start that has one.
      s.ConnectNetwork = 0;
      if (!ReadRegistryValue("main", "AutoUpdate", &s.AutoUpdate, 4)) s.AutoUpdate = 0;
      return;
    }
    s.ConnectNetwork = *answer ? 1 : 0;
    StoreDword("ConnectNetwork", s.ConnectNetwork);
  }
  if (!ReadRegistryValue("main", "AutoUpdate", &s.AutoUpdate, 4)) {
    s.AutoUpdate = s.ConnectNetwork;
    StoreDword("AutoUpdate", s.AutoUpdate);
  }
}

namespace {

// A login stored by an older build may still hold the password beside the user name: the
// password is cut out and the login written back without it.
void DropStoredPassword() {
  DWORD size = 0;
  void* text = UncompressBlock(g_UserAccount.data(), &size, static_cast<DWORD>(g_UserAccount.size()));
  if (!text) return;
  std::string plain(static_cast<const char*>(text), size);
  platform::SecureWipe(text, size);
  LocalFree(text);
  const std::size_t password = plain.find("password=");
  if (password != std::string::npos) {
    std::string kept = plain.substr(0, password);
    while (!kept.empty() && (kept.back() == '&' || kept.back() == '\0')) kept.pop_back();
    DWORD blockSize = 0;
    void* block = CompressBlock(kept.c_str(), 6, static_cast<DWORD>(kept.size() + 1), &blockSize);
    if (block && blockSize <= kUserAccountMaxBytes) {
      const auto* bytes = static_cast<const std::uint8_t*>(block);
      g_UserAccount.assign(bytes, bytes + blockSize);
      WriteRegistryValue("main", "UserAccount", REG_BINARY, block, blockSize);
    }
    LocalFree(block);
    platform::SecureWipe(kept);
  }
  platform::SecureWipe(plain);
}

}  // namespace

void ReadUserAccount() {
  g_UserAccount.clear();
  std::uint8_t buffer[kUserAccountMaxBytes];
  DWORD count = 0;
  if (ReadRegistryValue("main", "UserAccount", buffer, sizeof buffer, &count))
    g_UserAccount.assign(buffer, buffer + count);
  platform::SecureWipe(buffer, sizeof buffer);
  if (!g_UserAccount.empty()) DropStoredPassword();
}
