// Scenario voices: the progress curve of timed changes, each speaker's volume from the
// stored settings, and voices played through the sound device's mixer in memory.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "core/audio/audio_test_support.h"
#include "core/audio/sound_cache.h"
#include "core/audio/sound_prefetch.h"
#include "core/registry.h"
#include "core/settings.h"
#include "platform/settings_store.h"
#include "scenario/interpolated_value.h"
#include "scenario/scenario_sounds.h"
#include "scenario/scenario_state.h"
#include "scenario/voice_player.h"
#include "scenario/voice_settings.h"
#include "scenario/voice_volume.h"

namespace {

TEST(InterpolatedValueTest, CurvesRunFromZeroToOneSlowAtTheStartOrTheEnd) {
  struct Case {
    int curve;
    float t, expected;
  };
  const Case cases[] = {
      {0, 0.25f, 0.25f}, {1, 0.5f, 1.0f / 3}, {-1, 0.5f, 2.0f / 3}, {3, 0.0f, 0.0f}, {3, 1.0f, 1.0f},
      {-4, 0.0f, 0.0f},  {-4, 1.0f, 1.0f},    {2, 0.5f, 0.25f},     {-2, 0.5f, 0.75f},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(InterpolationCurve(c.curve, c.t), c.expected, 1e-5) << c.curve << " at " << c.t;
}

TEST(InterpolatedValueTest, TheClockStartsOnTheFirstStepAndStaysAtOne) {
  Scenario().skipNow = 0;
  InterpolatedValue zero;
  EXPECT_EQ(Interpolate(zero, 0.0), 1.0f);  // no duration: done at once

  InterpolatedValue v;
  v.Set(7, 1, 2.0, 10, 20);
  EXPECT_EQ(v.flags, 3);
  EXPECT_EQ(Interpolate(v, 0.5), 0.0f);  // the first step only starts the clock
  EXPECT_NEAR(Interpolate(v, 1.0), InterpolationCurve(1, 0.5f), 1e-6);
  EXPECT_EQ(Interpolate(v, 5.0), 1.0f);
  EXPECT_EQ(Interpolate(v, 0.1), 1.0f);
  EXPECT_EQ(Interpolate(v, -1.0), 0.0f);  // a negative step restarts it
  EXPECT_EQ(Interpolate(v, 0.3), 0.0f);

  const double before = ReplayTime();
  InterpolatedValue negative;
  negative.Set(1, 0, -2.0);
  EXPECT_EQ(negative.flags, 1);
  EXPECT_EQ(negative.duration, 2.0);
  EXPECT_DOUBLE_EQ(ReplayTime() - before, 2.0);

  Scenario().skipNow = 1;  // skipping finishes every change at once
  InterpolatedValue skipped;
  skipped.Set(1, 0, 3.0);
  EXPECT_EQ(Interpolate(skipped, 0.0), 1.0f);
  Scenario().skipNow = 0;
}

class VoiceTest : public audio_test::SoundDeviceTest {
 protected:
  void SetUp() override {
    SoundDeviceTest::SetUp();
    platform::SettingsStore::Instance().SetFolder(configFolder_.File("config"));
    ResetVoiceSettings();
    savedLevel_ = g_VoiceLevel;
    g_VoiceLevel = 10000;
    Scenario().skipNow = 0;
    std::vector<std::uint8_t> pcm(44100 * 2, 0);  // one second of a square wave
    for (std::size_t i = 0; i < pcm.size(); i += 2) pcm[i + 1] = (i / 2 / 50) % 2 ? 0x40 : 0xC0;
    for (const char* name : {"mi_0001", "ar_0001", "zm_0001"})
      PutBytes(std::string("voice/") + name + ".wav", audio_test::MakeWav(1, 44100, 16, pcm));
  }
  void TearDown() override {
    StopAllVoices();
    ResetVoiceSettings();
    g_VoiceLevel = savedLevel_;
    platform::SettingsStore::Instance().SetFolder("");
    SoundDeviceTest::TearDown();
  }
  static void SetGroup(const char* group, DWORD on) { WriteRegistryValue("voice", group, REG_DWORD, &on, 4); }
  int savedLevel_ = 10000;
  ScratchFolder configFolder_;
};

TEST_F(VoiceTest, VolumesFollowTheNameMarksTheSpeakerAndTheGroupSwitches) {
  SetGroup("female", 0);
  LoadVoiceSettings();
  SetVoiceSetting(1213, 40, true);   // "bo": 40 %
  SetVoiceSetting(1217, 80, false);  // "ce": switched off
  struct Case {
    const char* name;
    int level, volume;
  };
  const Case cases[] = {
      {"", 10000, 0},          {"_system", 10000, 100}, {"_system", 0, 100},  // system voices ignore settings
      {"*ar_0001", 10000, 0},  {"ar_0001", 10000, 100}, {"AR_0002", 0, 0},     // muted
      {"bo_0001", 10000, 40},  {"ce_0001", 10000, 0},   {"mi_0001", 10000, 0},  // female group off
      {"xx_0001", 10000, 100},  // unknown speaker: kept in memory at full volume
  };
  for (const Case& c : cases) {
    g_VoiceLevel = c.level;
    EXPECT_EQ(GetVoiceVolume(c.name, 0), c.volume) << c.name << " at level " << c.level;
  }
  // The first use of a speaker stored its setting, with the group bit of the female switch.
  std::uint32_t stored = 0;
  ASSERT_TRUE(ReadRegistryValue("voice", "VoiceMira", &stored, 4));
  EXPECT_EQ(stored, 100u | kVoiceGroupOff);
  ASSERT_TRUE(ReadRegistryValue("voice", "VoiceCedric", &stored, 4));  // the page's setting is kept
  EXPECT_EQ(stored, 80u | kVoiceSpeakerOff);
}

TEST_F(VoiceTest, SettingsAreKnownWhenStoredOrForTheAlwaysKnownRows) {
  EXPECT_TRUE(IsVoiceSettingKnown("ar_0001"));   // always known
  EXPECT_TRUE(IsVoiceSettingKnown("zf_0001"));
  EXPECT_FALSE(IsVoiceSettingKnown("mi_0001"));
  EXPECT_FALSE(IsVoiceSettingKnown("xx_0001"));  // no speaker
  GetVoiceVolume("mi_0001", 1);
  EXPECT_TRUE(IsVoiceSettingKnown("mi_0001"));
  char last[16] = {};
  ASSERT_TRUE(GetLastVoice(FindVoiceCharacter("mi_0001"), last, sizeof last));
  EXPECT_STREQ(last, "mi_0001");
  SaveLastVoices();
  char stored[64] = {};
  ASSERT_TRUE(ReadRegistryValue("voice", "S_VoiceMira", stored, sizeof stored - 1));
  EXPECT_STREQ(stored, "mi_0001");
  // A name that leaves the voice folder is never remembered nor played.
  GetVoiceVolume("mi_../../x", 1);
  ASSERT_TRUE(GetLastVoice(FindVoiceCharacter("mi_0001"), last, sizeof last));
  EXPECT_STREQ(last, "mi_0001");
}

TEST_F(VoiceTest, AVoicePlaysThroughTheMixerAtItsSpeakersVolume) {
  ASSERT_TRUE(PlayVoice("mi_0001"));
  ASSERT_EQ(VoiceCount(), 1);
  EXPECT_TRUE(IsVoicePlaying());
  EXPECT_TRUE(VoiceRequested());
  const std::vector<std::int16_t> mix = Render(2048);
  int loud = 0;
  for (std::int16_t s : mix) loud += std::abs(s) > 1000;
  EXPECT_GT(loud, 1000);
  EXPECT_EQ(CurrentVoiceLevel(), 10000);
  EXPECT_NEAR(GetVoiceTime("mi_0001"), 1.0, 1e-3);
  EXPECT_GT(GetVoiceTime("*"), 0.5);

  // A speaker at half volume plays at the attenuation of half the gain.
  SetVoiceSetting(1201, 50, true);
  MarkVoicePageShown();  // a new page: the next voice stops the first
  ASSERT_TRUE(PlayVoice("ar_0001"));
  ASSERT_EQ(VoiceCount(), 1);
  EXPECT_EQ(g_directSound->sounds.back()->volume, velmora::sound::scale_volume(0, 0.5));
  EXPECT_EQ(CurrentVoiceLevel(), velmora::sound::scale_volume(0, 0.5) + 10000);
  ASSERT_TRUE(PlayVoice("zm_0001"));  // same page: both play
  EXPECT_EQ(VoiceCount(), 2);
  FadeVoices(50, 1.0);
  for (DSSound* s : g_directSound->sounds) EXPECT_EQ(s->fade_target, velmora::sound::scale_volume(CurrentVoiceLevel() - 10000, 0.5));
  // Voices replayed from the backlog give way to the next voice, which then plays alongside
  // the later ones of its page again.
  MarkVoiceHeld();
  ASSERT_TRUE(PlayVoice("mi_0001"));
  EXPECT_EQ(VoiceCount(), 1);
  ASSERT_TRUE(PlayVoice("ar_0001"));
  EXPECT_EQ(VoiceCount(), 2);
  EXPECT_EQ(StopAllVoices(), 2);
  EXPECT_FALSE(IsVoicePlaying());
  EXPECT_EQ(GetVoiceTime(nullptr), 0.0);
}

TEST_F(VoiceTest, SilentSpeakersMissingFilesAndUnsafeNames) {
  SetVoiceSetting(1201, 100, false);
  EXPECT_TRUE(PlayVoice("ar_0001"));  // switched off: nothing plays, still a success
  EXPECT_EQ(VoiceCount(), 0);
  EXPECT_EQ(GetVoiceTime("ar_0001"), 0.0);
  EXPECT_FALSE(PlayVoice("zm_9999"));  // no such file
  EXPECT_FALSE(PlayVoice("zm/../../secret"));
  EXPECT_FALSE(PlayVoice(std::string(200, 'z').c_str()));
  Scenario().skipNow = 1;
  EXPECT_TRUE(PlayVoice("mi_0001"));  // skipping plays nothing
  Scenario().skipNow = 0;
  EXPECT_EQ(VoiceCount(), 0);
  EXPECT_EQ(g_directSound->sounds.size(), 0u);
}

TEST_F(VoiceTest, TheVoicesAndSoundsAScriptNamesPlayFromTheirDecodesAhead) {
  RestartSoundPrefetch();
  g_Settings.VoicePower = 1;  // louder voices: decoded with the voice gain
  const std::vector<std::uint8_t> pcm(4410 * 2, 0x20);
  PutBytes("sound/chime.wav", audio_test::MakeWav(1, 44100, 16, pcm));
  const std::size_t logged = LogText().size();
  PrefetchScriptSounds(
      "_playsound(\"chime\", \"\", 100, 0)\n"
      "print(\"start: voice\", tostring(_playvoice(\"mi_0001\")))\n"
      "_playvoice(name)\n"                        // no literal: left to the play
      "_playvoice(\"zm/../../secret\")\n"          // no voice name: the play refuses it
      "_playsound(\"../../secret\", \"\", 100, 0)\n"  // leaves its folder: likewise
      "_playsound(\"none\", \"\", 100, 0)\n");       // missing: reported by the play
  WaitForSoundPrefetch();
  EXPECT_EQ(PrefetchedSoundCount(), 2u);  // the missing one is left to its play
  EXPECT_EQ(LogText().substr(logged), "");
  // The plays take the decodes.
  const std::size_t taken = PrefetchedSoundsTaken();
  ASSERT_TRUE(PlayVoice("mi_0001"));
  ASSERT_EQ(VoiceCount(), 1);
  std::int16_t peak = 0;
  for (std::int16_t s : Render(2048)) peak = std::max<std::int16_t>(peak, static_cast<std::int16_t>(std::abs(s)));
  EXPECT_GT(peak, 0x6000);  // twice the file's 0x4000
  PlayScenarioSound("chime", "chime", 100, 1);
  EXPECT_NE(g_directSound->FindSound("chime"), nullptr);
  EXPECT_EQ(PrefetchedSoundsTaken(), taken + 2);
  PlayScenarioSound("none", "", 100, 0);
  EXPECT_NE(LogText().find("none.wav is not found."), std::string::npos);
  EXPECT_EQ(PrefetchedSoundCount(), 0u);
  StopScenarioSound("");
  EndSoundPrefetch();
}

}  // namespace
