// Game saves: writing and reading one save file (a body of 300 script variables and an 8 KiB
// party section, a script state of 40 answers), the first opening of the slot menu over 110
// used slots, loading a game saved on page 500 of a long script (the silent replay), and the
// per-page flush of a read-page record of 1 MiB.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "core/files/resource_path.h"
#include "core/log.h"
#include "core/menu_resources.h"
#include "platform/files/base_folders.h"
#include "platform/files/disk_path.h"
#include "scenario/game_state.h"
#include "scenario/read_records.h"
#include "scenario/save/save_image.h"
#include "scenario/save/slot_list.h"
#include "scenario/save_slots.h"
#include "scenario/scenario_state.h"
#include "scenario/script_state.h"
#include "scenario/scenario_script_api.h"
#include "script/script_api_registration.h"
#include "script/script_files.h"
#include "script/script_system.h"
#include "script/script_var_block.h"
#include "script/script_vars.h"

namespace {

// A program folder and a user data folder of the run's own, removed at the end.
class BenchFolders {
 public:
  BenchFolders() {
    root_ = std::filesystem::temp_directory_path() / ("vostrel-save-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root_ / "game/script");
    std::filesystem::create_directories(root_ / "home");
    setenv("XDG_DATA_HOME", (root_ / "home").c_str(), 1);
    platform::SetProgramFolder((root_ / "game").string());
    SetResourceFolders("PellumorWorks\\Vostrel");
    g_LogEnabled = getenv("BENCH_LOG") ? 1 : 0;
  }
  ~BenchFolders() {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  std::filesystem::path Game() const { return root_ / "game"; }

 private:
  std::filesystem::path root_;
};

BenchFolders& Folders() {
  static BenchFolders folders;
  return folders;
}

save::SaveImage SampleImage() {
  save::SaveImage image;
  save::SaveImageHeader& h = image.header;
  h.size = save::kSaveHeaderSize;
  h.version = save::kSaveVersion;
  save::SetHeaderText(h.productName, save::kSaveProductName);
  save::SetHeaderText(h.build, save::kSaveBuild);
  save::SetHeaderText(h.title, "sample");
  save::SetHeaderText(h.scriptName, "start");
  save::SetHeaderText(h.label, "top");
  ScriptVarMap vars;
  for (int i = 0; i < 300; ++i) vars["Variable" + std::to_string(i)] = ScriptVarCellFromInt(i * 7);
  SaveScriptVars(vars, image.body);
  for (int i = 0; i < 8192; ++i) image.body.push_back(static_cast<std::uint8_t>(i * 31));
  ClearScriptState();
  for (int i = 0; i < 40; ++i) RecordSelection(i % 3, i);
  SaveScriptState(image.scriptState);
  ClearScriptState();
  return image;
}

void SaveLatency(benchmark::State& state) {
  Folders();
  const save::SaveImage image = SampleImage();
  const std::string path = save::SlotSavePath(1);
  for (auto _ : state)
    if (!save::WriteSaveImage(path.c_str(), image)) state.SkipWithError("the save was not written");
}
BENCHMARK(SaveLatency)->Unit(benchmark::kMicrosecond);

void LoadLatency(benchmark::State& state) {
  Folders();
  const std::string path = save::SlotSavePath(2);
  save::WriteSaveImage(path.c_str(), SampleImage());
  for (auto _ : state) {
    save::SaveImage image;
    if (save::ReadSaveImage(path.c_str(), image) != save::SaveReadResult::ok) state.SkipWithError("unreadable");
    ScriptVarMap vars;
    LoadScriptVars(vars, image.body.data(), image.body.size());
    benchmark::DoNotOptimize(CheckScriptState(image.scriptState.data(), image.scriptState.size()));
  }
}
BENCHMARK(LoadLatency)->Unit(benchmark::kMicrosecond);

// The window's menu opening for the first time over 110 used slots: the headers are read and
// the 210 items rewritten.
void SlotMenuFirstOpening(benchmark::State& state) {
  Folders();
  const save::SaveImage image = SampleImage();
  for (int slot = 0; slot < save::kSlotCount; ++slot) save::WriteSaveImage(save::SlotSavePath(slot).c_str(), image);
  HMENU menu = LoadMenuResource(kMainMenuResource);
  HMENU file = GetSubMenu(menu, 0);
  for (auto _ : state) {
    save::SaveSlots().ReadSlotHeaders(true);
    save::SaveSlots().ReadSlotHeaders(false);  // what UpdateSaveSlotMenu's own read finds
    UpdateSaveSlotMenu(file);
  }
  DestroyMenu(menu);
}
BENCHMARK(SlotMenuFirstOpening)->Unit(benchmark::kMillisecond);

// A game saved on page 500 of a script of 600 pages, loaded: the script is entered at its label
// and replayed silently to the page.
void LoadToPage500(benchmark::State& state) {
  const BenchFolders& folders = Folders();
  std::filesystem::copy_file(std::string(VOSTREL_SOURCE_DIR) + "/content/script/_global.scb",
                             folders.Game() / "script/_global.scb", std::filesystem::copy_options::overwrite_existing);
  FILE* f = std::fopen((folders.Game() / "script/long.scb").c_str(), "wb");
  std::fputs("define_labels(\"long\", { top = function()\n  for i = 1, 600 do\n", f);
  std::fputs("    _text('page ' .. i .. ' of the long script, a line of ordinary length.')\n", f);
  std::fputs("    page(i)\n  end\n  while true do wait() end\nend })\n", f);
  std::fclose(f);
  // The page and text commands with their bodies (the program's whole package is the
  // composition root's).
  SetScriptApiPackage([] {
    std::vector<ScriptApiList> package = ScriptSystemApiFamilies();
    package.push_back(ScenarioCommandBodies());
    return package;
  });
  ClearScriptState();
  Scenario().pageCounter = 500;
  std::vector<std::uint8_t> block;
  SaveScriptState(block);
  std::int64_t pages = 0;
  for (auto _ : state) {
    state.PauseTiming();
    ReleaseScript();
    InitGameState(true);
    state.ResumeTiming();
    ExecScript(ScriptResourcePath("long").c_str(), "top");
    LoadScriptState(block.data(), block.size());
    if (!ReplayToSavedPage()) state.SkipWithError("the replay did not reach page 500");
    pages += Scenario().pageCounter;
  }
  ReleaseScript();
  ClearScriptState();
  SetScriptApiPackage(nullptr);
  state.counters["pages"] = benchmark::Counter(static_cast<double>(pages) / state.iterations());
}
BENCHMARK(LoadToPage500)->Unit(benchmark::kMillisecond);

// Each newly read page writes the whole record: here 1 MiB over 64 scripts.
void FlushOneMegabyteRecord(benchmark::State& state) {
  Folders();
  std::vector<ReadTextEntry> entries;
  for (int i = 0; i < 64; ++i) entries.push_back({"script" + std::to_string(i), std::vector<std::uint8_t>(16384, 0x55)});
  const std::vector<std::uint8_t> file = SerializeReadTextFile(entries);
  const auto disk = platform::DiskPathFor(save::SaveFilePath(900));
  std::filesystem::create_directories(std::filesystem::path(*disk).parent_path());
  FILE* f = std::fopen(disk->c_str(), "wb");
  std::fwrite(file.data(), 1, file.size(), f);
  std::fclose(f);
  ResetReadRecordsForTest();
  int page = 1;  // odd pages are unread in every entry
  for (auto _ : state) {
    MarkPageRead("script7", page);
    if (!FlushReadText()) state.SkipWithError("the record was not written");
    page += 2;
    if (page >= 16384 * 8) page = 1;
  }
  ResetReadRecordsForTest();
  state.counters["bytes"] = static_cast<double>(file.size());
}
BENCHMARK(FlushOneMegabyteRecord)->Unit(benchmark::kMillisecond);

}  // namespace
