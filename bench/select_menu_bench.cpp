// The text-list menu: building a 200-line menu (each line measured with the face that draws
// it) and one frame of a menu scrolling through 200 lines (input step with Down held past the
// repeat delay, then the draw pass) on the offscreen device.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/globals.h"
#include "core/input/di_application.h"
#include "graphics/d3d_application.h"
#include "graphics/gdiplus.h"
#include "menu2/select_menu.h"
#include "platform/messages.h"
#include "platform/video/window.h"
#include "offscreen_device.h"

namespace {

struct Setup {
  Setup() {
    window = MakeOffscreenDevice(1024, 576);
    if (!window) return;
    GDIPLUS::Initialize();
    for (int i = 0; i < 200; ++i) captions.push_back("Menu line number " + std::to_string(i));
    ready = true;
  }
  HWND window = nullptr;
  std::vector<std::string> captions;
  bool ready = false;
};

Setup& TheSetup() {
  static Setup setup;
  return setup;
}

std::int32_t Quiet(CSelectMenu*, int, std::intptr_t, std::uint32_t) { return 0; }

CSelectMenu* Build(const Setup& s) {
  CSelectMenu* menu = CSelectMenu::Create(100, 60, 400, 240, 24, &Quiet, 0, kMenuKeepKeys | kMenuWrap);
  for (const std::string& caption : s.captions) {
    SelectMenuItem item;
    item.caption = const_cast<char*>(caption.c_str());
    menu->AddItem(item);
  }
  return menu;
}

void BM_BuildTwoHundredLineMenu(benchmark::State& state) {
  Setup& s = TheSetup();
  if (!s.ready) {
    state.SkipWithError("no GL device");
    return;
  }
  for (auto _ : state) {
    CSelectMenu* menu = Build(s);
    benchmark::DoNotOptimize(menu->contentHeight);
    CSelectMenu::Delete(menu);
  }
  state.SetItemsProcessed(state.iterations() * 200);
}
BENCHMARK(BM_BuildTwoHundredLineMenu)->Unit(benchmark::kMillisecond);

void BM_ScrollingFrame(benchmark::State& state) {
  Setup& s = TheSetup();
  if (!s.ready) {
    state.SkipWithError("no GL device");
    return;
  }
  CSelectMenu* menu = Build(s);
  menu->Activate();
  DIApplication input;
  input.repeatDelay = 0.0;
  input.repeatInterval = 1.0 / 120;
  DIApplication* saved = g_diApp;
  g_diApp = &input;
  input.keys[208] = 0x80;  // Down held: one line per frame after the first
  auto frame = [] {
    CSelectMenu::UpdateInput(1.0 / 60);
    g_d3dApp->BeginScene();
    CSelectMenu::DrawAll();
    g_d3dApp->EndScene();
  };
  // The first frames build the device's programs for these states.
  for (int i = 0; i < 4; ++i) frame();
  for (auto _ : state) frame();
  g_diApp = saved;
  CSelectMenu::Delete(menu);
}
BENCHMARK(BM_ScrollingFrame)->Unit(benchmark::kMillisecond);

}  // namespace
