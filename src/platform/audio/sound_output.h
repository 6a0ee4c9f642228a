// What drives the mixer: SDL's audio output, a silent clock that advances the buffers in
// real time when there is no audio device (the game then runs silent but unchanged), or
// nothing at all (tests render the mixer into memory themselves).
#pragma once

#include <memory>
#include <string>

namespace platform {

class SoundMixer;

enum class SoundOutputKind { kSdl, kSilent, kManual };

// Which outputs the device enumeration offers: kAuto = SDL's output, then the silent clock.
enum class SoundOutputMode { kAuto, kSilent, kManual };
void SetSoundOutputMode(SoundOutputMode mode);
SoundOutputMode CurrentSoundOutputMode();

class SoundOutput {
 public:
  virtual ~SoundOutput() = default;
};

// Starts the output; null when it cannot be opened. `description` names the device.
std::unique_ptr<SoundOutput> OpenSoundOutput(SoundOutputKind kind, std::shared_ptr<SoundMixer> mixer,
                                             std::string* description);
std::unique_ptr<SoundOutput> OpenSdlSoundOutput(std::shared_ptr<SoundMixer> mixer, std::string* description);
std::unique_ptr<SoundOutput> OpenSilentSoundOutput(std::shared_ptr<SoundMixer> mixer);

// The name and version of the audio backend behind the SDL output, for the driver log.
struct SoundBackendInfo {
  std::string driver;  // empty when SDL's audio cannot start
  unsigned major = 0, minor = 0, patch = 0;
};
SoundBackendInfo QuerySdlSoundBackend();

}  // namespace platform
