// One sound of the sound device: a secondary buffer with its name, requested volume,
// clean-up and fade timers and a reference count. One-shot sounds free themselves on a
// one-second timer of the owner's window once their buffer has stopped.
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "platform/audio/sound_buffer.h"
#include "platform/messages.h"
#include "platform/win_types.h"

class DirectSound;

// Values of DSSound::sound_kind.
constexpr LONG kSoundKindEffect = 1;
constexpr LONG kSoundKindVoice = 2;

class DSSound {
 public:
  DSSound() = default;
  ~DSSound();
  DSSound(const DSSound&) = delete;
  DSSound& operator=(const DSSound&) = delete;

  LONG AddRef() { return ++references; }
  // Count - 1; at zero the sound is destroyed and deleted.
  LONG Release();
  // Under the sound lock: stops and releases the buffer, drops the name, kills the timers
  // and leaves the device's list. The caller deletes the object.
  void Destroy();

  // Stores the attenuation and writes min(it, applied master, device master) to the buffer;
  // nothing when it equals the stored volume.
  HRESULT SetVolume(LONG attenuation);
  HRESULT SetName(const char* text);
  const char* Name() const { return has_name ? name.c_str() : nullptr; }

  // Plays once; the clean-up timer then deletes the sound (or drops one reference) once it
  // has stopped. A failed start deletes (or releases) it at once. Always 0.
  HRESULT PlayAndDelete();
  HRESULT PlayAndRelease();
  // Moves the volume to the target in 100 steps over the duration, on a timer of its own.
  UINT_PTR FadeVolume(LONG target, DWORD duration_ms);

  // Reads the play cursor; logs a failure and leaves the output alone. Always 0.
  HRESULT GetCurrentPosition(DWORD* play);
  HRESULT GetLength(double* seconds);
  HRESULT GetRemainingTime(double* seconds);

  // min(volume, applied master, device master).
  LONG EffectiveVolume(LONG volume_asked) const;
  UINT_PTR CleanupTimerId() const { return 9000 + static_cast<UINT_PTR>(index); }
  UINT_PTR FadeTimerId() const { return (UINT_PTR{1} << 32) + static_cast<UINT_PTR>(index); }

  std::atomic<LONG> references{0};
  std::string name;
  bool has_name = false;
  LONG volume = 0;
  LONG applied_master = 0;
  LONG owner_mark = 0;    // free for the owner (the scenario marks its sounds here)
  LONG owner_volume = 0;  // free for the owner (the scenario's percent volume)
  // What the sound is, for the settings that change levels while it plays: 1 a sound
  // effect, 2 a voice (played at its level × owner_volume percent), 0 neither.
  LONG sound_kind = 0;
  LONG index = 0;
  DWORD creation_flags = 0;
  DirectSound* owner = nullptr;
  std::shared_ptr<platform::SoundBuffer> buffer;
  LONG fade_steps_left = 0;
  LONG fade_step = 0;
  LONG fade_target = 0;

 private:
  friend void OnSoundDeleteTimer(HWND, UINT, UINT_PTR, DWORD);
  friend void OnSoundReleaseTimer(HWND, UINT, UINT_PTR, DWORD);
  friend void OnSoundFadeTimer(HWND, UINT, UINT_PTR, DWORD);
  // Set on the main thread only, so only main-thread sounds ever touch the timer list.
  bool cleanup_timer_ = false;
  bool fade_timer_ = false;
};

// The timer procedures (main thread, through the message loop).
void OnSoundDeleteTimer(HWND window, UINT message, UINT_PTR id, DWORD time);
void OnSoundReleaseTimer(HWND window, UINT message, UINT_PTR id, DWORD time);
void OnSoundFadeTimer(HWND window, UINT message, UINT_PTR id, DWORD time);
