/*
 * Drives the sound cache and the playing of cues against the test's sound device. The cache tests
 * write small WAV files into the sound and voice folders and ask for them by name, either through
 * get_buffer, which yields the shared decoded data, or through play and play_voice, which also put
 * a sound on the device. The cache outlives a single test, so the fixture empties it before and
 * after. The last test checks the volume arithmetic alone, without files or a device.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>

#include "core/audio/sound_cache.h"
#include "core/audio/volume_scale.h"
#include "core/audio/audio_test_support.h"

namespace {

namespace sound = velmora::sound;

class SoundCacheTest : public audio_test::SoundDeviceTest {
 protected:
  // Buffers left by an earlier test would upset the size checks, so the cache is emptied here with
  // its lock held.
  void SetUp() override {
    SoundDeviceTest::SetUp();
    std::lock_guard lock(sound::cache_lock());
    sound::clear_cache();
  }
  // Reverses SetUp: the inner block releases the cache lock before the base class tears down.
  void TearDown() override {
    {
      std::lock_guard lock(sound::cache_lock());
      sound::clear_cache();
    }
    SoundDeviceTest::TearDown();
  }
  // A four-sample 16-bit mono WAV file of the given value.
  void Sound(const std::string& folder, const std::string& name, std::int16_t sample = 1000) {
    std::vector<std::uint8_t> pcm(8);
    for (int i = 0; i < 4; ++i) std::memcpy(pcm.data() + 2 * i, &sample, 2);
    PutBytes(folder + "/" + name + ".wav", audio_test::MakeWav(1, 44100, 16, pcm));
  }
  // The buffer must be non-null and hold at least two bytes; callers assert the pointer first
  // where the load itself is under test.
  static std::int16_t FirstSample(const std::shared_ptr<sound::buffer_t>& b) {
    std::int16_t s;
    std::memcpy(&s, b->data, 2);
    return s;
  }
};

// Comparing the two pointers compares addresses, so equality means one decoded buffer and not two
// with the same content. The size of 8 is four samples of two bytes.
TEST_F(SoundCacheTest, NamesShareOneEntryWhateverTheirCase) {
  Sound("sound", "se001");
  auto a = sound::get_buffer("SE001", 14);
  auto b = sound::get_buffer("se001", 14);
  ASSERT_TRUE(a);
  EXPECT_EQ(a, b);
  EXPECT_STREQ(a->name.c_str(), "se001");
  EXPECT_EQ(a->size, 8);
  EXPECT_EQ(sound::cache().size(), 1u);
}

TEST_F(SoundCacheTest, TheSixtyFifthNameEvictsTheLeastRecentlyUsed) {
  for (int i = 0; i < 65; ++i) Sound("sound", "se" + std::to_string(i));
  // Holding the buffers keeps their addresses in use, so a freshly decoded se1 cannot land on the
  // old address and pass for the evicted one.
  std::vector<std::shared_ptr<sound::buffer_t>> first;
  for (int i = 0; i < 64; ++i) first.push_back(sound::get_buffer(("se" + std::to_string(i)).c_str(), 14));
  EXPECT_EQ(sound::cache().size(), 64u);
  EXPECT_EQ(sound::get_buffer("se0", 14), first[0]);  // played again: now the newest
  // After se0 is played again the oldest entry is se1, so the 65th name pushes out se1 and the
  // count stays at 64.
  ASSERT_TRUE(sound::get_buffer("se64", 14));
  EXPECT_EQ(sound::cache().size(), 64u);
  EXPECT_EQ(sound::get_buffer("se0", 14), first[0]);
  auto again = sound::get_buffer("se1", 14);  // evicted: decoded anew
  ASSERT_TRUE(again);
  EXPECT_NE(again, first[1]);
  EXPECT_EQ(FirstSample(first[1]), 1000);  // a holder keeps its evicted data
}

TEST_F(SoundCacheTest, MissingFilesStayAsEmptyEntriesAndAreTriedAgain) {
  EXPECT_FALSE(sound::get_buffer("late", 14));
  EXPECT_EQ(sound::cache().size(), 1u);
  // The missing cue is said once in the log, with the file looked for, however often it is
  // asked for; a cue that plays says nothing.
  EXPECT_FALSE(sound::play("Late", 1.0f, 0.0f));
  // The log is searched with case: the first request spelled the name "late", so a line with
  // "Late" would mean that the second request was logged too.
  const std::string line = "sound: the cue \"Late\" does not play: ";
  const std::string log = LogText();
  const std::size_t at = log.find("sound: the cue \"late\" does not play: ");
  ASSERT_NE(at, std::string::npos) << log;
  EXPECT_NE(log.find("sound\\late.", at), std::string::npos) << log;
  EXPECT_NE(log.find(" is missing or cannot be decoded", at), std::string::npos) << log;
  // Searching from one past the first match finds a second cue line if there is one.
  EXPECT_EQ(log.find("sound: the cue", at + 1), std::string::npos) << log;
  EXPECT_EQ(log.find(line), std::string::npos) << log;
  // The empty entry must not block a later load: once the file exists, the same name decodes.
  Sound("sound", "late");
  EXPECT_TRUE(sound::get_buffer("late", 14));
  Sound("sound", "ready");
  EXPECT_TRUE(sound::get_buffer("ready", 14));
  EXPECT_EQ(LogText().find("\"ready\""), std::string::npos);
  EXPECT_FALSE(sound::get_buffer("", 14));
  EXPECT_FALSE(sound::get_buffer(nullptr, 14));
}

TEST_F(SoundCacheTest, PlayMakesASelfReleasingSoundAtTheSoundEffectLevel) {
  Sound("sound", "se001");
  auto played = sound::play("se001", 1.0f, 0.0f);
  ASSERT_TRUE(played);
  ASSERT_EQ(g_directSound->sounds.size(), 1u);
  DSSound* s = g_directSound->sounds.back();
  EXPECT_EQ(s->creation_flags, DSBCAPS_CTRLVOLUME);  // no pan control for a centred sound
  // Volumes count down from 0 in hundredths of a decibel, so a level of 9927 becomes -73.
  EXPECT_EQ(s->volume, 9927 - 10000);
  Render(10);
  Advance(1000);
  EXPECT_TRUE(g_directSound->sounds.empty());

  ASSERT_TRUE(sound::play("se001", 0.5f, 0.5f));
  s = g_directSound->sounds.back();
  EXPECT_EQ(s->creation_flags, DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPAN);
  LONG pan = 0;
  s->buffer->GetPan(&pan);
  EXPECT_EQ(pan, 999);
  EXPECT_EQ(s->volume, sound::scale_volume(9927 - 10000, 0.5));
}

// The file exists, so a refusal cannot come from a missing cue. The empty cache at the end shows
// that the silent and nameless cases return before any entry is made.
TEST_F(SoundCacheTest, NothingIsPlayedOrDecodedWhenSilentOrNameless) {
  Sound("sound", "se001");
  EXPECT_FALSE(sound::play("se001", 0.0f, 0.0f));
  EXPECT_FALSE(sound::play("se001", -1.0f, 0.0f));
  EXPECT_FALSE(sound::play("", 1.0f, 0.0f));
  g_SoundEffectLevel = 0;
  EXPECT_FALSE(sound::play("se001", 1.0f, 0.0f));
  EXPECT_TRUE(sound::cache().empty());
  EXPECT_TRUE(g_directSound->sounds.empty());
}

TEST_F(SoundCacheTest, VoicesPlayAtTheVoiceLevelAndVoicePowerDecodesThemLouder) {
  Sound("voice", "v_alice", 1000);
  Sound("sound", "s_alice", 1000);
  // The file is there, so play_voice refuses this cue for its volume and not for want of data.
  Sound("voice", "*muted", 1000);
  g_Settings.VoicePower = 1;
  g_VoiceLevel = 9000;
  auto v = sound::play_voice("v_alice", 1.0f, 0.0f);
  ASSERT_TRUE(v);
  // The file holds 1000; voice power 1 doubles it while decoding.
  EXPECT_EQ(FirstSample(v), 2000);
  EXPECT_EQ(g_directSound->sounds.back()->volume, 9000 - 10000);
  EXPECT_EQ(FirstSample(sound::get_buffer("s_alice", 14)), 1000);  // sound effects keep their level
  EXPECT_FALSE(sound::play_voice("*muted", 1.0f, 0.0f));  // the speaker's voice volume is 0
  g_VoiceLevel = 0;
  EXPECT_FALSE(sound::play_voice("v_alice", 1.0f, 0.0f));
}

// The rows fit 3320 * log10(x) cut towards zero: 0.5 gives -999.4, so -999, and 0.1 gives -3320.
// Pan applies the same curve to what is left of the far side: 0.9 leaves 0.1, so 3320.
TEST(SoundVolumeScale, AttenuationsPansAndScaledVolumes) {
  struct {
    double x;
    LONG a;
  } linear[] = {{0, -10000}, {-1, -10000}, {1, 0}, {2, 0}, {0.5, -999}, {0.1, -3320}, {0.00001, -10000}};
  for (auto c : linear) EXPECT_EQ(LinearToAttenuation(c.x), c.a) << c.x;
  // Not-a-number counts as silence here, but as the centre for a pan.
  EXPECT_EQ(LinearToAttenuation(std::nan("")), -10000);
  struct {
    double p;
    LONG pan;
  } pans[] = {{0, 0}, {-1, -10000}, {-2, -10000}, {1, 10000}, {0.5, 999}, {-0.5, -999}, {0.9, 3320}};
  for (auto c : pans) EXPECT_EQ(PanToDirectSoundPan(c.p), c.pan) << c.p;
  EXPECT_EQ(PanToDirectSoundPan(std::nan("")), 0);
  struct {
    LONG a;
    double f;
    LONG out;
  } scaled[] = {{0, 1, 0}, {0, 0.5, -999}, {-10000, 2, -10000}, {-999, 2, 0}, {-3320, 0.1, -6640}, {0, 0, -10000}};
  for (auto c : scaled) EXPECT_EQ(sound::scale_volume(c.a, c.f), c.out) << c.a << " x " << c.f;
}

}  // namespace
