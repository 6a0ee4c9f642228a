// The sound page on a real sound device: the test sound loops while a thumb is dragged and
// sounds already playing take the new level at once.
#include <gtest/gtest.h>

#include "../../core/audio/audio_test_support.h"
#include "core/audio/direct_sound.h"
#include "core/settings.h"
#include "frontend/dialogs/config_dialog.h"
#include "frontend/dialogs/volume_page.h"
#include "platform/dialogs/tabbed_dialog.h"
#include "platform/settings_store.h"

namespace {

// Runs the sound page against a real device, with the settings store moved to a test folder and
// the test sound's wave file in place. Dragging changes g_Settings and the music level is global
// too, so both are saved in SetUp and put back in TearDown.
class VolumeTestSoundTest : public audio_test::SoundDeviceTest {
 protected:
  void SetUp() override {
    SoundDeviceTest::SetUp();
    settings_ = g_Settings;
    music_ = g_MusicLevel;
    platform::SettingsStore::Instance().SetFolder(folder_.File("config"));
    // 4410 frames at 44100 a second last a tenth of a second, so the sound keeps going through a
    // drag only if it loops.
    PutBytes("sound/se_win.wav", audio_test::MakeWav(2, 44100, 16, audio_test::StereoFrames(4410, [](int i) {
                                                       return static_cast<std::int16_t>(i % 100 * 100);
                                                     })));
  }
  void TearDown() override {
    // The driver captured the test's locals by reference, and these are gone once the test body
    // has ended.
    platform::SetTabbedDialogDriver(nullptr);
    platform::SettingsStore::Instance().SetFolder("");
    g_Settings = settings_;
    g_MusicLevel = music_;
    SoundDeviceTest::TearDown();
  }
  // Counts the device's sounds of one kind. The volume comes from the last match, so it is only
  // telling when the count is 1, and it stays unchanged when there is no match.
  static int SoundsOfKind(LONG kind, LONG* volume = nullptr) {
    int n = 0;
    for (DSSound* sound : g_directSound->sounds)
      if (sound->sound_kind == kind) {
        ++n;
        if (volume) *volume = sound->volume;
      }
    return n;
  }
  Settings settings_;
  int music_ = 0;
};

TEST_F(VolumeTestSoundTest, DraggingTheEffectsThumbLoopsTheTestSoundUntilReleased) {
  platform::SetTabbedDialogDriver([&](platform::TabbedDialogSession& s) {
    platform::OpenPage& page = *s.Page();
    page.Controls().SetPosition(1041, 50);
    // The position is set before the notice is sent, so that the page finds the new value in the
    // control when it handles the drag.
    page.Scrolled(1041, platform::TB_THUMBTRACK);
    ASSERT_TRUE(GetVolumeRows().effects->TestSoundPlaying());
    LONG volume = 0;
    ASSERT_EQ(SoundsOfKind(kSoundKindEffect, &volume), 1);
    EXPECT_EQ(g_SoundEffectLevel, 9001);  // LinearVolumeToLevel(0.5)
    // Levels run up to 10000, while DirectSound counts down from 0 in hundredths of a decibel.
    // Level 9001 therefore becomes -999, about 10 dB below full volume.
    EXPECT_EQ(volume, 9001 - 10000);
    DWORD status = 0;
    DSSound* test = nullptr;
    for (DSSound* sound : g_directSound->sounds)
      if (sound->sound_kind == kSoundKindEffect) test = sound;
    ASSERT_TRUE(test && test->buffer);
    test->buffer->GetStatus(&status);
    EXPECT_TRUE(status & DSBSTATUS_LOOPING);
    page.Controls().SetPosition(1041, 10);
    page.Scrolled(1041, platform::TB_THUMBTRACK);
    SoundsOfKind(kSoundKindEffect, &volume);
    EXPECT_EQ(volume, g_SoundEffectLevel - 10000);  // one sound, at the changing level
    // Still one sound after the second drag notice: the running one was adjusted and no other was
    // started on top of it.
    EXPECT_EQ(SoundsOfKind(kSoundKindEffect), 1);
    // Releasing the thumb sends two notices, the final position and then the end of tracking;
    // after both, the sound has left the device's list and is not merely silent.
    page.Scrolled(1041, platform::TB_THUMBPOSITION);
    page.Scrolled(1041, platform::TB_ENDTRACK);
    EXPECT_FALSE(GetVolumeRows().effects->TestSoundPlaying());
    EXPECT_EQ(SoundsOfKind(kSoundKindEffect), 0);
    // The keyboard moves the level without a test sound.
    page.Step(1041, 60);
    EXPECT_FALSE(GetVolumeRows().effects->TestSoundPlaying());
    EXPECT_EQ(g_Settings.SoundVolume, 60);
  });
  ShowConfigDialog(kConfigSound);
}

TEST_F(VolumeTestSoundTest, SoundsAlreadyPlayingTakeTheNewLevel) {
  const std::vector<std::uint8_t> wav = audio_test::MakeWav(2, 44100, 16, audio_test::StereoFrames(44100, [](int) {
                                                              return std::int16_t{1000};
                                                            }));
  DSSound* effect = nullptr;
  const std::string path = PutBytes("sound/loop.wav", wav);
  ASSERT_TRUE(SUCCEEDED(g_directSound->CreateWaveBuffer(path.c_str(), &effect, DSBCAPS_CTRLVOLUME, 0, 1.0f)));
  // The kind is what puts this sound under the effects level, so it is set before the page changes
  // that level.
  effect->sound_kind = kSoundKindEffect;
  // The sound's own volume scales the level: with the slider at 100 the level is 10000, half of it
  // is 5000, and less 10000 that gives -5000.
  effect->owner_volume = 50;
  effect->buffer->Play(0, 0, DSBPLAY_LOOPING);
  platform::SetTabbedDialogDriver([&](platform::TabbedDialogSession& s) {
    s.Page()->Type(1042, "100");
    EXPECT_EQ(g_SoundEffectLevel, 10000);
    EXPECT_EQ(effect->volume, 10000 * 50 / 100 - 10000);
    s.Page()->Click(1040);  // muted
    // -10000 is DirectSound's silence, whatever the sound's own volume is.
    EXPECT_EQ(effect->volume, -10000);
  });
  ShowConfigDialog(kConfigSound);
  // The test holds this sound itself and lets go of it only after the dialog has closed, since the
  // driver still reads it, and before TearDown shuts the device fixture down.
  effect->Release();
}

}  // namespace
