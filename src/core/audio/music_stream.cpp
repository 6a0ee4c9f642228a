// The music streaming thread: a track of at most 0x3FFFF bytes of samples plays from its
// buffer alone; a longer one (and every intro-then-loop pair) streams through a 256 KiB
// ring that is refilled from its source (the WAV file, the disc's track) whenever 32 KiB or
// more have been played. The thread
// owns the music's sound from creation to release; it touches it only under the sound
// lock, and it ends when asked, when its sound disappears, or when a ring lock fails.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/audio/direct_sound.h"
#include "core/audio/music.h"
#include "core/audio/music_state.h"
#include "core/audio/music_stream.h"
#include "core/audio/sound_decode.h"
#include "core/audio/volume_scale.h"
#include "core/audio/wav_file.h"
#include "platform/cp932.h"
#include "platform/files/disk_path.h"
#include "platform/files/regular_file.h"

namespace {

constexpr DWORD kWavHeaderBytes = 44;
constexpr DWORD kRingMask = kMusicRingBytes - 1;
constexpr DWORD kRefillThreshold = 0x7FFF;

// The loop file of an intro: 1 added to the character before the last '.', found by
// walking the name character by character ("bgm05a.wav" -> "bgm05b.wav").
void MakeLoopFileName(std::string& path) {
  const char* start = path.c_str();
  const char* end = start + path.size();
  const char* dot = nullptr;
  for (const char* p = start; p < end; p = Cp932CharNext(p, end))
    if (*p == '.') dot = p;
  if (!dot || dot == start) return;
  path[static_cast<std::size_t>(Cp932CharPrev(start, dot) - start)] += 1;
}

// The music files live on disk only (never in an archive).
std::FILE* OpenMusicFile(const char* path) {
  auto native = platform::DiskPathFor(path);
  const int fd = native ? platform::OpenRegularFile(*native, O_RDONLY) : -1;
  std::FILE* file = fd >= 0 ? ::fdopen(fd, "rb") : nullptr;
  if (!file && fd >= 0) ::close(fd);
  return file;
}

// Where a music file's samples begin: past its RIFF chunks up to "data" (a canonical file's
// 44 bytes when they cannot be found, as before).
DWORD SampleOffset(std::FILE* file) {
  if (!file) return kWavHeaderBytes;
  std::uint8_t head[4096];
  std::fseek(file, 0, SEEK_SET);
  const std::size_t n = std::fread(head, 1, sizeof head, file);
  WavLayout layout;
  std::string reason;
  const bool found =
      ScanWav(head, static_cast<DWORD>(n), n < sizeof head, &layout, &reason) == WavScan::kComplete;
  return found ? layout.data_offset : kWavHeaderBytes;
}

bool MusicFileExists(const char* path) {
  std::FILE* f = OpenMusicFile(path);
  if (f) std::fclose(f);
  return f != nullptr;
}

// A WAV file's sample data, read straight from the file.
class WavSource final : public MusicSource {
 public:
  explicit WavSource(const std::string& path)
      : file_(OpenMusicFile(path.c_str())), offset_(SampleOffset(file_)),
        total_(DecodeSoundFile(path.c_str(), nullptr, nullptr, 0, 1.0f)) {}
  ~WavSource() override {
    if (file_) std::fclose(file_);
  }
  DWORD Total() const override { return total_; }
  void Seek(DWORD at) override {
    if (file_) std::fseek(file_, static_cast<long>(offset_ + at), SEEK_SET);
  }
  void Read(std::uint8_t* p, DWORD n) override {
    std::size_t got = file_ ? std::fread(p, 1, n, file_) : 0;
    if (got < n) std::memset(p + got, 0, n - got);
  }

 private:
  std::FILE* file_;
  DWORD offset_;
  DWORD total_;
};

void Rest(MusicState& m) {
  std::unique_lock lock(m.wake_mutex);
  m.wake.wait_for(lock, std::chrono::milliseconds(m.poll_ms.load()), [&] { return m.stop_requested.load(); });
}

}  // namespace

void MusicStream::Fill(std::uint8_t* p, DWORD n) {
  while (n > 0) {
    if (finished || total == 0) {
      std::memset(p, 0, n);
      return;
    }
    DWORD left = total - read_pos;
    if (left >= n) {
      source->Read(p, n);
      read_pos += n;
      return;
    }
    source->Read(p, left);
    p += left;
    n -= left;
    read_pos = 0;
    if (mode == kMusicIntroThenLoop && loop_source) {
      source = std::move(loop_source);
      total = source->Total();
      source->Seek(0);
    } else if (mode == kMusicPlayOnce) {
      finished = true;
    } else {
      source->Seek(0);
    }
  }
}

