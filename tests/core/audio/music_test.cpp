#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <random>
#include <thread>

#include "core/audio/music.h"
#include "core/audio/music_state.h"
#include "core/audio/volume_scale.h"
#include "core/audio/audio_test_support.h"
#include "core/audio/music_fixture.h"
#include "core/timer.h"

namespace {

using audio_test::MakeWav;
using audio_test::StereoFrames;

constexpr int kRingFrames = 0x40000 / 4;

std::int16_t PatternA(int i) { return static_cast<std::int16_t>(1 + i % 20011); }
std::int16_t PatternB(int i) { return static_cast<std::int16_t>(-1 - i % 19997); }

class MusicTest : public audio_test::MusicFixture {
 protected:
  std::string Track(const char* name, int frames, std::int16_t (*pattern)(int)) {
    return PutBytes(std::string("music/") + name, MakeWav(2, 44100, 16, StereoFrames(frames, pattern)));
  }

  // Plays a track the way the script command does: queued paused, then resumed.
  void Start(const std::string& path, int mode) {
    PlayMusic(0, path.c_str(), mode);
    PauseMusic(0);
    WaitPasses(1);
  }
};

TEST_F(MusicTest, ALongTrackStreamsThroughTheRingAndLoops) {
  const int frames = 81920;  // 320 KiB: longer than the ring
  Start(Track("bgm01a.wav", frames, PatternA), kMusicLoop);
  EXPECT_TRUE(MusicPlaying());
  auto out = Listen(frames * 2 + 5000);
  EXPECT_EQ(FirstMismatch(out, 0, frames * 2 + 5000, [&](int k) { return PatternA(k % frames); }), -1);
  StopMusic();
  EXPECT_FALSE(MusicPlaying());
  EXPECT_FALSE(IsMusicSoundAlive());
  EXPECT_TRUE(g_directSound->sounds.empty());
}

TEST_F(MusicTest, ATrackWithChunksBeforeItsSamplesStreamsOnlyItsSamples) {
  const int frames = 81920;
  auto wav = MakeWav(2, 44100, 16, StereoFrames(frames, PatternA));
  const std::uint8_t list[] = {'L', 'I', 'S', 'T', 5, 0, 0, 0, 'I', 'N', 'F', 'O', '!', 0};  // odd: padded
  wav.insert(wav.begin() + 12, std::begin(list), std::end(list));
  Start(PutBytes("music/bgm02a.wav", wav), kMusicLoop);
  auto out = Listen(frames * 2 + 5000);
  EXPECT_EQ(FirstMismatch(out, 0, frames * 2 + 5000, [&](int k) { return PatternA(k % frames); }), -1);
  StopMusic();
}

TEST_F(MusicTest, AnIntroPlaysOnceThenItsLoopFileRepeats) {
  const int intro = 30000, loop = 20000;
  std::string a = Track("bgm05a.wav", intro, PatternA);
  Track("bgm05b.wav", loop, PatternB);
  Start(a, kMusicIntroThenLoop);
  auto out = Listen(intro + 3 * loop + 100);
  EXPECT_EQ(FirstMismatch(out, 0, intro, PatternA), -1);
  EXPECT_EQ(FirstMismatch(out, intro, 3 * loop + 100, [&](int k) { return PatternB(k % loop); }), -1);
}

TEST_F(MusicTest, AnIntroWithoutItsLoopFileLoopsItself) {
  const int intro = 30000;
  Start(Track("bgm06a.wav", intro, PatternA), kMusicIntroThenLoop);
  auto out = Listen(intro * 3);
  EXPECT_EQ(FirstMismatch(out, 0, intro * 3, [&](int k) { return PatternA(k % intro); }), -1);
}

TEST_F(MusicTest, PlayOnceEndsInSilenceShortOrStreamed) {
  for (int frames : {5000, kRingFrames + 20000}) {
    Start(Track("bgm07a.wav", frames, PatternA), kMusicPlayOnce);
    auto out = Listen(frames + 30000);
    EXPECT_EQ(FirstMismatch(out, 0, frames, PatternA), -1) << frames;
    EXPECT_EQ(FirstMismatch(out, frames, 30000, [](int) { return std::int16_t{0}; }), -1) << frames;
    StopMusic();
  }
}

TEST_F(MusicTest, TheSameTrackAgainKeepsPlayingButAnIntroRestarts) {
  const int frames = 81920;
  std::string path = Track("bgm02a.wav", frames, PatternA);
  Start(path, kMusicLoop);
  Listen(10000);
  Start(path, kMusicLoop);  // ignored: the same file is playing
  auto out = Listen(8192);
  EXPECT_EQ(FirstMismatch(out, 0, 8192, [](int k) { return PatternA(10000 + k); }), -1);

  std::string intro = Track("bgm03a.wav", 30000, PatternB);
  Start(intro, kMusicIntroThenLoop);
  Listen(10000);
  Start(intro, kMusicIntroThenLoop);  // what plays now is "bgm03b.wav", so this starts anew
  out = Listen(8192);
  EXPECT_EQ(FirstMismatch(out, 0, 8192, PatternB), -1);
}

TEST_F(MusicTest, MissingTrackPlaysNothing) {
  PlayMusic(0, "music\\absent.wav", kMusicLoop);
  PauseMusic(0);
  Music().thread.join();  // it ends on its own
  EXPECT_FALSE(MusicPlaying());
  EXPECT_TRUE(g_directSound->sounds.empty());
}

TEST_F(MusicTest, FadesMoveInFiftyMillisecondTicksAndStopLandsOnTheTarget) {
  Start(Track("bgm08a.wav", 10000, PatternA), kMusicLoop);
  auto sound_volume = [] {
    std::lock_guard lock(SoundLock());
    return LiveMusicSound()->volume;
  };
  FadeMusic(0, 5000);  // one tick jumps to the target
  Advance(50);
  EXPECT_EQ(MusicCurrentVolume(), 5000);
  EXPECT_EQ(sound_volume(), LinearToAttenuation(0.5));
  Advance(50);
  EXPECT_EQ(MusicCurrentVolume(), 5000);

  FadeMusic(1000, 0);  // 20 ticks of -250
  for (int i = 0; i < 4; ++i) Advance(50);
  EXPECT_EQ(MusicCurrentVolume(), 4000);
  StopMusic();
  EXPECT_EQ(MusicCurrentVolume(), 0);
  Advance(50);
  EXPECT_EQ(MusicCurrentVolume(), 0);
}

TEST_F(MusicTest, TheCapSilencesWithoutForgettingTheVolume) {
  Start(Track("bgm09a.wav", 10000, PatternA), kMusicLoop);
  auto sound_volume = [] {
    std::lock_guard lock(SoundLock());
    return LiveMusicSound()->volume;
  };
  MusicVolumeCap = 0;
  SendMessageA(MusicWindow(), WM_MUSIC_VOLUME, 10000, 0);
  EXPECT_EQ(sound_volume(), -10000);
  EXPECT_EQ(MusicCurrentVolume(), 10000);
  MusicVolumeCap = 10000;
  SendMessageA(MusicWindow(), WM_MUSIC_VOLUME, 10000, 0);
  EXPECT_EQ(sound_volume(), 0);
}

TEST_F(MusicTest, PauseHoldsTheBufferAndResumeGoesOnWhereItWas) {
  Start(Track("bgm10a.wav", 81920, PatternA), kMusicLoop);
  Listen(8192);
  PauseMusic(1);
  EXPECT_TRUE(MusicPaused());
  EXPECT_EQ(SendMessageA(MusicWindow(), WM_MUSIC_POSITION, 0, 0), 0);
  auto silent = Render(1000);
  EXPECT_EQ(FirstMismatch(silent, 0, 1000, [](int) { return std::int16_t{0}; }), -1);
  PauseMusic(0);
  auto out = Listen(8192);
  EXPECT_EQ(FirstMismatch(out, 0, 8192, [](int k) { return PatternA(8192 + k); }), -1);
}

// The position (the staff roll follows it) runs on the game's clock from the resume that lets
// a track play: with the frame clock of a run that ends by itself, so many frames read so many
// 60ths of a second whatever the wall clock did meanwhile and whether or not the streaming
// thread has started the sound yet. Paused it reads 0; a stop forgets the clock.
TEST_F(MusicTest, ThePositionRunsOnTheGameClockFromTheResume) {
  UseFrameClock(1.0 / 60.0);
  struct Restore {
    ~Restore() { ResetTimeSource(); }
  } restore;
  const std::string path = Track("bgm12a.wav", 81920, PatternA);
  auto position = [] { return SendMessageA(MusicWindow(), WM_MUSIC_POSITION, 0, 0); };
  auto frames = [](int n) {
    for (int i = 0; i < n; ++i) AdvanceFrameClock();
  };
  PlayMusic(0, path.c_str(), kMusicLoop);
  frames(10);
  EXPECT_EQ(position(), 0);  // queued paused
  PauseMusic(0);
  EXPECT_EQ(position(), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(120));  // wall time, no frame
  EXPECT_EQ(position(), 0);
  frames(30);
  EXPECT_EQ(position(), 500);
  WaitPasses(1);  // the thread plays the sound by now: the same clock
  frames(30);
  EXPECT_EQ(position(), 1000);
  PauseMusic(1);
  EXPECT_EQ(position(), 0);
  PauseMusic(0);
  frames(6);
  EXPECT_EQ(position(), 1100);  // the pause's frames count (none passed here)
  StopMusic();
  EXPECT_EQ(position(), 0);
  // A second track's clock starts at its own resume.
  PlayMusic(0, path.c_str(), kMusicLoop);
  frames(12);
  PauseMusic(0);
  frames(3);
  EXPECT_EQ(position(), 50);
  StopMusic();
  // Without a track the pause and the resume the main window's activation sends start no
  // clock: the position stays 0, and the next track's clock starts at its own resume.
  PauseMusic(1);
  PauseMusic(0);
  frames(120);
  EXPECT_EQ(position(), 0);
  PlayMusic(0, path.c_str(), kMusicLoop);
  PauseMusic(0);
  frames(6);
  EXPECT_EQ(position(), 100);
  StopMusic();
}

TEST_F(MusicTest, TheDeviceTakingTheSoundEndsTheStream) {
  Start(Track("bgm11a.wav", 81920, PatternA), kMusicLoop);
  g_directSound->DestroyAllSounds();
  Music().thread.join();
  EXPECT_FALSE(MusicPlaying());
  EXPECT_EQ(Music().sound, nullptr);
}

TEST_F(MusicTest, StoppingDuringRefillsNeverDeadlocks) {
  std::string a = Track("bgm20a.wav", 81920, PatternA);
  std::string b = Track("bgm21a.wav", 30000, PatternB);
  Track("bgm21b.wav", 20000, PatternA);
  std::atomic<bool> done{false};
  std::thread audio([&] {  // the audio thread, rendering in small chunks all along
    std::vector<std::int16_t> out(2 * 2048);
    while (!done) {
      g_directSound->device->mixer().Render(out.data(), 2048);
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
  });
  std::mt19937 random(1234);
  for (int i = 0; i < 40; ++i) {
    bool intro = random() % 2;
    PlayMusic(0, (intro ? b : a).c_str(), intro ? kMusicIntroThenLoop : kMusicLoop);
    PauseMusic(0);
    WaitPasses(static_cast<int>(random() % 4));
    if (random() % 3 == 0) PauseMusic(1);
    StopMusic();
    ASSERT_FALSE(MusicPlaying());
    ASSERT_FALSE(IsMusicSoundAlive());
  }
  done = true;
  audio.join();
  EXPECT_TRUE(g_directSound->sounds.empty());
}

TEST(MusicWindowKinds, NoWindowWithoutAKindOrADevice) {
  platform::ResetMessageQueue();
  const int saved = g_Settings.MusicDevice;
  g_Settings.MusicDevice = 0;
  EXPECT_FALSE(CreateMusicWindow());
  EXPECT_EQ(MusicWindow(), nullptr);
  EXPECT_EQ(PlayMusic(0, "x.wav", 1), 0);
  EXPECT_EQ(StopMusic(), 0);
  EXPECT_EQ(FadeMusic(100, 0), 0u);
  g_Settings.MusicDevice = 1;
  ASSERT_EQ(g_directSound, nullptr);
  EXPECT_FALSE(CreateMusicWindow());  // the WAV window needs the sound device
  g_Settings.MusicDevice = 2;
  EXPECT_TRUE(CreateMusicWindow());  // the CD kind takes orders; with no drive and no image none plays
  EXPECT_EQ(PlayMusic(3, nullptr, 1), 0);
  EXPECT_EQ(SendMessageA(MusicWindow(), WM_MUSIC_POSITION, 0, 0), 0);
  SendMessageA(MusicWindow(), WM_MUSIC_VOLUME, 4000, 0);
  EXPECT_EQ(MusicCurrentVolume(), 4000);
  DestroyMusicWindow();
  g_Settings.MusicDevice = saved;
  platform::ResetMessageQueue();
}

}  // namespace
