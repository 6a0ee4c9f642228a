// The scenario's sound effects: one-shot sounds that end themselves and looping sounds kept
// by the scenario (by name) until stopped, faded or reset.
#pragma once

#include <string>
#include <vector>

class DSSound;

struct KeptSound {
  DSSound* sound = nullptr;  // the list holds its only reference
  std::string file;
  bool hasName = false;
  std::string name;
  int loop = 0;
  int volume = 0;
};

// Plays "sound\<file>" at volume percent of the sound level; a named sound replaces the
// live sound of that name. loop 1 (or below 0 with a name) loops and keeps the sound.
void PlayScenarioSound(const char* file, const char* name, int volume, int loop);
// Decodes the file a play of `file` would decode ahead, on a worker (sound_prefetch.h).
void PrefetchScenarioSound(const char* file);
// The sounds and voices a script's text names in plain literals (`_playsound`'s file,
// `_playvoice`'s name) are decoded ahead, so that their first plays need not decode them.
void PrefetchScriptSounds(const std::string& source);
// An empty name stops every kept sound; otherwise the live sound of that name.
void StopScenarioSound(const char* name);
// The live sound of that name fades to volume percent of the sound level.
void FadeScenarioSound(const char* name, int volume, double seconds);
// How many looping sounds the scenario keeps.
int KeptSoundCount();
// Copies of the kept sounds that have a name (a replay starts them again when it ends).
std::vector<KeptSound> NamedKeptSounds();
