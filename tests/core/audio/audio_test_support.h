// Shared set-up of the sound tests: a device whose mixer the test renders itself, a main
// window for the sounds' timers with a clock the test moves, WAV files written on the fly
// and the committed Ogg and MPEG fixtures.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "core/audio/direct_sound.h"
#include "core/files/files_fixture.h"
#include "core/main_window.h"
#include "core/settings.h"
#include "platform/audio/sound_mixer.h"
#include "platform/audio/sound_output.h"
#include "platform/files/disk_path.h"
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
  std::vector<std::uint8_t> w;
  w.reserve(44 + samples.size());
  auto text = [&](const char* t) {
    for (int i = 0; i < 4; ++i) w.push_back(static_cast<std::uint8_t>(t[i]));
  };
  auto u16 = [&](unsigned v) {
    w.push_back(static_cast<std::uint8_t>(v & 0xFF));
    w.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
  };
  auto u32 = [&](std::uint32_t v) {
    u16(v & 0xFFFF);
    u16(v >> 16);
  };
  text("RIFF");
  u32(static_cast<std::uint32_t>(36 + samples.size()));
  text("WAVE");
  text("fmt ");
  u32(16);
  u16(1);
  u16(channels);
  u32(rate);
  u32(rate * channels * bits / 8);
  u16(channels * bits / 8);
  u16(bits);
  text("data");
  u32(static_cast<std::uint32_t>(samples.size()));
  for (std::uint8_t b : samples) w.push_back(b);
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

// The sound device on a manual output, a main window whose timers follow `now`, a program
// folder of the test's own (FilesFixture) and the sound settings at known values.
class SoundDeviceTest : public FilesFixture {
 protected:
  void SetUp() override {
    FilesFixture::SetUp();
    saved_ = {g_SoundEffectLevel, g_VoiceLevel, g_Settings.VoicePower, g_Settings.MusicDevice};
    g_SoundEffectLevel = 9927;
    g_VoiceLevel = 10000;
    g_Settings.VoicePower = 0;
    g_Settings.MusicDevice = 1;
    platform::ResetMessageQueue();
    platform::SetTimerClock([this] { return now; });
    platform::SetSoundOutputMode(platform::SoundOutputMode::kManual);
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
    g_SoundEffectLevel = saved_[0];
    g_VoiceLevel = saved_[1];
    g_Settings.VoicePower = saved_[2];
    g_Settings.MusicDevice = saved_[3];
    FilesFixture::TearDown();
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

  // Writes a file under the program folder; returns its path in the engine's spelling.
  std::string PutBytes(const std::string& relative, const std::vector<std::uint8_t>& bytes) {
    Put(relative, std::string(bytes.begin(), bytes.end()));
    return platform::NativeToEngine(Game() + "/" + relative);
  }

  std::uint64_t now = 1000;

 private:
  std::array<int, 4> saved_{};
};

}  // namespace audio_test
