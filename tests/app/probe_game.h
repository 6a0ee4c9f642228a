// A game folder for a probe run: the demo's archives beside a start script of the test's
// own. Loose files are found before the archives, so the probe's "start" replaces the demo's
// while the demo's other scripts, pictures and tables stay reachable.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

// Makes `folder` (archives linked, the probe written as script\start.scb) and returns the
// program's arguments that play it: "--data <folder>".
inline std::string MakeProbeGame(const std::filesystem::path& folder, const std::string& startScript) {
  namespace fs = std::filesystem;
  fs::create_directories(folder / "script");
  for (const auto& entry : fs::directory_iterator(fs::path(VOSTREL_BINARY_DIR) / "bin"))
    if (entry.path().extension() == ".pak" && !fs::exists(folder / entry.path().filename()))
      fs::create_symlink(entry.path(), folder / entry.path().filename());
  std::ofstream(folder / "script" / "start.scb") << startScript;
  return "--data " + folder.string();
}

// A probe that walks the party of the battles into the demo's trial cave at once, saving
// allowed.
inline constexpr const char* kCaveProbeStart = R"(define_labels("start", { top = function()
    print("probe: cave")
    _SetSystemFlag(0, true)
    _SetSystemFlag(1, true)
    local party = user_data()
    party:set_exist_player(1, true)
    party:set_exist_player(2, true)
    exec("cave", "enter")
  end })
)";

// A probe that enters the demo's market street as the cave's way out enters it: the street's
// choice of where to go stands at once.
inline constexpr const char* kMarketProbeStart = R"(define_labels("start", { top = function()
    print("probe: market")
    exec("market", "gate")
  end })
)";

// A probe that enters the demo's town square at once: Clare's return is told on a page, then
// the party's command menu opens.
inline constexpr const char* kTownProbeStart = R"(define_labels("start", { top = function()
    print("probe: town")
    call("town", "square")
  end })
)";
