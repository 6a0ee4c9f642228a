// The real program honours the display settings stored by the settings dialog: the screen
// size becomes the back buffer (and the view scale with it), and the cursor kind follows
// "HWCursor".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/registry.h"
#include "game_run.h"
#include "platform/image/png_file.h"
#include "platform/settings_store.h"
#include "platform/win_types.h"

namespace {

void StoreSettings(const GameRun& run, const std::vector<std::pair<const char*, DWORD>>& values) {
  auto& store = platform::SettingsStore::Instance();
  store.SetFolder((run.home / "config/PellumorWorks/Vostrel").string());
  for (const auto& [name, value] : values) ASSERT_TRUE(WriteRegistryValue("main", name, REG_DWORD, &value, 4));
  store.SetFolder("");
}

TEST(DisplaySettingsRun, StoredScreenSizeBecomesTheBackBuffer) {
  ScratchFolder scratch;
  struct Case {
    DWORD width, height, hw_cursor;
    int captured_width, captured_height;
    const char* back_buffer;
  } cases[] = {
      {1280, 720, 0, 1280, 720, "Back Buffer: 1280x720("},
      {800, 600, 1, 800, 600, "Back Buffer: 800x600("},
      {0, 99999, 1, 1024, 576, "Back Buffer: 1024x576("},  // not a screen: the default size
  };
  std::vector<std::pair<GameRun, std::string>> runs;
  for (const Case& c : cases) {
    GameRun run{scratch.path() / std::to_string(c.width), ""};
    StoreSettings(run, {{"ScreenWidth", c.width}, {"ScreenHeight", c.height}, {"HWCursor", c.hw_cursor}});
    runs.emplace_back(run, "--frames 2 --capture " + (run.home / "out.png").string());
  }
  RunAll(runs);
  for (std::size_t i = 0; i < runs.size(); ++i) {
    const Case& c = cases[i];
    const GameRun& run = runs[i].first;
    ASSERT_EQ(run.Status(), 0) << run.Report();
    int w = 0, h = 0;
    std::vector<std::uint32_t> pixels;
    ASSERT_TRUE(platform::ReadPngFile((run.home / "out.png").string(), &w, &h, &pixels));
    EXPECT_EQ(w, c.captured_width);
    EXPECT_EQ(h, c.captured_height);
    EXPECT_NE(run.Log().find(c.back_buffer), std::string::npos) << run.Log();
  }
}

}  // namespace
