// The CD kind of the music window on disc images the tests write: a cue sheet and its bin file
// of tracks whose samples tell the track and the frame, played through the real disc reader.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/audio/cd_image.h"
#include "core/audio/music.h"
#include "core/audio/music_fixture.h"
#include "core/audio/music_state.h"
#include "core/audio/volume_scale.h"
#include "core/registry.h"
#include "core/timer.h"
#include "platform/settings_store.h"

namespace {

using audio_test::CdSample;
constexpr int kFramesPerSector = audio_test::kCdFramesPerSector;
// Track 1 fits in one buffer, track 2 streams through the ring, track 3 ends the disc.
const std::vector<int> kTrackSectors = {60, 150, 40};

std::int16_t Sample(int track, int frame) { return CdSample(track, frame); }

int TrackFrames(int track) { return kTrackSectors[static_cast<std::size_t>(track - 1)] * kFramesPerSector; }

class CdMusicTest : public audio_test::MusicFixture {
 protected:
  void PrepareMusicWindow() override {
    g_Settings.MusicDevice = 2;
    platform::SettingsStore::Instance().SetFolder(folder_.File("config"));
    image_ = WriteImage("disc", kTrackSectors);
    UseImage(image_);
  }
  void TearDown() override {
    MusicFixture::TearDown();
    platform::SettingsStore::Instance().SetFolder("");
  }

  static void UseImage(const std::string& path) {
    WriteRegistryValue("main", "CdAudioImage", REG_SZ, path.c_str(), 0);
  }
  // Makes the window anew, as the next start of the program would.
  static void Remake() {
    DestroyMusicWindow();
    ASSERT_TRUE(CreateMusicWindow());
  }

  std::string WriteImage(const std::string& name, const std::vector<int>& sectors) {
    return audio_test::WriteCdImage(folder_.path().string(), name, sectors);
  }

  // Plays a track the way the script command does: queued paused, then resumed.
  void Start(int track, int mode) {
    PlayMusic(track - 1, nullptr, mode);
    PauseMusic(0);
    WaitPasses(1);
  }

  static LRESULT Position() { return SendMessageA(MusicWindow(), WM_MUSIC_POSITION, 0, 0); }

