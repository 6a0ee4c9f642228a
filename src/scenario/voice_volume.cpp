// The volume of a voice from its speaker's stored setting; the first play of a speaker
// stores the setting (full volume, the group switch applied).
#include "scenario/voice_volume.h"

#include "core/settings.h"
#include "scenario/voice_settings.h"

int GetVoiceVolume(const char* name, int remember) {
  if (!name || !*name) return 0;
  if (name[0] == '_') return 100;
  const int row = FindVoiceCharacter(name);
  if (remember) RememberLastVoice(row, name);
  VoiceSetting& entry = VoiceSettings()[row];
  if (entry.notStored) StoreVoiceSetting(row);
  if (g_VoiceLevel > 0 && name[0] != '*' && !(entry.setting & (kVoiceSpeakerOff | kVoiceGroupOff)))
    return static_cast<std::int16_t>(entry.setting & 0xFFFF);
  return 0;
}
