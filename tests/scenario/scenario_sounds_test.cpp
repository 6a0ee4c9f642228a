// The scenario's sound effects over a sound device in memory: named looping sounds kept and
// replaced, one-shot sounds, fades by name, the sound level 0, stopping all.
#include <gtest/gtest.h>

#include "core/audio/audio_test_support.h"
#include "core/settings.h"
#include "scenario/game_state.h"
#include "scenario/scenario_sounds.h"

namespace {

class ScenarioSoundsTest : public audio_test::SoundDeviceTest {
 protected:
  void SetUp() override {
    SoundDeviceTest::SetUp();
    savedLevel_ = g_SoundEffectLevel;
    g_SoundEffectLevel = 10000;
    std::vector<std::uint8_t> pcm(4410 * 2, 0x20);
    for (const char* name : {"rain", "bell"}) PutBytes(std::string("sound/") + name + ".wav", audio_test::MakeWav(1, 44100, 16, pcm));
  }
  void TearDown() override {
    StopScenarioSounds();
    g_SoundEffectLevel = savedLevel_;
    SoundDeviceTest::TearDown();
  }
  int savedLevel_ = 0;
};

TEST_F(ScenarioSoundsTest, NamedLoopsAreKeptReplacedFadedAndStopped) {
  PlayScenarioSound("rain", "rain", 50, -1);  // named, loop -1: loops and is kept
  ASSERT_EQ(KeptSoundCount(), 1);
  DSSound* rain = g_directSound->FindSound("rain");
  ASSERT_NE(rain, nullptr);
  EXPECT_EQ(rain->volume, -5000);
  EXPECT_EQ(rain->owner_volume, 50);
  PlayScenarioSound("rain", "rain", 100, -1);  // the same name replaces the live sound
  EXPECT_EQ(KeptSoundCount(), 1);
  EXPECT_EQ(g_directSound->sounds.size(), 1u);
  EXPECT_EQ(g_directSound->FindSound("rain")->volume, 0);

  PlayScenarioSound("bell", "", 100, -1);  // unnamed, loop -1: plays once
  PlayScenarioSound("bell", "", 100, 2);   // loop 2: once as well
  EXPECT_EQ(KeptSoundCount(), 1);
  EXPECT_EQ(g_directSound->sounds.size(), 3u);

  FadeScenarioSound("rain", 20, 1.0);
  EXPECT_EQ(g_directSound->FindSound("rain")->fade_target, -8000);
  FadeScenarioSound("none", 20, 1.0);  // no such sound: nothing

  StopScenarioSound("rain");
  EXPECT_EQ(KeptSoundCount(), 0);
  EXPECT_EQ(g_directSound->FindSound("rain"), nullptr);
  PlayScenarioSound("missing", "x", 100, 1);  // no file: nothing kept
  EXPECT_EQ(KeptSoundCount(), 0);
}

TEST_F(ScenarioSoundsTest, SoundLevelZeroDoesNothingAndAnEmptyNameStopsAllKept) {
  PlayScenarioSound("rain", "rain", 100, 1);
  PlayScenarioSound("bell", "bell", 100, 1);
  ASSERT_EQ(KeptSoundCount(), 2);
  g_SoundEffectLevel = 0;
  PlayScenarioSound("rain", "rain", 100, 1);  // not even the live one of that name stops
  EXPECT_NE(g_directSound->FindSound("rain"), nullptr);
  EXPECT_EQ(KeptSoundCount(), 2);
  StopScenarioSound("");
  EXPECT_EQ(KeptSoundCount(), 0);
  EXPECT_EQ(g_directSound->sounds.size(), 0u);
}

}  // namespace
