// SDL's audio output: the audio thread's callback renders the mixer straight into the
// device's buffer; SDL converts when the device does not take 44.1 kHz 16-bit stereo.
//
// Closing an SDL device waits for its audio thread, and the driver probe at start-up opens
// and closes the output just before the game opens it for good. So an output that is let
// go leaves its device open, paused and silent, as the spare that the next output takes
// over; only a second one at the same time is closed. The spare left at the end goes with
// the process.
#include <SDL.h>
#include <dlfcn.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/audio/sound_mixer.h"
#include "platform/audio/sound_output.h"
#include "platform/log_sink.h"

namespace platform {

namespace {

// ALSA's reports of its own failures (a machine without a sound card gets eight lines of
// them as SDL opens the output) go to the game's log, not to the player's terminal. Where
// ALSA has a handler of its own for the thread (it keeps its probes of devices quiet so), that
// one takes the report, as with ALSA's own default handler.
using AlsaLocalHandler = void (*)(const char* file, int line, const char* function, int error, const char* format,
                                  va_list args);
AlsaLocalHandler (*g_alsaSetLocal)(AlsaLocalHandler) = nullptr;

void LogAlsaReport(const char* file, int line, const char* function, int error, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const AlsaLocalHandler local = g_alsaSetLocal ? g_alsaSetLocal(nullptr) : nullptr;
  if (local) {
    g_alsaSetLocal(local);
    local(file, line, function, error, format, args);
    va_end(args);
    return;
  }
  char text[1024];
  std::vsnprintf(text, sizeof text, format ? format : "", args);
  va_end(args);
  if (error)
    LogLine("sound: ALSA %s:%d (%s): %s: %s", file ? file : "?", line, function ? function : "?", text,
            std::strerror(error < 0 ? -error : error));
  else
    LogLine("sound: ALSA %s:%d (%s): %s", file ? file : "?", line, function ? function : "?", text);
}

// Once SDL plays through ALSA (it loads the library as it starts its audio), ALSA reports to
// the log from then on. A run on another driver never loads ALSA for it. The library stays
// loaded with the handler for the rest of the run.
void RouteAlsaReportsToTheLog() {
  static std::once_flag once;
  std::call_once(once, [] {
    void* alsa = ::dlopen("libasound.so.2", RTLD_NOW | RTLD_NOLOAD);
    if (!alsa) return;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    using SetLocal = AlsaLocalHandler (*)(AlsaLocalHandler);
    g_alsaSetLocal = reinterpret_cast<SetLocal>(::dlsym(alsa, "snd_lib_error_set_local"));
    if (auto set = reinterpret_cast<SetHandler>(::dlsym(alsa, "snd_lib_error_set_handler"))) set(&LogAlsaReport);
  });
}

// What SDL's audio thread calls: it renders whichever mixer the device serves now.
struct Relay {
  std::shared_ptr<SoundMixer> mixer;  // null: silence
  static void Callback(void* self, Uint8* stream, int bytes) {
    auto* relay = static_cast<Relay*>(self);
    if (relay->mixer) {
      relay->mixer->Render(reinterpret_cast<std::int16_t*>(stream), bytes / (2 * SoundMixer::kChannels));
    } else {
      std::memset(stream, 0, static_cast<std::size_t>(bytes));
    }
  }
};

struct Spare {
  std::mutex lock;
  SDL_AudioDeviceID device = 0;
  Relay* relay = nullptr;  // kept to the end of the process with the device
  std::string description;
};

Spare& TheSpare() {
  static Spare* spare = new Spare;  // never destroyed: its device may run to the very end
  return *spare;
}

// Serves the mixer through the device (under the device's lock, so that no callback is
// half-way through the old one).
void Serve(SDL_AudioDeviceID device, Relay* relay, std::shared_ptr<SoundMixer> mixer) {
  SDL_LockAudioDevice(device);
  relay->mixer = std::move(mixer);
  SDL_UnlockAudioDevice(device);
}

class SdlOutput final : public SoundOutput {
 public:
  SdlOutput(SDL_AudioDeviceID device, Relay* relay, std::string description)
      : device_(device), relay_(relay), description_(std::move(description)) {}
  ~SdlOutput() override {
    SDL_PauseAudioDevice(device_, 1);
    Serve(device_, relay_, nullptr);
    {
      Spare& spare = TheSpare();
      std::lock_guard guard(spare.lock);
      if (!spare.device) {
        spare.device = device_;
        spare.relay = relay_;
        spare.description = description_;
        return;
      }
    }
    SDL_CloseAudioDevice(device_);  // waits for a running callback
    delete relay_;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

 private:
  SDL_AudioDeviceID device_;
  Relay* relay_;
  std::string description_;
};

}  // namespace

std::unique_ptr<SoundOutput> OpenSdlSoundOutput(std::shared_ptr<SoundMixer> mixer, std::string* description) {
  {
    Spare& spare = TheSpare();
    std::unique_lock guard(spare.lock);
    if (spare.device) {
      const SDL_AudioDeviceID device = spare.device;
      Relay* relay = spare.relay;
      std::string name = std::move(spare.description);
      spare.device = 0;
      spare.relay = nullptr;
      guard.unlock();
      Serve(device, relay, std::move(mixer));
      if (description) *description = name;
      SDL_PauseAudioDevice(device, 0);
      return std::make_unique<SdlOutput>(device, relay, std::move(name));
    }
  }
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return nullptr;
  RouteAlsaReportsToTheLog();
  auto* relay = new Relay{std::move(mixer)};
  SDL_AudioSpec want{};
  want.freq = SoundMixer::kRate;
  want.format = AUDIO_S16SYS;
  want.channels = SoundMixer::kChannels;
  want.samples = 1024;
  want.callback = &Relay::Callback;
  want.userdata = relay;
  SDL_AudioSpec have{};
  SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device == 0) {
    delete relay;  // no device yet: nothing to close
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  const char* name = SDL_GetAudioDeviceName(0, 0);
  const char* driver = SDL_GetCurrentAudioDriver();
  std::string named = name ? name : driver ? driver : "";
  if (description) *description = named;
  SDL_PauseAudioDevice(device, 0);
  return std::make_unique<SdlOutput>(device, relay, std::move(named));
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
