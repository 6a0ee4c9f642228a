// What the sound services take from their neighbours: the volume levels and switches of
// the settings, the program's clock, the log switch, resource paths and whole-file loads.
// Kept in one place so that the sound code does not depend on how those are held.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "platform/win_types.h"

// Levels 0-10000 (the sound services play at level - 10000); 0 = muted.
int SoundEffectLevel();
int VoiceLevel();
// "VoicePower": voices are decoded with the voice gain.
bool VoicePowerOn();
// "MusicDevice": 1 WAV streaming, 2 CD audio, anything else no music.
int MusicDeviceSetting();

// Tests: replaces the levels and switches above (restored by passing the defaults).
struct AudioSettingsForTesting {
  int sound_effect_level;
  int voice_level;
  bool voice_power;
  int music_device;
};
void SetAudioSettingsForTesting(const AudioSettingsForTesting& settings);
AudioSettingsForTesting DefaultAudioSettings();

// Seconds of the program's clock (never decreasing).
double SoundClockSeconds();
// Milliseconds of the system tick (wraps at 2^32).
DWORD SoundTickMilliseconds();

// Switches the log off for a probe of optional files, restoring the previous state.
class SoundLogSilence {
 public:
  SoundLogSilence();
  ~SoundLogSilence();
  SoundLogSilence(const SoundLogSilence&) = delete;
  SoundLogSilence& operator=(const SoundLogSilence&) = delete;

 private:
  int previous_;
};

// The path of a sound resource: kind 2 music "music\bgm%02da" (takes a number), kinds 14/15
// "sound\%s", 16/17 "voice\%s" (".ogg", falling back to ".wav").
const char* SoundResourcePath(int kind, const char* name);
const char* MusicResourcePath(int number);
// Tests: the folder sound resources are looked up in (empty = the program's folder).
void SetSoundDataFolderForTesting(const char* native_folder);

// The whole file, or its first `limit` bytes (0 = all), followed by four zero bytes; null
// when it cannot be read (a missing file is logged). Free with FreeSoundFile.
std::uint8_t* LoadSoundFile(const char* path, DWORD* size, DWORD limit);
void FreeSoundFile(void* block);
// Zero-filled blocks handed between the decoder and its callers.
void* AllocSoundBlock(std::size_t bytes);
void FreeSoundBlock(void* block);

// Disk files of the music folder, read by the streaming thread.
bool SoundFileExists(const char* path);
std::FILE* OpenSoundFileForReading(const char* path);