  std::string image_;
};

auto Silence = [](int) { return std::int16_t{0}; };

TEST_F(CdMusicTest, EachTrackPlaysFromItsStartToItsEndThenSilence) {
  for (int track : {1, 2, 3}) {
    Start(track, 0);
    EXPECT_TRUE(MusicPlaying()) << track;
    const int frames = TrackFrames(track);
    auto out = Listen(frames + 20000);
    EXPECT_EQ(FirstMismatch(out, 0, frames, [&](int f) { return Sample(track, f); }), -1) << track;
    EXPECT_EQ(FirstMismatch(out, frames, 20000, Silence), -1) << track;
    StopMusic();
    EXPECT_FALSE(MusicPlaying());
    EXPECT_FALSE(IsMusicSoundAlive());
  }
  EXPECT_TRUE(g_directSound->sounds.empty());
  EXPECT_NE(LogText().find("CD audio: 3 tracks in \"" + image_ + "\"\r\n"), std::string::npos) << LogText();
  EXPECT_NE(LogText().find("CD audio: track 2 of \"" + image_ + "\"\r\n"), std::string::npos) << LogText();
}

TEST_F(CdMusicTest, ALoopingTrackStartsAgainAtItsEnd) {
  for (int track : {1, 2}) {  // looped in the buffer, and through the ring
    Start(track, 1);
    const int frames = TrackFrames(track);
    auto out = Listen(frames * 2 + 5000);
    EXPECT_EQ(FirstMismatch(out, 0, frames * 2 + 5000, [&](int f) { return Sample(track, f % frames); }), -1)
        << track;
    StopMusic();
  }
}

TEST_F(CdMusicTest, OrdersOutsideTheDiscOrForThePlayingTrackChangeNothing) {
  for (int track : {0, 4, 51}) {
    EXPECT_EQ(PlayMusic(track - 1, nullptr, 1), 0) << track;
    PauseMusic(0);
    EXPECT_FALSE(MusicPlaying()) << track;
    EXPECT_FALSE(Music().thread.joinable()) << track;
  }
  Start(2, 1);
  Listen(10000);
  EXPECT_EQ(SendMessageA(MusicWindow(), WM_MUSIC_PLAY, 1, 2), 0);  // already playing: goes on
  auto out = Listen(8192);
  EXPECT_EQ(FirstMismatch(out, 0, 8192, [](int f) { return Sample(2, 10000 + f); }), -1);
}

// The position is the track's time on the game clock; a looping track's starts again with each
// round. A pause stops the track (position 0) and the resume plays it again from its start.
TEST_F(CdMusicTest, PositionPauseAndResume) {
  UseFrameClock(1.0 / 60.0);
  struct Restore {
    ~Restore() { ResetTimeSource(); }
  } restore;
  auto frames = [](int n) {
    for (int i = 0; i < n; ++i) AdvanceFrameClock();
  };
  PlayMusic(0, nullptr, 1);  // track 1: 60 sectors, 800 ms
  frames(10);
  EXPECT_EQ(Position(), 0);  // queued paused
  PauseMusic(0);
  frames(30);
  EXPECT_EQ(Position(), 500);
  frames(30);
  EXPECT_EQ(Position(), 200);  // 1000 ms: the second round
  Listen(10000);
  PauseMusic(1);
  EXPECT_FALSE(MusicPlaying());
  EXPECT_EQ(Position(), 0);
  EXPECT_FALSE(IsMusicSoundAlive());
  auto quiet = Render(1000);
  EXPECT_EQ(FirstMismatch(quiet, 0, 1000, Silence), -1);
  PauseMusic(0);
  EXPECT_TRUE(MusicPlaying());
  WaitPasses(1);
  auto out = Listen(8192);
  EXPECT_EQ(FirstMismatch(out, 0, 8192, [](int f) { return Sample(1, f); }), -1);
  frames(6);
  EXPECT_EQ(Position(), 100);
  StopMusic();
  EXPECT_EQ(Position(), 0);
}

TEST_F(CdMusicTest, VolumeAndCapReachTheTracksSound) {
  auto sound_volume = [] {
    std::lock_guard lock(SoundLock());
    return LiveMusicSound() ? LiveMusicSound()->volume : 1;
  };
  SendMessageA(MusicWindow(), WM_MUSIC_VOLUME, 5000, 0);
  Start(2, 1);
  EXPECT_EQ(sound_volume(), LinearToAttenuation(0.5));
  MusicVolumeCap = 0;
  SendMessageA(MusicWindow(), WM_MUSIC_VOLUME, 10000, 0);
  EXPECT_EQ(sound_volume(), -10000);
  EXPECT_EQ(MusicCurrentVolume(), 10000);
  auto muted = Listen(2000);
  EXPECT_EQ(FirstMismatch(muted, 0, 2000, Silence), -1);
  // A track let play under the cap starts silent too.
  StopMusic();
  Start(1, 1);
  EXPECT_EQ(sound_volume(), -10000);
  MusicVolumeCap = 10000;
  SendMessageA(MusicWindow(), WM_MUSIC_VOLUME, 10000, 0);
  EXPECT_EQ(sound_volume(), 0);
}

// A missing, damaged or single-track image: play orders fail, each reason is logged once, and
// a later order finds the disc once it is there.
TEST_F(CdMusicTest, NoDiscMeansNoMusicAndOneLogLine) {
  struct Case {
    const char* name;
    std::function<std::string()> make;
    const char* reason;
  } cases[] = {
      {"missing", [&] { return folder_.File("absent.cue"); }, "no such file"},
      {"folder", [&] { return folder_.File("config"); }, "not a file"},
      {"not an image", [&] {
         audio_test::WriteBytes(folder_.File("notes.txt"), {'h', 'i'});
         return folder_.File("notes.txt");
       }, "not a disc image"},
      {"bin missing", [&] {
         std::string cue = WriteImage("lost", {30, 30});
         std::remove(folder_.File("lost.bin").c_str());
         return cue;
       }, "lost.bin"},
      {"one track", [&] { return WriteImage("single", {30}); }, "one track only"},
  };
  for (const Case& c : cases) {
    ClearLogText();
    const std::string path = c.make();
    UseImage(path);
    Remake();
    EXPECT_EQ(PlayMusic(0, nullptr, 1), 0) << c.name;
    PauseMusic(0);
    EXPECT_EQ(PlayMusic(1, nullptr, 1), 0) << c.name;
    PauseMusic(0);
    EXPECT_FALSE(MusicPlaying()) << c.name;
    EXPECT_FALSE(IsMusicSoundAlive()) << c.name;
    const std::string log = LogText();
    const std::string line = "CD audio: no audio disc in \"" + path + "\": ";
    const std::size_t at = log.find(line);
    ASSERT_NE(at, std::string::npos) << c.name << "\n" << log;
    EXPECT_EQ(log.find(line, at + 1), std::string::npos) << c.name << ": logged once\n" << log;
    EXPECT_NE(log.find(c.reason, at), std::string::npos) << c.name << "\n" << log;
  }
  // The disc put in place later plays at the next order.
  WriteImage("single", {30, 30});
  Start(2, 0);
  auto out = Listen(5000);
  EXPECT_EQ(FirstMismatch(out, 0, 5000, [](int f) { return Sample(2, f); }), -1);
}

// A bin file cut short: the tracks it still holds play, the rest of the cut track is silence.
TEST_F(CdMusicTest, ACutImagePlaysWhatItHolds) {
  std::vector<std::uint8_t> bin = audio_test::ReadBytes(folder_.File("disc.bin"));
  const int kept = (60 + 150 + 10) * 2352 + 1000;  // 10 sectors of track 3 and a part of one
  bin.resize(kept);
  audio_test::WriteBytes(folder_.File("disc.bin"), bin);
  Remake();
  Start(2, 0);
  auto out = Listen(TrackFrames(2));
  EXPECT_EQ(FirstMismatch(out, 0, TrackFrames(2), [](int f) { return Sample(2, f); }), -1);
  StopMusic();
  Start(3, 0);
  out = Listen(40 * kFramesPerSector);
  EXPECT_EQ(FirstMismatch(out, 0, 10 * kFramesPerSector, [](int f) { return Sample(3, f); }), -1);
  EXPECT_EQ(FirstMismatch(out, 11 * kFramesPerSector, 29 * kFramesPerSector, Silence), -1);
  StopMusic();
}

}  // namespace
