// The scenario's music commands over the music window and a sound device in memory: the
// track in "MusicNo", the same track not restarted, track 0 stopping, the volume share.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "core/audio/audio_test_support.h"
#include "core/audio/music.h"
#include "core/audio/music_state.h"
#include "core/settings.h"
#include "scenario/scenario_music.h"
#include "scenario/scenario_modes.h"
#include "script/script_vars.h"

namespace {

class ScenarioMusicTest : public audio_test::SoundDeviceTest {
 protected:
  void SetUp() override {
    SoundDeviceTest::SetUp();
    Music().poll_ms = 1;
    ASSERT_TRUE(CreateMusicWindow());
    savedLevel_ = g_MusicLevel;
    g_MusicLevel = 8000;
    ClearScriptVars();
    std::vector<std::uint8_t> pcm(44100 * 4, 0x10);
    for (const char* name : {"bgm01a.wav", "bgm02a.wav"})
      PutBytes(std::string("music/") + name, audio_test::MakeWav(2, 44100, 16, pcm));
  }
  void TearDown() override {
    StopScenarioMusic();
    DestroyMusicWindow();
    Music().poll_ms = 100;
    g_MusicLevel = savedLevel_;
    ClearScriptVars();
    SoundDeviceTest::TearDown();
  }
  // The streaming thread starts the track on its own time.
  static bool WaitForPlaying() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!MusicPlaying() && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return MusicPlaying();
  }
  int savedLevel_ = 0;
};

TEST_F(ScenarioMusicTest, ATrackPlaysOnceNamedAndTrackZeroStopsIt) {
  PlayScenarioMusic(2, kMusicLoop, 50);
  EXPECT_EQ(GetScriptVar("MusicNo"), 2);
  EXPECT_TRUE(WaitForPlaying());
  EXPECT_FALSE(MusicPaused());
  EXPECT_EQ(MusicTargetVolume(), 4000);  // half of the music level

  FadeScenarioMusic(100, 0.0);
  EXPECT_EQ(MusicTargetVolume(), 8000);
  PlayScenarioMusic(2, kMusicLoop, 50);  // already playing: nothing changes
  EXPECT_EQ(MusicTargetVolume(), 8000);
  SetScenarioMusicRestart();  // after a restored state the same track starts again
  PlayScenarioMusic(2, kMusicLoop, 25);
  EXPECT_EQ(MusicTargetVolume(), 2000);

  PlayScenarioMusic(0, kMusicLoop, 100);  // stops, the volume stays
  EXPECT_EQ(GetScriptVar("MusicNo"), 0);
  EXPECT_FALSE(MusicPlaying());
  EXPECT_EQ(MusicTargetVolume(), 2000);

  PlayScenarioMusic(1, kMusicPlayOnce, 100);
  EXPECT_EQ(GetScriptVar("MusicNo"), 1);
  StopScenarioMusic();
  EXPECT_EQ(GetScriptVar("MusicNo"), 0);
  EXPECT_FALSE(MusicPlaying());
}

}  // namespace
