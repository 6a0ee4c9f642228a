// The town menus' free balloon: one frame of it (the frame tick's pass over the balloons),
// and setting its text, for help texts of 100 characters, 100 000 characters on one line and
// 20 MB of short lines. A balloon lays out what of its text can show once, when the text is
// set, so a frame costs the same whatever the text's length. Draws end with the GL work
// finished. Needs the staged demo content (the balloon's frame picture).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "core/files/resource_path.h"
#include "dungeon/town/menu_balloon.h"
#include "graphics/balloon/text_balloon.h"
#include "offscreen_device.h"
#include "platform/files/base_folders.h"

namespace {

bool UseStagedPictures() {
  static const bool staged = [] {
    if (!OffscreenDevice::Get().ready) return false;
    const std::filesystem::path stage = std::filesystem::path(VOSTREL_BINARY_DIR) / "content-stage";
    if (!std::filesystem::exists(stage / "bmp/baloon.png")) return false;
    if (!platform::SetProgramFolder(stage.string())) return false;
    SetResourceFolders("PellumorWorks\\Vostrel");
    return true;
  }();
  return staged;
}

std::string HelpText(int kind) {
  switch (kind) {
    case 0:
      return std::string(100, 'a');
    case 1:
      return std::string(100000, 'a');
    default: {
      std::string text;
      text.reserve(20u << 20);
      while (text.size() < (20u << 20)) text += "abcdefghij\n";
      return text;
    }
  }
}

void BM_MenuBalloonFrame(benchmark::State& state) {
  if (!UseStagedPictures()) {
    state.SkipWithError("no GL device or no staged content");
    return;
  }
  const std::string text = HelpText(static_cast<int>(state.range(0)));
  SetMenuBalloon(text.c_str());
  for (auto _ : state) {
    CTextBalloon::ClearDrawnFlags();
    CTextBalloon::DrawAll();
    platform::gpu::FinishGl();
  }
  ClearMenuBalloon();
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MenuBalloonFrame)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

void BM_MenuBalloonSet(benchmark::State& state) {
  if (!UseStagedPictures()) {
    state.SkipWithError("no GL device or no staged content");
    return;
  }
  const std::string text = HelpText(static_cast<int>(state.range(0)));
  for (auto _ : state) SetMenuBalloon(text.c_str());
  ClearMenuBalloon();
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_MenuBalloonSet)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

}  // namespace
