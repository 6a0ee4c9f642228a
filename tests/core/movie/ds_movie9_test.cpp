// Movie playback: letterboxing, playing to the end, events, and damaged files.
#include <sys/stat.h>

#include <fstream>
#include <vector>

#include <cmath>

#include "core/audio/direct_sound.h"
#include "core/fifo_writer.h"
#include "movie_test_fixture.h"
#include "platform/audio/sound_mixer.h"
#include "platform/audio/sound_output.h"
#include "platform/result_codes.h"

namespace {

// The picture is scaled by the smaller of the two side ratios and the leftover space is halved.
// For 640 by 480 in 1024 by 576 the ratios are 1.6 and 1.2, so it becomes 768 by 576, with (1024 -
// 768) / 2 = 128 on the left. A 2000 by 500 picture shrinks by 0.512 to 1024 by 256, leaving 160
// above and below.
TEST(MovieRect, PictureIsFittedAndCentredInTheClientArea) {
  struct Case {
    int w, h;
    RECT client, expected;
  };
  const Case cases[] = {
      {640, 480, {0, 0, 1024, 576}, {128, 0, 896, 576}},
      {1280, 720, {0, 0, 1024, 576}, {0, 0, 1024, 576}},
      {1000, 1000, {0, 0, 1024, 576}, {224, 0, 800, 576}},
      {2000, 500, {0, 0, 1024, 576}, {0, 160, 1024, 416}},
      {64, 48, {0, 0, 1280, 720}, {160, 0, 1120, 720}},
  };
  for (const Case& c : cases) {
    RECT src, dst;
    DSMovie9::FitVideoRect(c.w, c.h, c.client, &src, &dst);
    EXPECT_EQ(src.right, c.w);
    EXPECT_EQ(src.bottom, c.h);
    EXPECT_EQ(dst.left, c.expected.left) << c.w << "x" << c.h;
    EXPECT_EQ(dst.top, c.expected.top) << c.w << "x" << c.h;
    EXPECT_EQ(dst.right, c.expected.right) << c.w << "x" << c.h;
    EXPECT_EQ(dst.bottom, c.expected.bottom) << c.w << "x" << c.h;
  }
}

// 12 frames at 24 per second: red for the first half second's first half, then blue.
platform::movie::MovieDescription RedThenBlue() {
  platform::movie::MovieDescription description;
  // At 24 frames a second the six red frames last 0.25 s and the whole movie 0.5 s, so a look at
  // 0.1 s lands in red and one at 0.4 s in blue.
  description.colour = [](int frame) { return frame < 6 ? 0xFF0000u : 0x0000FFu; };
  return description;
}

// The scenario's filter: one event per notification, and the movie closes when it ends.
void CloseOnCompletion(std::vector<long>* seen) {
  // The filter keeps the caller's pointer, so the vector must stay alive while events can arrive.
  g_movie->eventFilter = [seen](long code) {
    seen->push_back(code);
    // CloseMovie runs inside the movie's own filter call, so the player has to survive being torn
    // down while it reports an event.
    if (code == EC_COMPLETE) CloseMovie();
    return 0;
  };
}

TEST_F(MovieTest, PlaysLetterboxedEndsAndCloses) {
  std::string path = Movie("red_blue.avi", RedThenBlue());
  ASSERT_EQ(OpenMovie(path.c_str()), S_OK);
  std::vector<long> seen;
  CloseOnCompletion(&seen);
  ASSERT_EQ(g_movie->Play(), S_OK);
  EXPECT_TRUE(IsMoviePlaying());
  EXPECT_EQ(MovieWindowMap().at(g_mainWindow), g_movie);

  // 64 × 48 is 4:3: drawn 768 wide, 128 from the left.
  ASSERT_TRUE(AdvanceUntil(100.1, [&] { return Pixel(512, 288) == 0xFFFF0000u; }));
  // The picture spans x from 128 to 896: 100 falls in the left bar, 140 just inside the picture
  // and 900 just past its right edge.
  EXPECT_EQ(Pixel(100, 288), 0xFF000000u);
  EXPECT_EQ(Pixel(140, 288), 0xFFFF0000u);
  EXPECT_EQ(Pixel(900, 10), 0xFF000000u);
  ASSERT_TRUE(AdvanceUntil(100.4, [&] { return Pixel(512, 288) == 0xFF0000FFu; }));
  EXPECT_TRUE(IsMoviePlaying());

  ASSERT_TRUE(AdvanceUntil(100.6, [&] { return g_movie == nullptr; }));
  EXPECT_EQ(seen, (std::vector<long>{EC_COMPLETE}));
  EXPECT_TRUE(MovieWindowMap().empty());
  CloseMovie();  // a second close does nothing
}

TEST_F(MovieTest, WithoutAFilterTheEndStopsThePlayer) {
  ASSERT_EQ(OpenMovie(Movie("plain.avi", RedThenBlue()).c_str()), S_OK);
  g_movie->Play();
  ASSERT_TRUE(AdvanceUntil(101.0, [&] { return !IsMoviePlaying(); }));
  ASSERT_NE(g_movie, nullptr);
  EXPECT_EQ(g_movie->Repaint(g_mainWindow), S_OK) << "the last picture stays";
  testing::internal::CaptureStderr();
  EXPECT_EQ(g_movie->Repaint(nullptr), E_FAIL);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("DSMovie9::Repaint: E_FAIL"), std::string::npos);
}

