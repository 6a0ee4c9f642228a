// SDL's audio output: the audio thread's callback renders the mixer straight into the
// device's buffer; SDL converts when the device does not take 44.1 kHz 16-bit stereo.
#include <SDL.h>

#include "platform/audio/sound_mixer.h"
#include "platform/audio/sound_output.h"

namespace platform {

namespace {

class SdlOutput final : public SoundOutput {
 public:
  SdlOutput(std::shared_ptr<SoundMixer> mixer, SDL_AudioDeviceID device) : mixer_(std::move(mixer)), device_(device) {}
  ~SdlOutput() override {
    if (!device_) return;
    SDL_CloseAudioDevice(device_);  // waits for a running callback
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  static void Callback(void* self, Uint8* stream, int bytes) {
    auto* out = static_cast<SdlOutput*>(self);
    out->mixer_->Render(reinterpret_cast<std::int16_t*>(stream), bytes / (2 * SoundMixer::kChannels));
  }
  void Start() { SDL_PauseAudioDevice(device_, 0); }
  void set_device(SDL_AudioDeviceID device) { device_ = device; }

 private:
  std::shared_ptr<SoundMixer> mixer_;
  SDL_AudioDeviceID device_;
};

}  // namespace

std::unique_ptr<SoundOutput> OpenSdlSoundOutput(std::shared_ptr<SoundMixer> mixer, std::string* description) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return nullptr;
  auto out = std::make_unique<SdlOutput>(std::move(mixer), 0);
  SDL_AudioSpec want{};
  want.freq = SoundMixer::kRate;
  want.format = AUDIO_S16SYS;
  want.channels = SoundMixer::kChannels;
  want.samples = 1024;
  want.callback = &SdlOutput::Callback;
  want.userdata = out.get();
  SDL_AudioSpec have{};
  SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device == 0) {
    out.reset();  // no device yet: nothing to close
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  out->set_device(device);
  if (description) {
    const char* name = SDL_GetAudioDeviceName(0, 0);
    *description = name ? name : SDL_GetCurrentAudioDriver();
  }
  out->Start();
  return out;
}

SoundBackendInfo QuerySdlSoundBackend() {
  SoundBackendInfo info;
  SDL_version v;
  SDL_GetVersion(&v);
  info.major = v.major;
  info.minor = v.minor;
  info.patch = v.patch;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return info;
  const char* driver = SDL_GetCurrentAudioDriver();
  info.driver = driver ? driver : "";
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  return info;
}

}  // namespace platform
