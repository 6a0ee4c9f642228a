// Shared set-up of the sound tests: a device whose mixer the test renders itself, a main
// window for the sounds' timers with a clock the test moves, WAV files written on the fly
// and the committed Ogg and MPEG fixtures.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "core/audio/audio_services.h"
#include "core/audio/direct_sound.h"
#include "core/main_window.h"
#include "platform/audio/sound_mixer.h"
#include "platform/audio/sound_output.h"
#include "platform/messages.h"

namespace audio_test {

inline std::string Fixture(const char* name) {
  return std::string(VOSTREL_SOURCE_DIR) + "/tests/core/audio/fixtures/" + name;
}

inline std::vector<std::uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

inline void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A canonical 44-byte-header WAV file of the given samples (little-endian bytes).
inline std::vector<std::uint8_t> MakeWav(int channels, int rate, int bits, const std::vector<std::uint8_t>& samples) {
  std::vector<std::uint8_t> w(44);
  auto put16 = [&](int at, unsigned v) { w[at] = v & 0xFF; w[at + 1] = (v >> 8) & 0xFF; };
  auto put32 = [&](int at, std::uint32_t v) { put16(at, v & 0xFFFF); put16(at + 2, v >> 16); };
  std::memcpy(w.data(), "RIFF", 4);
  put32(4, static_cast<std::uint32_t>(36 + samples.size()));
  std::memcpy(w.data() + 8, "WAVEfmt ", 8);
  put32(16, 16);
  put16(20, 1);
  put16(22, channels);
  put32(24, rate);
  put32(28, rate * channels * bits / 8);
  put16(32, channels * bits / 8);
  put16(34, bits);
  std::memcpy(w.data() + 36, "data", 4);
  put32(40, static_cast<std::uint32_t>(samples.size()));
  w.insert(w.end(), samples.begin(), samples.end());
  return w;
}

// 16-bit stereo frames whose left sample is `f(i)` and right sample `-f(i)`.
inline std::vector<std::uint8_t> StereoFrames(int frames, const std::function<std::int16_t(int)>& f) {
  std::vector<std::uint8_t> b(static_cast<std::size_t>(frames) * 4);
  for (int i = 0; i < frames; ++i) {
    std::int16_t l = f(i), r = static_cast<std::int16_t>(-l);
    std::memcpy(&b[i * 4], &l, 2);
    std::memcpy(&b[i * 4 + 2], &r, 2);
  }
  return b;
}

// A fresh folder under the build tree for one test.
inline std::string TempFolder(const char* name) {
  auto dir = std::filesystem::path(VOSTREL_BINARY_DIR) / "test-audio" / name;
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir.string();
}

// The sound device on a manual output and a main window whose timers follow `now`.
class SoundDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::ResetMessageQueue();
    platform::SetTimerClock([this] { return now; });
    platform::SetSoundOutputMode(platform::SoundOutputMode::kManual);
    SetAudioSettingsForTesting(DefaultAudioSettings());
    g_mainWindow = CreateMessageWindow("main", DefWindowProcA);
    ASSERT_TRUE(SUCCEEDED(DirectSound::Create()));
    ASSERT_NE(g_directSound, nullptr);
  }
  void TearDown() override {
    DirectSound::Destroy(g_directSound);
    g_directSound = nullptr;
    g_mainWindow = nullptr;
    platform::ResetMessageQueue();
    platform::SetTimerClock(nullptr);
    platform::SetSoundOutputMode(platform::SoundOutputMode::kAuto);
    SetAudioSettingsForTesting(DefaultAudioSettings());
  }

  // Renders frames of the mix (interleaved stereo).
  std::vector<std::int16_t> Render(int frames) {
    std::vector<std::int16_t> out(static_cast<std::size_t>(frames) * 2);
    g_directSound->device->mixer().Render(out.data(), frames);
    return out;
  }

  // Moves the clock on and runs every timer that fell due.
  void Advance(std::uint64_t ms) {
    now += ms;
    MSG msg;
    while (PeekMessageA(&msg, PM_REMOVE)) DispatchMessageA(&msg);
  }

  std::uint64_t now = 1000;
};

}  // namespace audio_test