TEST_F(MovieTest, OpeningASecondMovieTearsTheFirstDown) {
  ASSERT_EQ(OpenMovie(Movie("a.avi", RedThenBlue()).c_str()), S_OK);
  g_movie->Play();
  DSMovie9* first = g_movie;
  ASSERT_EQ(OpenMovie(Movie("b.avi", RedThenBlue()).c_str()), S_OK);
  EXPECT_NE(g_movie, nullptr);
  EXPECT_FALSE(IsMoviePlaying()) << "the new one is open, not started";
  EXPECT_EQ(MovieWindowMap().size(), 1u);
  (void)first;
}

TEST_F(MovieTest, FilesThatCannotPlayAreRefusedWithALogLine) {
  std::string garbage = (dir / "garbage.avi").string();
  std::ofstream(garbage) << std::string(4096, '\x5A');
  const std::string fifo = (dir / "pipe.avi").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  platform::movie::MovieDescription silent = RedThenBlue();
  silent.sound = false;
  struct Case {
    std::string path;
    HRESULT expected;
    const char* name;
  };
  const Case cases[] = {
      {garbage, VFW_E_UNKNOWN_FILE_TYPE, "VFW_E_UNKNOWN_FILE_TYPE"},
      {(dir / "missing.avi").string(), HRESULT_FILE_NOT_FOUND, "ERROR_FILE_NOT_FOUND"},
      {Movie("silent.avi", silent), VFW_E_NOT_FOUND, "VFW_E_NOT_FOUND"},  // no sound track
      {fifo, VFW_E_UNKNOWN_FILE_TYPE, "VFW_E_UNKNOWN_FILE_TYPE"},          // never waited on
  };
  // Opening a FIFO for reading normally blocks until a writer appears. Stop, called after the
  // loop, must answer false, which means that no open was caught waiting.
  FifoWriter writer({fifo});
  for (const Case& c : cases) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(OpenMovie(c.path.c_str()), c.expected) << c.path;
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find(std::string("DSMovie9::Open: ") + c.name + " \"" + c.path + "\""), std::string::npos)
        << log;
    // A refused open still leaves a g_movie object behind, so Play can be called on it and answers
    // S_FALSE.
    EXPECT_EQ(g_movie->Play(), S_FALSE) << "nothing runs";
    EXPECT_FALSE(IsMoviePlaying());
    EXPECT_TRUE(MovieWindowMap().empty());
  }
  EXPECT_FALSE(writer.Stop()) << "the movie's open waited on a FIFO";
}

