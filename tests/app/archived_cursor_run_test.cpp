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
  std::vector<std::pair<GameRun, std::string>> runs;
  for (int i = 0; i < kStarts; ++i) runs.emplace_back(GameRun{scratch.path() / std::to_string(i), ""}, "--frames 1");
  RunAll(runs);
  int loaded = 0;
  for (const auto& [run, args] : runs) {
    EXPECT_EQ(run.Status(), 0);
    const std::string log = run.Log();
    ASSERT_NE(log.find("start: top"), std::string::npos) << log;
    if (log.find("mainCursor.dat") == std::string::npos) ++loaded;
    else ADD_FAILURE() << log;
  }
  EXPECT_EQ(loaded, kStarts);
}

}  // namespace
