// Per-speaker voice settings: the table of speakers (a two-letter prefix of every voice
// file name), each speaker's stored volume and switches under the "voice" settings key,
// the male and female group switches, and each speaker's last voice for the settings
// page's sample.
#pragma once

#include <cstddef>
#include <cstdint>

struct VoiceCharacter {
  int controls[2];       // the row's name button and check box on the voice page of the settings dialog
  int notAlwaysKnown;    // 0: the setting counts as known before it was ever stored
  int female;            // 0 male, 1 female: the group switch that governs the row
  const char* code;      // voice file prefix, compared case-insensitively; null ends the table
  const char* settingName;
  const char* sampleVoice;  // fixed sample for the settings page, or null
};

constexpr int kVoiceCharacterRows = 25;
// 25 rows and the terminating row.
extern const VoiceCharacter VoiceCharacterTable[kVoiceCharacterRows + 1];

struct VoiceSetting {
  std::int32_t notStored = 1;
  std::uint32_t setting = 100;  // bits 0-15 volume, bit 16 speaker off, bit 17 group off
};
constexpr std::uint32_t kVoiceSpeakerOff = 1u << 16;
constexpr std::uint32_t kVoiceGroupOff = 1u << 17;

// The 27 entries: one per row, the terminating row (unknown speakers) and a spare.
VoiceSetting* VoiceSettings();

// The first row whose code begins the name, else the terminating row's index.
int FindVoiceCharacter(const char* name);
// True for a voice name that is a bare file name: not empty, at most 64 bytes, no path
// separator, no drive and no "..".
bool IsSafeVoiceName(const char* name);
// True when the row's setting exists under "voice", otherwise when the row is always known.
bool IsVoiceSettingKnown(const char* name);
// Copies the remembered last voice of a row (at most size - 1 bytes); false when none.
bool GetLastVoice(int row, char* buffer, std::size_t size);
// The name becomes the row's last voice (the table is read on first use).
void RememberLastVoice(int row, const char* name);
// Stores a row's first setting: volume 100, bit 17 from its group switch; the
// terminating row keeps it in memory only.
void StoreVoiceSetting(int row);
// Start-up: the group switches and every row's stored setting.
void LoadVoiceSettings();
// The settings page: the row of that control gets the volume (0..100) and its switches.
void SetVoiceSetting(int control, int volume, bool on);
// Writes the last voices back as "S_" values (program exit).
void SaveLastVoices();
// Back to the start values (27 entries not stored at 100, no last voices loaded).
void ResetVoiceSettings();
