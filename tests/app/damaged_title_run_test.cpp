// The real program with a damaged title item file loose in its data folder: every item's
// picture leads out of its folder, or every word of the file is 0x7FFFFFFF. The damaged items
// are named in the log and left out; a title left with nothing to pick is left at once, with
// its file named, and the game goes on to its opening instead of an empty window for good.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "core/scratch_folder.h"
#include "game_run.h"

namespace {

constexpr std::size_t kRecordSize = 252;

// One item record (the title's item file layout) whose three pictures are `picture`.
std::string Record(std::int32_t id, const char* picture) {
  std::string r(kRecordSize, '\0');
  auto put = [&](std::size_t at, std::int32_t v) { std::memcpy(r.data() + at, &v, 4); };
  put(0, id);
  for (int k = 0; k < 3; ++k) std::memcpy(r.data() + 4 + 32 * k, picture, std::strlen(picture));
  const std::int32_t ints[] = {0, 0, 1, 1, 1, 0, 240, 40, 0, 0, 392, 190 + 52 * id};
  for (int i = 0; i < 12; ++i) put(100 + 4 * i, ints[i]);
  r[172] = '*';
  put(236, id);
  put(240, -1);
  put(244, -1);
  return r;
}

// The demo's archives with the damaged file loose beside them; the program's arguments.
std::string DamagedGame(const GameRun& run, const std::string& titleFile) {
  namespace fs = std::filesystem;
  const fs::path game = run.home / "game";
  fs::create_directories(game / "data");
  for (const auto& entry : fs::directory_iterator(fs::path(VOSTREL_BINARY_DIR) / "bin"))
    if (entry.path().extension() == ".pak") fs::create_symlink(entry.path(), game / entry.path().filename());
  std::ofstream(game / "data" / "title_main.dat", std::ios::binary) << titleFile;
  return "--data " + game.string() + " --frames 120";
}

TEST(DamagedTitleRun, DamagedItemsAreNamedAndTheGameGoesOn) {
  std::string escaping, huge(5 * kRecordSize, '\0');
  for (std::int32_t id = 1; id <= 5; ++id) escaping += Record(id, "../../../../etc/passwd");
  for (std::size_t at = 0; at < huge.size(); at += 4) std::memcpy(huge.data() + at, "\xff\xff\xff\x7f", 4);
  ScratchFolder scratch;
  const auto titleRun = [&](const char* name) {
    GameRun run{scratch.path() / name, ""};
    run.through_title = true;
    return run;
  };
  GameRun escape = titleRun("escape"), words = titleRun("words");
  RunAll({{escape, DamagedGame(escape, escaping)}, {words, DamagedGame(words, huge)}});
  for (const GameRun* run : {&escape, &words}) {
    ASSERT_EQ(run->Status(), 0) << run->Report();
  }
  EXPECT_EQ(FirstMissing(escape.Log(), {"title: main\r\n",
                                        "title_main.dat\": item 1: the picture \"title\\../../../../etc/passwd\" "
                                        "cannot be loaded; the item is left out\r\n",
                                        "title_main.dat\": item 5: the picture",
                                        "title_main.dat\": no item can be picked (0 items); the title is left\r\n",
                                        "title: left\t0\r\n", "start: back at top\r\n"}),
            "")
      << escape.Log();
  EXPECT_EQ(FirstMissing(words.Log(), {"title: main\r\n",
                                       "title_main.dat\": no item can be picked (0 items); the title is left\r\n",
                                       "title: left\t0\r\n", "start: back at top\r\n"}),
            "")
      << words.Log();
}

}  // namespace