TEST_F(MovieTest, DamagedMoviesPlayWhatTheyHaveThenClose) {
  platform::movie::MovieDescription description = RedThenBlue();
  description.motion_jpeg = true;
  std::string good = Movie("good.avi", description);
  std::vector<char> bytes(std::filesystem::file_size(good));
  std::ifstream(good, std::ios::binary).read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Cut in the middle; and with every picture's data overwritten part of the way in.
  std::string cut = (dir / "cut.avi").string(), smashed = (dir / "smashed.avi").string();
  // The cut and short files are written from the untouched bytes, before the loop below overwrites
  // them in place.
  std::ofstream(cut, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size() * 6 / 10));
  std::string_view view(bytes.data(), bytes.size());
  // Cut just before the seventh picture: whole pictures, fewer than the header promises.
  std::string short_file = (dir / "short.avi").string();
  size_t seventh = view.find("movi");
  // The search starts at the movi list, past the headers. Seven finds of 00dc, the tag of a
  // compressed picture chunk, lead to the seventh picture, and writing only the bytes before it
  // leaves six whole ones.
  for (int n = 0; n < 7 && seventh != std::string_view::npos; ++n) seventh = view.find("00dc", seventh + 1);
  ASSERT_NE(seventh, std::string_view::npos);
  std::ofstream(short_file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(seventh));
  // A 4-byte size follows each 4-byte tag, so the first 200 bytes of picture data stay whole and
  // the next 300 are overwritten. Taking the pattern modulo 251 keeps out 0xFF, the byte that
  // starts a JPEG marker. The view shares its memory with bytes, so the search runs over the
  // changed data.
  for (size_t at = view.find("00dc"); at != std::string_view::npos; at = view.find("00dc", at + 4))
    for (size_t i = at + 208; i < at + 508 && i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 37 % 251);
  std::ofstream(smashed, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  const std::pair<std::string, const char*> cases[] = {
      {cut, "DSMovie9::Decode: "},  // its last picture is cut, or missing
      {short_file, "DSMovie9::Decode: the movie ends early (6 of 12 pictures)"},
      {smashed, "DSMovie9::Decode: damaged data"},
  };
  for (const auto& [path, line] : cases) {
    // Damage does not stop the open: all three files answer S_OK, and the trouble is logged only
    // while playing.
    ASSERT_EQ(OpenMovie(path.c_str()), S_OK) << path;
    std::vector<long> seen;
    CloseOnCompletion(&seen);
    g_movie->Play();
    testing::internal::CaptureStderr();
    bool closed = AdvanceUntil(102.0, [&] { return g_movie == nullptr; });
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(closed) << path;
    EXPECT_EQ(seen, (std::vector<long>{EC_COMPLETE})) << path;
    EXPECT_NE(log.find(line), std::string::npos) << log;
    // AdvanceUntil left the clock at 102.0, and the next movie has to start from 100.0 again.
    now = 100.0;
  }
}

}  // namespace

namespace {

TEST_F(MovieTest, ThePlayersOwnTimerPresentsThePictures) {
  std::uint64_t ms = 5000;
  platform::SetTimerClock([&] { return ms; });
  ASSERT_EQ(OpenMovie(Movie("timed.avi", RedThenBlue()).c_str()), S_OK);
  g_movie->Play();
  auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  bool red = false;
  while (!red && std::chrono::steady_clock::now() < give_up) {
    // Nothing here calls Advance: moving the timer clock 10 ms a pass makes the player's timer
    // due, and dispatching messages must present the picture. Movie time moves only 1 ms a pass,
    // so the red quarter second lasts 250 passes.
    ms += 10;
    now += 0.001;
    MSG msg;
    while (PeekMessageA(&msg, PM_REMOVE)) DispatchMessageA(&msg);
    red = Pixel(512, 288) == 0xFFFF0000u;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_TRUE(red);
  CloseMovie();
  // The clock lambda refers to the local ms, so it must be removed before the test returns.
  platform::SetTimerClock(nullptr);
}

}  // namespace

namespace {

// The loudness (root mean square) of rendered stereo frames.
double Loudness(const std::vector<std::int16_t>& samples) {
  double sum = 0;
  // Summing in double avoids overflow, since one square can reach 2^30. For 3 and -4 the sum is 25
  // and the result the root of 12.5, about 3.5.
  for (std::int16_t v : samples) sum += static_cast<double>(v) * v;
  return samples.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(samples.size()));
}

TEST_F(MovieTest, SoundPlaysThroughTheMixerInStepWithThePictures) {
  // Manual output is chosen before the device is created, so that the test pulls the sound itself
  // through Render.
  platform::SetSoundOutputMode(platform::SoundOutputMode::kManual);
  ASSERT_TRUE(SUCCEEDED(DirectSound::Create()));
  auto render = [](int frames) {
    std::vector<std::int16_t> out(static_cast<size_t>(frames) * 2);
    g_directSound->device->mixer().Render(out.data(), frames);
    return out;
  };
  ASSERT_EQ(OpenMovie(Movie("tone.avi", RedThenBlue()).c_str()), S_OK);
  ASSERT_EQ(g_movie->Play(), S_OK);
  // The clock starts with the first sound there: a tenth of a second in, the mix plays
  // the movie's tone (amplitude 8000, so about 5600 RMS).
  ASSERT_TRUE(AdvanceUntil(100.1, [&] { return Pixel(512, 288) == 0xFFFF0000u; }));
  EXPECT_GT(Loudness(render(4410)), 4000.0);
  // DirectSound counts volume in hundredths of a decibel: -100 dB turns an amplitude of 8000 into
  // 0.08, less than one sample step.
  DSMovie9::SetVolume(-10000);
  EXPECT_LT(Loudness(render(4410)), 10.0) << "volume applies";
  CloseMovie();
  EXPECT_EQ(g_directSound->sounds.size(), 0u) << "the movie's sound is gone with it";
  DirectSound::Destroy(g_directSound);
  g_directSound = nullptr;
  platform::SetSoundOutputMode(platform::SoundOutputMode::kAuto);
}

}  // namespace
