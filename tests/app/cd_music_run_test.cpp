// The real program plays music from an audio disc: with the CD kind of music chosen in the
// settings and a disc image named there, the script's music command plays that track of the
// disc; with the image missing the game goes on silent after one log line.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/audio/cd_image.h"
#include "core/scratch_folder.h"
#include "game_run.h"
#include "probe_game.h"

namespace cd_music_run {

constexpr const char* kProbe = R"(define_labels("start", { top = function()
    _playmusic(2, 1, 80)
    print("probe: music", GetVar("MusicNo"))
    wait(30)
    _stopmusic()
    print("probe: music stopped", GetVar("MusicNo"))
  end })
)";

std::string CdSettings(const std::string& image) {
  return "\"MusicDevice\"=dword:00000002\n\"CdAudioImage\"=\"" + image + "\"\n";
}

TEST(CdMusicRun, TheMusicCommandPlaysTheDiscsTrack) {
  ScratchFolder scratch;
  const std::string image = audio_test::WriteCdImage(scratch.path().string(), "disc", {40, 40, 40});
  GameRun with{scratch.path() / "with"}, without{scratch.path() / "without"};
  with.WriteSettings(CdSettings(image));
  const std::string missing = (scratch.path() / "absent.cue").string();
  without.WriteSettings(CdSettings(missing));
  RunAll({{with, MakeProbeGame(scratch.path() / "game_with", kProbe) + " --frames 90"},
          {without, MakeProbeGame(scratch.path() / "game_without", kProbe) + " --frames 90"}});
  ASSERT_EQ(with.Status(), 0) << with.Report();
  ASSERT_EQ(without.Status(), 0) << without.Report();
  EXPECT_EQ(FirstMissing(with.Log(), {"CD audio: 3 tracks in \"" + image + "\"\r\n", "CD audio: track 2 of \"" + image +
                                      "\"\r\n", "probe: music\t2\r\n", "probe: music stopped\t0\r\n"}),
            "")
      << with.Report();
  const std::string log = without.Log();
  const std::string absent = "CD audio: no audio disc in \"" + missing + "\": no such file\r\n";
  EXPECT_EQ(FirstMissing(log, {absent, "probe: music\t2\r\n", "probe: music stopped\t0\r\n"}), "") << without.Report();
  EXPECT_EQ(log.find(absent, log.find(absent) + 1), std::string::npos) << without.Report();
  EXPECT_EQ(log.find("CD audio: track"), std::string::npos) << without.Report();
}

// Damaged images are refused before the disc library reads them, with one log line naming
// the image and why: an nrg whose chunk claims far more than the file holds (the library
// crashed on it at every start) and a cue sheet whose bin is a FIFO (its blocking open held
// the start for good). The game plays on, silent.
TEST(CdMusicRun, ADamagedImageIsRefusedAndTheGamePlaysOn) {
  ScratchFolder scratch;
  struct Case {
    std::string image;
    std::string reason;
  } cases[] = {
      {audio_test::WriteHugeChunkNrg(scratch.path().string(), "huge"),
       "a damaged nrg image: its chunk \"CUEX\" claims 2147483632 bytes, past the end of the file"},
      {audio_test::WriteCueWithFifoBin(scratch.path().string(), "fifo"),
       "the file \"fifo.bin\" it names is not a regular file"},
  };
  std::vector<std::pair<GameRun, std::string>> runs;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    GameRun run{scratch.path() / ("run" + std::to_string(i))};
    run.WriteSettings(CdSettings(cases[i].image));
    runs.emplace_back(run, MakeProbeGame(run.home / "game", kProbe) + " --frames 90");
  }
  RunAll(runs);
  for (std::size_t i = 0; i < runs.size(); ++i) {
    const GameRun& run = runs[i].first;
    ASSERT_EQ(run.Status(), 0) << cases[i].image << run.Report();
    const std::string refused = "CD audio: no audio disc in \"" + cases[i].image + "\": " + cases[i].reason + "\r\n";
    EXPECT_EQ(FirstMissing(run.Log(), {refused, "probe: music\t2\r\n", "probe: music stopped\t0\r\n"}), "")
        << run.Report();
  }
}

}  // namespace cd_music_run
