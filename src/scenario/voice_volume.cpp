// Until the scenario player's per-character voice table is in place, every character
// speaks at full volume; the level and the name marks already apply.
#include "scenario/voice_volume.h"

#include "core/settings.h"

int GetVoiceVolume(const char* name, int) {
  if (name && name[0] == '_') return 100;
  if (g_VoiceLevel == 0) return 0;
  if (!name || name[0] == '*') return 0;
  return 100;
}
