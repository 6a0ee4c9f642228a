// The demo's cursor definitions live only in its archive; start-up reads them while the
// archive workers may still be reading their directories, so every start must wait for them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "game_run.h"

namespace {

TEST(ArchivedCursorRun, DefinitionsLoadInEveryStart) {
  ScratchFolder scratch;
  constexpr int kStarts = 20;
  std::vector<GameRun> runs;
  std::string all;
  for (int i = 0; i < kStarts; ++i) {
    runs.push_back(GameRun{scratch.path() / std::to_string(i), ""});
    all += "(" + runs.back().Command("--frames 1") + ") & ";
  }
  all += "wait";
  ASSERT_EQ(std::system(all.c_str()), 0);
  int loaded = 0;
  for (const GameRun& run : runs) {
    const std::string log = run.Log();
    ASSERT_NE(log.find("start: top"), std::string::npos) << log;
    if (log.find("mainCursor.dat") == std::string::npos) ++loaded;
    else ADD_FAILURE() << log;
  }
  EXPECT_EQ(loaded, kStarts);
}

}  // namespace