void ReleaseLeftMusicSound() {
  MusicState& m = Music();
  std::lock_guard lock(SoundLock());
  if (DSSound* left = LiveMusicSound()) {
    left->buffer->Stop();
    left->Release();
  }
  m.sound = nullptr;
}

void MusicStreamThread(std::string path) {
  ReleaseLeftMusicSound();
  MusicState& m = Music();
  MusicStream s;
  s.mode = m.loop_mode;
  s.source = std::make_unique<WavSource>(path);
  s.total = s.source->Total();
  if (s.total == 0 || !g_directSound) return;
  const bool streaming = s.total > 0x3FFFF || s.mode == kMusicIntroThenLoop;
  const DWORD ring = streaming ? kMusicRingBytes : s.total;
  DSSound* sound = nullptr;
  if (FAILED(g_directSound->CreateWaveBuffer(path.c_str(), &sound, DSBCAPS_CTRLVOLUME, ring, 1.0f))) return;
  const bool loops = s.mode == kMusicLoop || s.mode == kMusicIntroThenLoop || ring < s.total;
  s.read_pos = std::min(ring, s.total);
  s.source->Seek(s.read_pos);
  if (s.mode == kMusicIntroThenLoop) {
    MakeLoopFileName(path);
    if (MusicFileExists(path.c_str())) s.loop_source = std::make_unique<WavSource>(path);
  }
  StreamMusic(s, sound, streaming, loops, false, std::move(path));
}

void StreamMusic(MusicStream& s, DSSound* sound, bool streaming, bool loops, bool capped, std::string current_path) {
  MusicState& m = Music();
  m.buffer_loops = loops;
  DWORD write = s.read_pos < kMusicRingBytes ? s.read_pos : 0;
  {
    std::lock_guard lock(SoundLock());
    m.sound = sound;
    const int level = capped ? std::min(m.current_volume.load(), MusicVolumeCap) : m.current_volume.load();
    sound->SetVolume(LinearToAttenuation(level / 10000.0));
  }
  {
    // One step with the pause order, so a resume arriving now is never lost.
    std::lock_guard lock(SoundLock());
    if (!m.paused) sound->buffer->Play(0, 0, loops ? DSBPLAY_LOOPING : 0);
    m.playing = true;
    m.current_path = std::move(current_path);
  }

  // The samples are read outside the sound lock (a disc's read may take long), then copied into
  // the part of the ring played since the last refill.
  std::vector<std::uint8_t> samples;
  DWORD cursor = 0;
  while (m.playing && !m.stop_requested) {
    DWORD play = 0, free = 0;
    {
      std::lock_guard lock(SoundLock());
      if (LiveMusicSound() != sound) {
        sound = nullptr;  // the device destroyed it
        m.sound = nullptr;
        break;
      }
      DWORD status = 0;
      sound->buffer->GetStatus(&status);
      sound->GetCurrentPosition(&cursor);
      const bool playing = (status & DSBSTATUS_PLAYING) != 0;
      play = playing ? cursor : 0;
      if (streaming && playing) free = (play - write) & kRingMask;
    }
    if (free > kRefillThreshold) {
      samples.resize(free);
      s.Fill(samples.data(), free);
      std::lock_guard lock(SoundLock());
      if (LiveMusicSound() != sound) {
        sound = nullptr;
        m.sound = nullptr;
        break;
      }
      void* p1 = nullptr;
      void* p2 = nullptr;
      DWORD n1 = 0, n2 = 0;
      if (FAILED(sound->buffer->Lock(write, free, &p1, &n1, &p2, &n2, 0))) break;
      std::memcpy(p1, samples.data(), n1);
      if (p2) std::memcpy(p2, samples.data() + n1, n2);
      sound->buffer->Unlock(p1, n1, p2, n2);
      write = play;
    }
    ++m.passes;
    Rest(m);
  }

  {
    std::lock_guard lock(SoundLock());
    if (sound && LiveMusicSound() == sound) {
      sound->buffer->Stop();
      m.sound = nullptr;
      sound->Release();
    }
    m.sound = nullptr;
  }
  m.playing = false;
}
