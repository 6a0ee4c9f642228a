// The voice popup on a real sound device: dragging its slider loops the character's sample
// quieter as the slider goes down; releasing the thumb stops it.
#include <gtest/gtest.h>

#include <memory>

#include "../../core/audio/audio_test_support.h"
#include "core/audio/direct_sound.h"
#include "core/audio/ds_sound.h"
#include "core/settings.h"
#include "frontend/dialogs/voice_page.h"
#include "platform/settings_store.h"
#include "scenario/voice_settings.h"

namespace {

class VoicePopupSoundTest : public audio_test::SoundDeviceTest {
 protected:
  void SetUp() override {
    SoundDeviceTest::SetUp();
    settings_ = g_Settings;
    level_ = g_VoiceLevel;
    platform::SettingsStore::Instance().SetFolder(folder_.File("config"));
    ResetVoiceSettings();
    PutBytes("voice/Kr010000.wav", audio_test::MakeWav(2, 44100, 16, audio_test::StereoFrames(4410, [](int i) {
                                                         return static_cast<std::int16_t>(i % 100 * 100);
                                                       })));
  }
  void TearDown() override {
    ResetVoiceSettings();
    platform::SettingsStore::Instance().SetFolder("");
    g_Settings = settings_;
    g_VoiceLevel = level_;
    SoundDeviceTest::TearDown();
  }
  static DSSound* OnlySound() {
    return g_directSound->sounds.size() == 1 ? *g_directSound->sounds.begin() : nullptr;
  }
  Settings settings_;
  int level_ = 0;
};

TEST_F(VoicePopupSoundTest, DraggingLoopsTheSampleQuieterAsTheSliderGoesDown) {
  g_VoiceLevel = 10000;
  VoicePopupState state;
  state.row = 14;  // no sample of its own and none heard yet: the default sample
  EXPECT_EQ(VoicePopupProc::SampleVoice(state.row), "Kr010000");
  EXPECT_EQ(VoicePopupProc::SampleVoice(kVoiceCharacterRows - 1), VoiceCharacterTable[kVoiceCharacterRows - 1].sampleVoice);
  auto proc = std::make_unique<VoicePopupProc>(&state);
  VoicePopupProc* popup = proc.get();
  platform::OpenPage page(std::move(proc));
  page.Controls().SetPosition(1045, 100);
  page.Scrolled(1045, platform::TB_THUMBTRACK);
  ASSERT_TRUE(popup->TestVoicePlaying());
  DSSound* voice = OnlySound();
  ASSERT_TRUE(voice && voice->buffer);
  DWORD status = 0;
  voice->buffer->GetStatus(&status);
  EXPECT_TRUE(status & DSBSTATUS_LOOPING);
  EXPECT_EQ(voice->volume, 0);  // full level
  page.Controls().SetPosition(1045, 50);
  page.Scrolled(1045, platform::TB_THUMBTRACK);
  const LONG half = voice->volume;
  EXPECT_LT(half, 0);
  page.Controls().SetPosition(1045, 10);
  page.Scrolled(1045, platform::TB_THUMBTRACK);
  EXPECT_LT(voice->volume, half);
  EXPECT_EQ(g_directSound->sounds.size(), 1u);  // the same sound throughout
  EXPECT_EQ(state.volume, 10);
  page.Scrolled(1045, platform::TB_THUMBPOSITION);
  EXPECT_FALSE(popup->TestVoicePlaying());
  EXPECT_TRUE(g_directSound->sounds.empty());
  // The keyboard changes the volume without a test voice.
  page.Step(1045, 30);
  EXPECT_FALSE(popup->TestVoicePlaying());
  EXPECT_EQ(state.volume, 30);
}

}  // namespace
