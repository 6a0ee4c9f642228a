/*
 * Holds the speakers' volumes and switches in memory and mirrors them in the registry key "voice".
 * A voice name leads to a table row by its prefix, and that row number indexes the settings and
 * the last voices alike. Settings are read by LoadVoiceSettings and written at once when they
 * change. Last voices are read on first use and written only by SaveLastVoices.
 */
#include "scenario/voice_settings.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <strings.h>

#include "core/log.h"
#include "core/registry.h"

namespace {

constexpr const char* kVoiceKey = "voice";
constexpr std::size_t kMaxVoiceName = 64;
constexpr std::size_t kLastVoiceBytes = 1024;

VoiceSetting g_settings[kVoiceCharacterRows + 2];
std::string g_lastVoices[kVoiceCharacterRows + 1];
bool g_lastVoicesLoaded = false;
bool g_lastVoicesChanged = false;

// A group switch that was never stored counts as on.
DWORD GroupSwitch(int female) {
  DWORD on = 1;
  if (!ReadRegistryValue(kVoiceKey, female ? "female" : "male", &on, 4)) on = 1;
  return on;
}

void LoadLastVoices() {
  if (g_lastVoicesLoaded) return;
  // Set before reading, so the registry is read once even when it holds no names.
  g_lastVoicesLoaded = true;
  for (int row = 0; row < kVoiceCharacterRows; ++row) {
    char buffer[kLastVoiceBytes] = {};
    const std::string value = std::string("S_") + VoiceCharacterTable[row].settingName;
    // One byte is held back for the terminator written below. Stored names that fail
    // IsSafeVoiceName are dropped.
    if (ReadRegistryValue(kVoiceKey, value.c_str(), buffer, sizeof buffer - 1)) {
      buffer[sizeof buffer - 1] = '\0';
      if (IsSafeVoiceName(buffer)) g_lastVoices[row] = buffer;
    }
  }
}

}  // namespace

// Speakers of the game: twelve male and thirteen female rows. Rows 0 and 1 are two voice
// sets of the same speaker; the generic male and female speakers have sample voices.
const VoiceCharacter VoiceCharacterTable[kVoiceCharacterRows + 1] = {
    {{1201, 1200}, 0, 0, "ar", "VoiceArel", nullptr},
    {{1203, 1202}, 0, 0, "ax", "VoiceArelEx", nullptr},
    {{1213, 1212}, 1, 0, "bo", "VoiceBoran", nullptr},
    {{1217, 1216}, 1, 0, "ce", "VoiceCedric", nullptr},
    {{1219, 1218}, 1, 0, "da", "VoiceDaven", nullptr},
    {{1221, 1220}, 1, 0, "ed", "VoiceEdrin", nullptr},
    {{1223, 1222}, 1, 0, "fa", "VoiceFalk", nullptr},
    {{1233, 1232}, 1, 0, "go", "VoiceGorm", nullptr},
    {{1235, 1234}, 1, 0, "ha", "VoiceHalvar", nullptr},
    {{1237, 1236}, 1, 0, "iv", "VoiceIvo", nullptr},
    {{1239, 1238}, 1, 0, "jo", "VoiceJoran", nullptr},
    {{1109, 1108}, 0, 0, "zm", "VoiceMaleOther", "zm_sample"},
    {{1205, 1204}, 1, 1, "mi", "VoiceMira", nullptr},
    {{1207, 1206}, 1, 1, "ne", "VoiceNela", nullptr},
    {{1209, 1208}, 1, 1, "ol", "VoiceOlwen", nullptr},
    {{1211, 1210}, 1, 1, "pe", "VoicePetra", nullptr},
    {{1215, 1214}, 1, 1, "qu", "VoiceQuenna", nullptr},
    {{1225, 1224}, 1, 1, "ro", "VoiceRosa", nullptr},
    {{1243, 1242}, 1, 1, "sa", "VoiceSaria", nullptr},
    {{1227, 1226}, 1, 1, "te", "VoiceTessa", nullptr},
    {{1229, 1228}, 1, 1, "ul", "VoiceUlla", nullptr},
    {{1231, 1230}, 1, 1, "ve", "VoiceVeda", nullptr},
    {{1241, 1240}, 1, 1, "wy", "VoiceWynn", nullptr},
    {{1245, 1244}, 1, 1, "ys", "VoiceYsolde", nullptr},
    {{1112, 1111}, 0, 1, "zf", "VoiceFemaleOther", "zf_sample"},
    {{0, 0}, 1, 0, nullptr, nullptr, nullptr},
};

VoiceSetting* VoiceSettings() { return g_settings; }

// The first matching prefix wins and case is ignored: "MI_012" gives row 12. A null or unknown
// name runs on to row 25, which is still a valid index into the settings.
int FindVoiceCharacter(const char* name) {
  int row = 0;
  for (; VoiceCharacterTable[row].code; ++row) {
    const char* code = VoiceCharacterTable[row].code;
    if (name && strncasecmp(name, code, std::strlen(code)) == 0) return row;
  }
  return row;
}

