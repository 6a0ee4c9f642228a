// The program's one sound device: the output device with its primary buffer fixed to
// 44.1 kHz 16-bit stereo, the list of live sounds (newest at the back; the list does not
// own them) and the master volume that bounds every sound.
#pragma once

#include <list>
#include <memory>
#include <mutex>

#include "core/audio/ds_sound.h"
#include "platform/audio/sound_device.h"
#include "platform/audio/sound_types.h"
#include "platform/win_types.h"

class DirectSound {
 public:
  // Replaces any device by a new one on the main window; on failure the pointer stays null.
  static HRESULT Create();
  HRESULT Initialize(HWND window);
  // Destroys every sound, then the device (the caller clears the pointer).
  static void Destroy(DirectSound* device);
  void DestroyAllSounds();

  // A sound of `bytes` bytes in `format`, filled from `data` when given; the caller holds
  // the only reference.
  HRESULT CreateBuffer(DSSound** out, DWORD flags, const PCMWAVEFORMAT* format, const void* data, DWORD bytes);
  // A sound decoded from a file (`limit` 0 = the whole file).
  HRESULT CreateWaveBuffer(const char* path, DSSound** out, DWORD flags, DWORD limit, float gain);
  // The oldest sound of that name (case-sensitive); no reference is added.
  DSSound* FindSound(const char* name);
  void SetMasterVolume(LONG attenuation);

  std::unique_ptr<platform::SoundDevice> device;
  HWND window = nullptr;
  GUID driver;
  std::shared_ptr<platform::SoundBuffer> primary;
  std::list<DSSound*> sounds;
  LONG next_index = 0;
  LONG master = 0;  // other parts read and write it directly
};

// Null when there is no sound.
extern DirectSound* g_directSound;

// Guards the device's sound list and whatever walks or changes it.
std::recursive_mutex& SoundLock();
