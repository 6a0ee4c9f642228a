// Scenario text layout: a 28-column, 4-line page of kanji and a 4 KB text with ruby, colour
// tags and kinsoku characters, laid out line by line (layout only), and the page laid out
// and drawn into the message window's text layer (outline and glyph passes) at once.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "core/globals.h"
#include "core/settings.h"
#include "core/view.h"
#include "graphics/d3d_camera.h"
#include "graphics/gdiplus.h"
#include "platform/messages.h"
#include "platform/video/window.h"
#include "scenario/message_window.h"
#include "scenario/text_layout.h"
#include "scenario/text_queue.h"

namespace {

// Three benchmarks share one Setup, built on first use, which holds the sample strings and a ready
// flag that each of them checks before timing. The two layout runs go through LayOut, which calls
// LayoutTextLine until its byte offset reaches the end of each string. DrawPage instead passes the
// page's lines to DrawMessageLine for message window 0, then clears that window and recomputes the
// default geometry.
std::string Kanji(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    // Double-byte Shift-JIS: the trail byte runs from 0x9F to 0xFC before the lead byte steps on,
    // so i = 93 gives 88 FC and i = 94 gives 89 9F. The lead byte wraps after 376 characters.
    text += static_cast<char>(0x88 + (i / 94) % 4);
    text += static_cast<char>(0x9F + i % 94);
  }
  return text;
}

struct Setup {
  Setup() {
    if (!g_d3dApp || !g_d3dApp->device) {
      setenv("SDL_VIDEODRIVER", "offscreen", 1);
      if (!platform::InitVideo()) return;
      HWND window = platform::CreateNativeWindow("bench", 256, 256, DefWindowProcA, true);
      if (!window || !D3D_CreateApplication()) return;
      g_presentParams = D3DPRESENT_PARAMETERS{};
      g_presentParams.hDeviceWindow = window;
      if (FAILED(g_d3dApp->SetDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL))) return;
    }
    // A device that was already running is reset too, so that the back buffer matches the size
    // given to UpdateView.
    D3DPRESENT_PARAMETERS params = g_d3dApp->Parameters();
    params.BackBufferWidth = 1024;
    params.BackBufferHeight = 576;
    if (FAILED(g_d3dApp->Reset(&params))) return;
    g_presentParams.BackBufferWidth = 1024;
    g_presentParams.BackBufferHeight = 576;
    GDIPLUS::Initialize();
    UpdateView(1024, 576);
    ComputeDefaultGeometry(0);
    for (int line = 0; line < 4; ++line) page.push_back(Kanji(28));
    // 4 KB: sentences with a ruby group, a colour tag and a full stop at the line ends.
    while (text.size() < 4096)
      text += Kanji(9) + "{\x90\xAF\x89\x72/\x82\xD9\x82\xB5\x82\xE6\x82\xDD}[FF4040]" + Kanji(3) + "[]\x81\x42";
    // Set last, so every early return above leaves it false.
    ready = MessageFont(0) != nullptr;
  }
  std::vector<std::string> page;
  std::string text;
  bool ready = false;
};

Setup& TheSetup() {
  static Setup setup;
  return setup;
}

void LayOut(benchmark::State& state, bool whole) {
  Setup& s = TheSetup();
  if (!s.ready) {
    state.SkipWithError("no device");
    return;
  }
  std::int64_t bytes = 0;
  for (auto _ : state) {
    const std::vector<std::string> texts = whole ? std::vector<std::string>{s.text} : s.page;
    for (const std::string& text : texts) {
      // The loop relies on each call moving `at` forward; a call that left it unchanged would
      // repeat forever.
      for (std::size_t at = 0; at < text.size();) {
        std::string line;
        LayoutTextLine(0, 0, text, &at, line, 0xFFFFFFFF, true, nullptr, nullptr, false);
        benchmark::DoNotOptimize(line.data());
      }
      bytes += static_cast<std::int64_t>(text.size());
    }
  }
  state.SetBytesProcessed(bytes);
}

void LayoutPage(benchmark::State& state) { LayOut(state, false); }
void LayoutText4K(benchmark::State& state) { LayOut(state, true); }

void DrawPage(benchmark::State& state) {
  Setup& s = TheSetup();
  if (!s.ready) {
    state.SkipWithError("no device");
    return;
  }
  g_Settings.TextSpeed = 12;
  for (auto _ : state) {
    MessageWindow& w = GetMessageWindow(0);
    // Every iteration draws the page from the top line again instead of continuing below the last
    // one.
    w.lineIndex = 0;
    if (!SetupMessageLayers()) {
      state.SkipWithError("no text layer");
      return;
    }
    MessageLineOptions options;
    for (const std::string& line : s.page) {
      std::size_t at = 0;
      DrawMessageLine(line, &at, options);
      // Only the page's first line is drawn with the initial newText value.
      options.newText = false;
    }
    D3D_SetRenderTarget(nullptr);
  }
  ClearMessageWindow(0);
  ComputeDefaultGeometry(0);
}

BENCHMARK(LayoutPage);
BENCHMARK(LayoutText4K);
BENCHMARK(DrawPage);

}  // namespace
