// The CD kind's streaming thread: one track of an audio disc read sector by sector into the
// music's ring, through the same streaming as the WAV music. A track's samples are the disc's
// own 44.1 kHz 16-bit stereo; a sector that cannot be read plays as silence (logged once a
// track).
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "core/audio/direct_sound.h"
#include "core/audio/music.h"
#include "core/audio/music_state.h"
#include "core/audio/music_stream.h"
#include "core/log.h"
#include "platform/audio/audio_disc.h"

namespace {

using platform::kAudioDiscSectorBytes;

// Sectors read at once: a little more than the 32 KiB a refill asks for at the least.
constexpr std::uint32_t kChunkSectors = 16;

class CdTrackSource final : public MusicSource {
 public:
  CdTrackSource(std::unique_ptr<platform::AudioDisc> disc, int track)
      : disc_(std::move(disc)), track_(track), sectors_(disc_->TrackSectors(track)),
        chunk_(static_cast<std::size_t>(kChunkSectors) * kAudioDiscSectorBytes) {}

  DWORD Total() const override {
    return static_cast<DWORD>(std::min<std::uint64_t>(std::uint64_t{sectors_} * kAudioDiscSectorBytes, 0xFFFFFFFFu));
  }
  void Seek(DWORD at) override { pos_ = at; }
  void Read(std::uint8_t* p, DWORD n) override {
    while (n > 0) {
      const std::uint32_t sector = pos_ / kAudioDiscSectorBytes;
      if (sector >= sectors_) {
        std::memset(p, 0, n);
        pos_ += n;
        return;
      }
      if (!Holds(sector)) Load(sector);
      const std::size_t at = static_cast<std::size_t>(pos_) - std::size_t{chunk_first_} * kAudioDiscSectorBytes;
      const DWORD k = static_cast<DWORD>(std::min<std::size_t>(n, std::size_t{chunk_count_} * kAudioDiscSectorBytes - at));
      std::memcpy(p, chunk_.data() + at, k);
      p += k;
      n -= k;
      pos_ += k;
    }
  }

 private:
  bool Holds(std::uint32_t sector) const {
    return chunk_count_ > 0 && sector >= chunk_first_ && sector - chunk_first_ < chunk_count_;
  }
  void Load(std::uint32_t sector) {
    chunk_first_ = sector;
    chunk_count_ = std::min(kChunkSectors, sectors_ - sector);
    // An image cut short reads as silence past its end (a short read may report success).
    std::memset(chunk_.data(), 0, chunk_.size());
    if (disc_->ReadSectors(track_, sector, chunk_count_, chunk_.data())) return;
    std::memset(chunk_.data(), 0, chunk_.size());
    if (!read_error_logged_)
      LogPrint("CD audio: read error in track %d of \"%s\" at sector %u", track_, disc_->Name().c_str(), sector);
    read_error_logged_ = true;
  }

  std::unique_ptr<platform::AudioDisc> disc_;
  int track_;
  std::uint32_t sectors_;
  std::vector<std::uint8_t> chunk_;
  std::uint32_t chunk_first_ = 0;
  std::uint32_t chunk_count_ = 0;
  DWORD pos_ = 0;
  bool read_error_logged_ = false;
};

}  // namespace

void CdMusicStreamThread(std::unique_ptr<platform::AudioDisc> disc, int track) {
  ReleaseLeftMusicSound();
  MusicState& m = Music();
  MusicStream s;
  s.mode = m.loop_mode != 0 ? kMusicLoop : kMusicPlayOnce;
  s.source = std::make_unique<CdTrackSource>(std::move(disc), track);
  s.total = s.source->Total();
  if (s.total == 0 || !g_directSound) {
    m.playing = false;
    return;
  }
  const bool streaming = s.total > 0x3FFFF;
  const DWORD ring = streaming ? kMusicRingBytes : s.total;
  std::vector<std::uint8_t> first(ring);
  s.Fill(first.data(), ring);
  PCMWAVEFORMAT format;
  format.wFormatTag = WAVE_FORMAT_PCM;
  format.nChannels = 2;
  format.nSamplesPerSec = 44100;
  format.nBlockAlign = 4;
  format.nAvgBytesPerSec = 44100 * 4;
  format.wBitsPerSample = 16;
  DSSound* sound = nullptr;
  if (FAILED(g_directSound->CreateBuffer(&sound, DSBCAPS_CTRLVOLUME, &format, first.data(), ring))) {
    m.playing = false;
    return;
  }
  const bool loops = s.mode == kMusicLoop || ring < s.total;
  StreamMusic(s, sound, streaming, loops, true, std::string());
}
