// The grid menu: building a two-column menu of 400 cells with its first layout, and one
// frame of a scrolling menu (a pointer move over a cell, a Down key, then the draw of
// frame, scroll parts, cursor and the visible captions) on the offscreen device.
#include <benchmark/benchmark.h>

#include <string>

#include "menu2/grid_menu.h"
#include "menu2/render_scopes.h"
#include "offscreen_device.h"

namespace {

std::shared_ptr<menu2::CMenu2> Build() {
  auto menu = menu2::CMenu2::CreateMenu({200, 100}, {400, 240}, nullptr);
  menu->SetItemCount(2);
  for (int c = 0; c < 2; ++c) {
    menu->SetCurrentItem(c);
    for (int r = 0; r < 200; ++r)
      menu->AddCell(menu2::CMenu2Item(0, ("Cell " + std::to_string(c) + "-" + std::to_string(r)).c_str(), 0, ""));
  }
  menu->EnableWrap();
  return menu;
}

void BM_BuildFourHundredCellMenu(benchmark::State& state) {
  if (!OffscreenDevice::Get().ready) {
    state.SkipWithError("no GL device");
    return;
  }
  for (auto _ : state) {
    auto menu = Build();
    menu->UpdateParts();
    benchmark::DoNotOptimize(menu->GetRowCount());
  }
  state.SetItemsProcessed(state.iterations() * 400);
}
BENCHMARK(BM_BuildFourHundredCellMenu)->Unit(benchmark::kMillisecond);

void BM_GridMenuScrollingFrame(benchmark::State& state) {
  if (!OffscreenDevice::Get().ready) {
    state.SkipWithError("no GL device");
    return;
  }
  auto menu = Build();
  menu->SetTopGroup(true);
  menu->SetFocus(true);
  int y = 0;
  for (auto _ : state) {
    menu->Input(menu2::InputEvent{menu2::Input_MouseMove, menu2::kEventSynthesised, 300, 110 + (y++ % 200)}, 0);
    menu->Input(menu2::InputEvent{menu2::Input_Down, menu2::kEventPressed, 0, 0}, 0);
    {
      menu2::C2DDrawScope scope(false);
      menu->Draw();
    }
  }
  // The device runs behind; one read-back waits for the frames drawn.
  g_d3dApp->device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
}
BENCHMARK(BM_GridMenuScrollingFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
