// The sound device: the drivers it can run on, the device object that makes buffers on
// its mixer, and the output that plays the mix.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/sound_buffer.h"
#include "platform/audio/sound_output.h"
#include "platform/audio/sound_types.h"
#include "platform/win_types.h"

namespace platform {

class SoundMixer;

struct SoundDriverEntry {
  GUID guid;
  std::string description;  // what the driver calls itself
  std::string module;       // the backend behind it ("pulseaudio", "alsa", "silent" ...)
  DWORD version_ms = 0;     // major << 16 | minor
  DWORD version_ls = 0;     // build << 16 | revision
  SoundOutputKind kind = SoundOutputKind::kSilent;
};

// The drivers in the order a caller should try them: SDL's audio output, then the silent
// clock (which always opens). Under SetSoundOutputMode only the chosen one is offered.
std::vector<SoundDriverEntry> EnumerateSoundDrivers();

class SoundDevice {
 public:
  explicit SoundDevice(SoundOutputKind kind);
  ~SoundDevice();
  SoundDevice(const SoundDevice&) = delete;
  SoundDevice& operator=(const SoundDevice&) = delete;

  // Starts the output; DSERR_NODRIVER when it cannot be opened.
  HRESULT Open();
  HRESULT SetCooperativeLevel(HWND window, DWORD level);
  // A secondary buffer of the described size and format, or the primary buffer.
  HRESULT CreateSoundBuffer(const DSBUFFERDESC& desc, std::shared_ptr<SoundBuffer>* out);

  SoundMixer& mixer() { return *mixer_; }
  const std::string& description() const { return description_; }

 private:
  SoundOutputKind kind_;
  std::shared_ptr<SoundMixer> mixer_;
  std::unique_ptr<SoundOutput> output_;
  std::string description_;
  DWORD level_ = 0;
};

// Creates and opens a device on a driver of the enumeration; DSERR_NODRIVER for an
// unknown driver or one that cannot be opened.
HRESULT CreateSoundDevice(const GUID& driver, std::unique_ptr<SoundDevice>* out);

// Whether the format is one the device can play: PCM, 1 or 2 channels, 8 or 16 bits,
// 100 to 200000 samples per second, block alignment = channels x bits / 8.
bool IsPlayableFormat(const PCMWAVEFORMAT& format);

}  // namespace platform
