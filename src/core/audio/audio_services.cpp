// Interim bodies: the settings store, the clock, the log switch and file access are
// being built beside this code; these keep to their defaults and to plain disk files.
#include "core/audio/audio_services.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include <unistd.h>

#include "core/log.h"
#include "platform/clock.h"

namespace {

// Turns a linear volume into a logarithmic level: halving it costs about 1000, so 0.5 gives 9001
// and 0.95 gives 9927. Values of 0 and below return early because log10 has no finite result
// there, and the lower bound keeps tiny volumes from going negative.
int Level(double x) {
  if (x <= 0) return 0;
  if (x >= 1) return 10000;
  return 10000 + static_cast<int>(std::max(-10000.0, std::trunc(3320.0000000000005 * std::log10(x))));
}

std::string NativePath(const char* path) {
  std::string s = path ? path : "";
  for (char& c : s)
    if (c == '\\') c = '/';
  return s;
}

// Path functions return pointers into these four buffers in rotation. A path stays intact through
// the next three path calls on the same thread and is overwritten by the fourth, so copy it to
// keep it longer. Longer paths are cut at 519 characters.
thread_local char t_paths[4][520];
thread_local int t_next = 0;

char* NextPathBuffer() {
  t_next = (t_next + 1) & 3;
  return t_paths[t_next];
}

std::string g_dataFolder;

std::string ProgramFolder() {
  if (!g_dataFolder.empty()) return g_dataFolder;
  char buf[4096];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return "./";
  // readlink writes no terminating zero, which is why one byte was kept back.
  buf[n] = 0;
  std::string s(buf);
  return s.substr(0, s.rfind('/') + 1);
}

}  // namespace

AudioSettingsForTesting DefaultAudioSettings() {
  // SoundVolume 95 and VoiceVolume 100 at MasterVolume 100, no mutes, "MusicDevice" 1.
  return {Level(95 * 100 / 10000.0), Level(100 * 100 / 10000.0), false, 1};
}

namespace {
AudioSettingsForTesting& Current() {
  static AudioSettingsForTesting s = DefaultAudioSettings();
  return s;
}
}  // namespace

void SetAudioSettingsForTesting(const AudioSettingsForTesting& settings) { Current() = settings; }
int SoundEffectLevel() { return Current().sound_effect_level; }
int VoiceLevel() { return Current().voice_level; }
bool VoicePowerOn() { return Current().voice_power; }
int MusicDeviceSetting() { return Current().music_device; }

double SoundClockSeconds() {
  // The first call fixes the zero point, so the clock counts from there.
  static const std::int64_t start = platform::QueryCounter();
  return static_cast<double>(platform::QueryCounter() - start) / static_cast<double>(platform::CounterFrequency());
}

DWORD SoundTickMilliseconds() { return platform::TickMilliseconds(); }

SoundLogSilence::SoundLogSilence() : previous_(0) {}
SoundLogSilence::~SoundLogSilence() = default;

const char* SoundResourcePath(int kind, const char* name) {
  char* out = NextPathBuffer();
  const char* folder = (kind == 16 || kind == 17) ? "voice/" : "sound/";
  std::string base = ProgramFolder() + folder + (name ? name : "");
  // Only dots after the last slash count as an extension, so a dot in a folder name does not. A
  // name with an extension is used unchanged.
  bool has_ext = base.find('.', base.rfind('/') + 1) != std::string::npos;
  std::string ogg = has_ext ? base : base + ".ogg";
  std::string wav = has_ext ? base : base + ".wav";
  // Kinds 14 and 16 look for the ".ogg" file on disk and take ".wav" when it is absent; other
  // kinds go straight to ".wav". The ".wav" itself is not checked, so the path returned may not
  // exist.
  bool ogg_first = kind == 14 || kind == 16;
  const std::string& chosen = (ogg_first && !SoundFileExists(ogg.c_str())) ? wav : (ogg_first ? ogg : wav);
  std::snprintf(out, 520, "%s", chosen.c_str());
  return out;
}

void SetSoundDataFolderForTesting(const char* folder) {
  g_dataFolder = folder ? folder : "";
  // Paths are built by plain joining, so the folder must end in a slash.
  if (!g_dataFolder.empty() && g_dataFolder.back() != '/') g_dataFolder += '/';
}

const char* MusicResourcePath(int number) {
  char* out = NextPathBuffer();
  std::snprintf(out, 520, "%smusic/bgm%02da.wav", ProgramFolder().c_str(), number);
  return out;
}

std::uint8_t* LoadSoundFile(const char* path, DWORD* size, DWORD limit) {
  std::FILE* f = OpenSoundFileForReading(path);
  if (!f) {
    LogPrint("%s is not found.\r\n", path ? path : "(NULL)");
    return nullptr;
  }
  std::fseek(f, 0, SEEK_END);
  long length = std::ftell(f);
  std::fseek(f, 0, SEEK_SET);
  if (length < 0 || static_cast<unsigned long>(length) > 0xFFFFFFF0ul) {
    std::fclose(f);
    return nullptr;
  }
  DWORD n = static_cast<DWORD>(length);
  if (limit && limit < n) n = limit;
  // The block is zeroed and four bytes longer than the data, which gives the trailing zeros. An
  // empty file thus yields a block with size 0, not null. A short read counts as failure, and
  // `size` is written only on success.
  auto* block = static_cast<std::uint8_t*>(std::calloc(static_cast<std::size_t>(n) + 4, 1));
  if (!block || std::fread(block, 1, n, f) != n) {
    std::free(block);
    std::fclose(f);
    return nullptr;
  }
  std::fclose(f);
  if (size) *size = n;
  return block;
}

void FreeSoundFile(void* block) { std::free(block); }

// A request for 0 bytes still gets one, so null can only mean that memory ran out.
void* AllocSoundBlock(std::size_t bytes) { return std::calloc(bytes ? bytes : 1, 1); }
void FreeSoundBlock(void* block) { std::free(block); }

bool SoundFileExists(const char* path) {
  std::FILE* f = OpenSoundFileForReading(path);
  if (!f) return false;
  std::fclose(f);
  return true;
}

std::FILE* OpenSoundFileForReading(const char* path) {
  if (!path || !*path) return nullptr;
  // Backslashes are turned here, so callers may pass paths with either separator.
  return std::fopen(NativePath(path).c_str(), "rb");
}
