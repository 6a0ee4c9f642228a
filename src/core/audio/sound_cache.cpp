/*
 * Turns a sound name into decoded PCM and plays it on the sound device. play and play_voice first
 * turn away silent requests, then get_buffer finds or decodes the samples under the cache lock,
 * and play_buffer hands them to a new device buffer. That last step runs outside the lock; the
 * shared_ptr keeps the samples alive even if their entry is evicted meanwhile. cache and
 * clear_cache take no lock themselves, so their callers must hold it.
 */
#include "core/audio/sound_cache.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "core/audio/direct_sound.h"
#include "core/audio/sound_decode.h"
#include "core/audio/volume_scale.h"
#include "core/files/resource_path.h"
#include "core/log.h"
#include "core/settings.h"
#include "core/timer.h"
#include "platform/local_memory.h"

namespace velmora::sound {

namespace {

void Reset(cache_map_t& map) {
  map.clear();
  map.rehash(0);
  map.max_load_factor(1.0f);
  map.rehash(8);
}

cache_map_t& Map() {
  static cache_map_t map = [] {
    cache_map_t m;
    Reset(m);
    return m;
  }();
  return map;
}

// A name that has never decoded keeps time 0, so it goes ahead of the sounds that have played.
void EvictOldest(cache_map_t& map) {
  auto oldest = map.end();
  for (auto it = map.begin(); it != map.end(); ++it)
    if (oldest == map.end() || it->second.time < oldest->second.time) oldest = it;
  if (oldest != map.end()) map.erase(oldest);
}

}  // namespace

buffer_t::~buffer_t() {
  if (data) LocalFree(data);
}

std::recursive_mutex& cache_lock() {
  static std::recursive_mutex lock;
  return lock;
}

cache_map_t& cache() { return Map(); }

void clear_cache() { Reset(Map()); }

std::shared_ptr<buffer_t> get_buffer(const char* name, int kind) {
  if (!name || !*name) return {};
  basic_string_t<char> key(name);
  key.make_lower();
  std::lock_guard lock(cache_lock());
  // Makes an empty entry for a new name. The reference survives growth of the map, as
  // unordered_map does not move its elements, but not the erasing of this entry, so eviction comes
  // after its last use.
  cache_entry_t& entry = Map()[key];
  if (entry.buffer) {
    entry.time = GetElapsedTime();
    return entry.buffer;
  }
  auto buffer = std::make_shared<buffer_t>();
  const std::string path = GetResourcePath(kind, key.c_str());
  {
    // The enclosing block ends the quiet before the LogPrint below, which has to get through.
    LogSwitchOff quiet;
    float gain = (g_Settings.VoicePower && kind == 16) ? kVoiceGain : 1.0f;
    buffer->size = static_cast<std::int32_t>(DecodeSoundFile(path.c_str(), &buffer->format, &buffer->data, 0, gain));
  }
  if (buffer->size <= 0) {
    // The decoder's own messages stay quiet (a cue is asked for many times a second), but a
    // cue that cannot sound is said once, so that silence is never unremarked.
    if (!entry.reported) LogPrint("sound: the cue \"%s\" does not play: %s is missing or cannot be decoded", name, path.c_str());
    entry.reported = true;
    return {};  // the entry stays, so the file is tried again next time
  }
  buffer->name = key;
  entry.time = GetElapsedTime();
  entry.buffer = buffer;
  if (Map().size() > kMaxCachedSounds) EvictOldest(Map());
  return buffer;
}

bool play_buffer(const std::shared_ptr<buffer_t>& buffer, int level, float factor, float pan) {
  if (!buffer || !buffer->data || !g_directSound) return false;
  // DirectSound accepts SetPan only on a buffer created with the pan control, so it is asked for
  // just when needed.
  DWORD flags = DSBCAPS_CTRLVOLUME | (pan != 0 ? DSBCAPS_CTRLPAN : 0);
  DSSound* sound = nullptr;
  if (FAILED(g_directSound->CreateBuffer(&sound, flags, &buffer->format, buffer->data,
                                         static_cast<DWORD>(buffer->size))))
    return false;
  if (pan != 0) sound->buffer->SetPan(PanToDirectSoundPan(pan));
  // A level of 10000 gives 0 (full volume) and 7000 gives -3000, in hundredths of a decibel.
  LONG attenuation = level * 10000 / 10000 - 10000;
  if (factor != 1.0f) attenuation = scale_volume(attenuation, factor);
  sound->SetVolume(attenuation);
  sound->PlayAndRelease();
  return true;
}

std::shared_ptr<buffer_t> play(const char* name, float volume, float pan, int kind) {
  // Written as !(volume > 0) so that a NaN is turned away too.
  if (!(volume > 0) || g_SoundEffectLevel <= 0 || !name || !*name) return {};
  auto buffer = get_buffer(name, kind);
  return play_buffer(buffer, g_SoundEffectLevel, volume, pan) ? buffer : nullptr;
}

namespace {
voice_volume_source_t g_voiceVolume = nullptr;
}  // namespace

void set_voice_volume_source(voice_volume_source_t source) { g_voiceVolume = source; }

std::shared_ptr<buffer_t> play_voice(const char* name, float volume, float pan, int kind) {
  if (!(volume > 0) || g_VoiceLevel <= 0 || !name || !*name) return {};
  if (kind == 16 && g_voiceVolume && g_voiceVolume(name, 0) <= 0) return {};
  auto buffer = get_buffer(name, kind);
  return play_buffer(buffer, g_VoiceLevel, volume, pan) ? buffer : nullptr;
}

// The factor applies to a linear volume, so the attenuation is converted first: -3320 becomes
// 10^-1 = 0.1, and a factor of 0.5 makes that 0.05 before the way back. The lower end is set by
// hand because the formula would leave about 0.001 at -10000 instead of silence.
LONG scale_volume(LONG a, double f) {
  double x;
  if (a <= -10000)
    x = 0;
  else if (a >= 0)
    x = 1;
  else
    x = std::clamp(std::pow(10.0, a / 100.0 / 33.2), 0.0, 1.0);
  return LinearToAttenuation(x * f);
}

}  // namespace velmora::sound
