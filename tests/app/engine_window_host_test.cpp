// The engine's window host plays the menu commands' sounds (PrintScreen, the system menu)
// as one-shot sounds at the sound-effect level; a missing one is named in the log.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/engine_window_host.h"
#include "core/audio/audio_test_support.h"

namespace {

class EngineWindowHostSound : public audio_test::SoundDeviceTest {};

TEST_F(EngineWindowHostSound, SoundEffectsPlayOnceAndMissingOnesAreLogged) {
  std::vector<std::uint8_t> pcm(8, 0x10);
  PutBytes("sound/se005.wav", audio_test::MakeWav(1, 44100, 16, pcm));
  GetEngineWindowHost().PlaySoundEffect("se005");
  ASSERT_EQ(g_directSound->sounds.size(), 1u);
  DSSound* s = g_directSound->sounds.back();
  EXPECT_EQ(s->creation_flags, DSBCAPS_CTRLVOLUME);
  EXPECT_EQ(s->volume, 9927 - 10000);
  Render(10);
  Advance(1000);
  EXPECT_TRUE(g_directSound->sounds.empty());  // deleted when it ended

  GetEngineWindowHost().PlaySoundEffect("se404");
  EXPECT_TRUE(g_directSound->sounds.empty());
  const std::string log = LogText();
  EXPECT_NE(log.find("DirectSound::CreateWaveBuffer: E_FAIL \""), std::string::npos) << log;
  EXPECT_NE(log.find("se404"), std::string::npos) << log;
}

}  // namespace