bool IsSafeVoiceName(const char* name) {
  if (!name || !*name) return false;
  // Reads at most 65 bytes, enough to tell that a name is too long without scanning all of it.
  const std::size_t length = strnlen(name, kMaxVoiceName + 1);
  if (length > kMaxVoiceName) return false;
  if (std::strpbrk(name, "/\\:")) return false;
  return std::strstr(name, "..") == nullptr;
}

bool IsVoiceSettingKnown(const char* name) {
  const int row = FindVoiceCharacter(name);
  if (!VoiceCharacterTable[row].code) return false;
  std::uint32_t value = 0;
  if (ReadRegistryValue(kVoiceKey, VoiceCharacterTable[row].settingName, &value, 4)) return true;
  // With nothing stored, a name beginning with "ar" counts as known and one beginning with "bo"
  // does not.
  return VoiceCharacterTable[row].notAlwaysKnown == 0;
}

void RememberLastVoice(int row, const char* name) {
  if (row < 0 || row >= kVoiceCharacterRows || !IsSafeVoiceName(name)) return;
  // Loading has to come first, or a later first load could overwrite the new name with the stored
  // one.
  LoadLastVoices();
  if (g_lastVoices[row] != name) {
    g_lastVoices[row] = name;
    g_lastVoicesChanged = true;
  }
}

bool GetLastVoice(int row, char* buffer, std::size_t size) {
  if (row < 0 || row >= kVoiceCharacterRows || !buffer || size == 0) return false;
  LoadLastVoices();
  if (g_lastVoices[row].empty()) return false;
  // Longer names are cut: with a size of 4, "ar_001" becomes "ar_".
  const std::size_t n = std::min(size - 1, g_lastVoices[row].size());
  std::memcpy(buffer, g_lastVoices[row].data(), n);
  buffer[n] = '\0';
  return true;
}

void StoreVoiceSetting(int row) {
  VoiceSetting& entry = g_settings[row];
  // Starts afresh from 100, which also clears the speaker's own off bit. With the group off the
  // value is 100 + 131072 = 131172.
  entry.setting = 100;
  const VoiceCharacter& character = VoiceCharacterTable[std::min(row, kVoiceCharacterRows)];
  if (character.code && GroupSwitch(character.female) == 0) entry.setting |= kVoiceGroupOff;
  if (character.code)
    WriteRegistryValue(kVoiceKey, character.settingName, REG_DWORD, &entry.setting, 4);
  entry.notStored = 0;
}

void LoadVoiceSettings() {
  const DWORD male = GroupSwitch(0), female = GroupSwitch(1);
  for (int row = 0; row < kVoiceCharacterRows; ++row) {
    VoiceSetting& entry = g_settings[row];
    std::uint32_t value = 0;
    if (ReadRegistryValue(kVoiceKey, VoiceCharacterTable[row].settingName, &value, 4)) {
      entry.setting = value;
      entry.notStored = 0;
    } else {
      entry.notStored = 1;
    }
    // The group bit follows the current switch, whatever bit the stored value carried.
    const DWORD group = VoiceCharacterTable[row].female ? female : male;
    if (group)
      entry.setting &= ~kVoiceGroupOff;
    else
      entry.setting |= kVoiceGroupOff;
  }
}

void SetVoiceSetting(int control, int volume, bool on) {
  for (int row = 0; row < kVoiceCharacterRows; ++row) {
    // Only the first number of the pair is matched: 1213 finds "bo", while 1212 finds nothing and
    // changes nothing.
    if (VoiceCharacterTable[row].controls[0] != control) continue;
    // Clamped so that the volume cannot spill into the switch bits. Volume 80 with the speaker off
    // and the group on gives 80 + 65536 = 65616.
    std::uint32_t setting = static_cast<std::uint32_t>(std::clamp(volume, 0, 100));
    if (!on) setting |= kVoiceSpeakerOff;
    if (GroupSwitch(VoiceCharacterTable[row].female) == 0) setting |= kVoiceGroupOff;
    g_settings[row].setting = setting;
    g_settings[row].notStored = 0;
    WriteRegistryValue(kVoiceKey, VoiceCharacterTable[row].settingName, REG_DWORD, &setting, 4);
    return;
  }
}

void SaveLastVoices() {
  // Without a load or a change there is nothing new to write; otherwise every row that has a name
  // is written, not just the changed ones.
  if (!g_lastVoicesLoaded || !g_lastVoicesChanged) return;
  for (int row = 0; row < kVoiceCharacterRows; ++row) {
    if (g_lastVoices[row].empty()) continue;
    const std::string value = std::string("S_") + VoiceCharacterTable[row].settingName;
    WriteRegistryValue(kVoiceKey, value.c_str(), REG_SZ, g_lastVoices[row].c_str(), 0);
  }
  g_lastVoicesChanged = false;
}

void ResetVoiceSettings() {
  for (VoiceSetting& entry : g_settings) entry = VoiceSetting{};
  for (std::string& voice : g_lastVoices) voice.clear();
  // The next use reads the names from the registry again, so names not yet saved are lost.
  g_lastVoicesLoaded = false;
  g_lastVoicesChanged = false;
}
