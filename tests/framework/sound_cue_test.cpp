// Sound cues: the 0.05 s hold, delayed cues in the effect table, levels through the
// engine's volume conversion, with the sound device's mixer in memory.
#include <cstring>

#include "core/audio/audio_test_support.h"
#include "core/audio/volume_scale.h"
#include "framework/effect/sound_cue.h"

namespace {

class SoundCues : public audio_test::SoundDeviceTest {
 protected:
  void SetUp() override {
    SoundDeviceTest::SetUp();
    ResetEffects();
    g_SoundEffectLevel = 10000;
    std::vector<std::uint8_t> pcm(800, 0);
    for (const char* name : {"ef073", "ef077"})
      PutBytes(std::string("sound/") + name + ".wav", audio_test::MakeWav(1, 44100, 16, pcm));
  }
  void TearDown() override {
    ResetEffects();
    SoundDeviceTest::TearDown();
  }
  std::size_t Sounds() const { return g_directSound->sounds.size(); }
  LONG LastVolume() const { return g_directSound->sounds.back()->volume; }
};

TEST_F(SoundCues, ACueStartedInAFrameIsHeldForFiftyMilliseconds) {
  EXPECT_EQ(PlaySoundCue("ef073", 100, 0), S_OK);
  EXPECT_EQ(PlaySoundCue("ef073", 100, 0), 1);  // held
  EXPECT_EQ(Sounds(), 1u);
  UpdateEffects(0.0);  // a frame without a step does not count down
  EXPECT_TRUE(IsSoundCueHeld("ef073"));
  UpdateEffects(0.03);
  EXPECT_EQ(PlaySoundCue("ef073", 100, 0), 1);
  EXPECT_EQ(PlaySoundCue("ef077", 100, 0), S_OK);  // another name is not held
  UpdateEffects(0.03);
  EXPECT_FALSE(IsSoundCueHeld("ef073"));
  EXPECT_EQ(PlaySoundCue("ef073", 100, 0), S_OK);
  EXPECT_EQ(Sounds(), 3u);
}

TEST_F(SoundCues, ADelayedCuePlaysOnTheUpdateThatReachesItsDelay) {
  EXPECT_EQ(PlaySoundCue("ef073", 100, 0.3), 1);
  EXPECT_EQ(g_effectList.LayerCount(16), 1);
  for (int i = 0; i < 2; ++i) UpdateEffects(0.1);
  EXPECT_EQ(Sounds(), 0u);
  UpdateEffects(0.1);  // 0.3 s reached
  EXPECT_EQ(Sounds(), 1u);
  EXPECT_EQ(g_effectList.LayerCount(16), 0);  // played once, then removed
  // Due while its name is held: it ends without playing.
  UpdateEffects(0.1);
  PlaySoundCue("ef077", 100, 0.05);
  PlaySoundCue("ef077", 100, 0);
  UpdateEffects(0.05);
  UpdateEffects(0.01);
  EXPECT_EQ(Sounds(), 2u);
  EXPECT_EQ(g_effectList.LayerCount(16), 0);
}

TEST_F(SoundCues, LevelsFollowTheEnginesVolumeConversion) {
  struct Case {
    int volume, cue, level;
    LONG attenuation;
  };
  const Case cases[] = {
      {100, 100, 10000, 0},
      {50, 100, 10000, LinearToAttenuation(0.5)},
      {100, 50, 10000, LinearToAttenuation(0.5)},
      {400, 100, 10000, 0},  // louder than full is full
      {-20, 100, 10000, -10000},
      {100, 100, 5000, -5000},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SoundCueAttenuation(c.volume, c.cue, c.level), c.attenuation) << c.volume << " " << c.level;
  PlaySoundCue("ef073", 50, 0);
  ASSERT_EQ(Sounds(), 1u);
  EXPECT_EQ(LastVolume(), LinearToAttenuation(0.5));
}

TEST_F(SoundCues, NothingPlaysWhenTheSoundEffectLevelOrTheCueVolumeIsZero) {
  g_SoundEffectLevel = 0;
  EXPECT_EQ(PlaySoundCue("ef073", 100, 0), 1);
  g_SoundEffectLevel = 10000;
  g_effectCueVolume = 0;
  EXPECT_EQ(PlaySoundCue("ef077", 100, 0), 1);
  g_effectCueVolume = 100;
  EXPECT_EQ(Sounds(), 0u);
  EXPECT_LT(PlaySoundCue("missing", 100, 0), 0);  // the sound layer logs the file
}

TEST_F(SoundCues, FadesMoveTheVolumeAndEndWithTheirTime) {
  SoundFade fade;
  fade.endTime = 1.0;
  fade.fullVolume = 0;
  fade.startVolume = -3000;
  fade.currentVolume = -3000;
  fade.fadeInTime = 0.5;
  AddSoundFade(fade);
  UpdateEffects(0.25);
  UpdateEffects(0.5);
  EXPECT_EQ(SoundFadeCount(), 1u);
  UpdateEffects(0.5);
  EXPECT_EQ(SoundFadeCount(), 0u);
  AddSoundFade(fade);
  ResetEffects();
  EXPECT_EQ(SoundFadeCount(), 0u);
}

}  // namespace
