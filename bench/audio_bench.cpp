// Sound decoding and mixing: the Ogg path of the decoder against bare ov_read of the same
// file in the same run, and the mixer's cost per playing voice.
#include <benchmark/benchmark.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "core/audio/sound_decode.h"
#include "core/audio/sound_memory_file.h"
#include "platform/audio/sound_device.h"
#include "platform/audio/sound_mixer.h"
#include "platform/local_memory.h"

namespace {

// Times Ogg decoding through DecodeSoundData and through vorbisfile directly, then times the mixer
// with a varying number of looping voices. Both decoding benchmarks share one copy of the file,
// read on first use and kept in memory, so disk access stays out of their loops. Each reports
// decoded bytes rather than file bytes, which makes their throughputs comparable. The mixer
// benchmark builds its voices before timing and then calls Render itself for each block.
const std::vector<std::uint8_t>& OggFile() {
  static const std::vector<std::uint8_t> bytes = [] {
    std::ifstream in(std::string(VOSTREL_SOURCE_DIR) + "/bench/data/stereo44k_3s.ogg", std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
  }();
  return bytes;
}

void BM_DecodeOggSound(benchmark::State& state) {
  const auto& file = OggFile();
  std::int64_t bytes = 0;
  for (auto _ : state) {
    PCMWAVEFORMAT f{};
    void* data = nullptr;
    DWORD n = DecodeSoundData(file.data(), static_cast<DWORD>(file.size()), "bench", &f, &data, 0, 1.0f);
    benchmark::DoNotOptimize(data);
    // Each decode hands back a block that the caller must free, so the time includes allocating
    // and releasing it, unlike the reused buffer of the bare loop.
    LocalFree(data);
    bytes += n;
  }
  state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_DecodeOggSound)->Unit(benchmark::kMillisecond);

// The floor: vorbisfile alone over the same memory, into a buffer reused across runs.
void BM_BareOvRead(benchmark::State& state) {
  const auto& file = OggFile();
  std::vector<char> out(1 << 20);
  std::int64_t bytes = 0;
  for (auto _ : state) {
    // A new source and decoder are opened in every iteration, so header parsing is part of the
    // measured time here.
    SoundMemoryFile source{file.data(), static_cast<std::int32_t>(file.size()), 0};
    OggVorbis_File vf;
    if (ov_open_callbacks(&source, &vf, nullptr, 0, SoundMemoryCallbacks()) < 0) {
      state.SkipWithError("cannot open the Ogg file");
      return;
    }
    long n;
    int link;
    std::size_t at = 0;
    // The arguments ask for little-endian, 16-bit, signed samples. ov_read returns 0 at the end of
    // the stream and a negative number on an error, and either ends the loop.
    while ((n = ov_read(&vf, out.data() + at, 4096, 0, 2, 1, &link)) > 0) {
      at += static_cast<std::size_t>(n);
      // Keeps at least 4096 bytes free past the write position, since the next ov_read may fill
      // that much.
      if (at + 4096 > out.size()) out.resize(out.size() * 2);
    }
    ov_clear(&vf);
    bytes += static_cast<std::int64_t>(at);
  }
  state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_BareOvRead)->Unit(benchmark::kMillisecond);

// Frames per second per voice: Arg 0 voices, Arg 1 the voices' rate (44100 = no resampling).
void BM_MixerVoices(benchmark::State& state) {
  const int voices = static_cast<int>(state.range(0));
  const DWORD rate = static_cast<DWORD>(state.range(1));
  platform::SoundDevice device(platform::SoundOutputKind::kManual);
  device.Open();
  // Stereo 16-bit frames take 4 bytes, so rate * 4 is one second of sound: 176400 bytes at 44100.
  PCMWAVEFORMAT f{WAVE_FORMAT_PCM, 2, rate, rate * 4, 4, 16};
  std::vector<std::shared_ptr<platform::SoundBuffer>> buffers;
  for (int i = 0; i < voices; ++i) {
    DSBUFFERDESC d;
    d.dwFlags = DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPAN;
    d.dwBufferBytes = rate * 4;
    d.lpwfxFormat = &f;
    std::shared_ptr<platform::SoundBuffer> b;
    device.CreateSoundBuffer(d, &b);
    b->SetVolume(-600);
    // Pan cycles through -1000, 0 and 1000, so with three or more voices the mixer handles left,
    // centre and right.
    b->SetPan((i % 3 - 1) * 1000);
    b->Play(0, 0, DSBPLAY_LOOPING);
    buffers.push_back(b);
  }
  constexpr int kFrames = 1024;
  std::vector<std::int16_t> out(kFrames * 2);
  for (auto _ : state) {
    device.mixer().Render(out.data(), kFrames);
    benchmark::DoNotOptimize(out.data());
  }
  // Items are frames times voices: 8 voices give 8192 per block, so an unchanged item rate means
  // cost grows in line with the voice count.
  state.SetItemsProcessed(state.iterations() * kFrames * voices);
  state.counters["voices"] = voices;
}
BENCHMARK(BM_MixerVoices)->Args({1, 44100})->Args({8, 44100})->Args({32, 44100})->Args({8, 22050});

}  // namespace
