// The sound-effect cache: the decoded PCM of each sound name, kept so that the battle,
// effects and field can play the same short sounds many times a second. Every play makes
// a fresh device buffer from the cached data that releases itself when it has finished.
// At most 64 names stay cached; the least recently used one goes first.
#pragma once

#include <memory>
#include <mutex>
#include <unordered_map>

#include "core/value/basic_string.h"
#include "platform/audio/sound_types.h"
#include "platform/win_types.h"

namespace velmora::sound {

// The decoded data of one name, shared by the cache and every caller holding a play result.
struct buffer_t {
  buffer_t() = default;
  ~buffer_t();
  buffer_t(const buffer_t&) = delete;
  buffer_t& operator=(const buffer_t&) = delete;

  basic_string_t<char> name;  // lower-cased
  void* data = nullptr;       // PCM samples (LocalAlloc), freed with the last holder
  std::int32_t size = 0;
  PCMWAVEFORMAT format;
};

struct cache_entry_t {
  double time = 0;  // last use, seconds of the program's clock
  std::shared_ptr<buffer_t> buffer;  // empty while the name has no decoded data
  bool reported = false;             // the name's missing file was logged (once a run)
};

using cache_map_t = std::unordered_map<basic_string_t<char>, cache_entry_t, basic_string_t<char>::hasher>;

constexpr std::size_t kMaxCachedSounds = 64;
constexpr float kVoiceGain = 2.0f;

// Plays at the sound-effect level (path kind 14, "sound\%s"); empty when nothing played.
std::shared_ptr<buffer_t> play(const char* name, float volume, float pan, int kind = 14);
// Plays at the voice level (path kind 16, "voice\%s"), only for a speaker whose voice is on.
std::shared_ptr<buffer_t> play_voice(const char* name, float volume, float pan, int kind = 16);
// Where play_voice asks a speaker's voice volume (0..100, the scenario's setting); the
// composition root installs it. Without one every speaker's voice is on.
using voice_volume_source_t = int (*)(const char* name, int flag);
void set_voice_volume_source(voice_volume_source_t source);
std::shared_ptr<buffer_t> get_buffer(const char* name, int kind);
bool play_buffer(const std::shared_ptr<buffer_t>& buffer, int level, float factor, float pan);
// The attenuation scaled by a linear factor.
LONG scale_volume(LONG attenuation, double factor);

// The cache lock and the map it guards.
std::recursive_mutex& cache_lock();
cache_map_t& cache();
// Empties the map back to 8 buckets; the caller holds the cache lock.
void clear_cache();

}  // namespace velmora::sound
