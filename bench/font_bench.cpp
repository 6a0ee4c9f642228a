// A page of 400 distinct kanji drawn with the font system, against bare FreeType
// rasterisation of the same glyphs in the same run:
// - cold: a fresh font with a glyph cache big enough for the page renders every glyph into
//   the cache texture and draws it (the font's own creation and its ASCII sheet are not
//   timed);
// - warm: the same page again from a filled cache (quads only);
// - thrash: the game's usual 256-pixel cache, whose 144 slots cannot hold the page, so
//   every glyph is rasterised again on every draw;
// - bare: FreeType loads, emboldens and renders the 400 glyphs, nothing else;
// - bare GL page: the warm page's 800 quads (each glyph is drawn twice, the anti-aliased
//   thickening pass first) in the same places and sizes, drawn by a bare batched GL loop.
// Draws end with the GL work finished, so the GPU side is in the time. Items are glyphs.
#include <benchmark/benchmark.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/globals.h"
#include "graphics/d3d_font.h"
#include "graphics/gdiplus.h"
#include "platform/gpu/gl_reference_quads.h"
#include "platform/messages.h"
#include "platform/text/font_alias.h"
#include "platform/text_encoding.h"
#include "platform/video/window.h"

namespace {

constexpr int kKanji = 400;
constexpr int kPerLine = 20;

// The first 400 kanji of level 1 of CP932, 20 to a line.
std::string KanjiPage() {
  std::string page;
  int count = 0;
  for (int lead = 0x88; lead <= 0x8B && count < kKanji; ++lead) {
    for (int trail = lead == 0x88 ? 0x9F : 0x40; trail <= 0xFC && count < kKanji; ++trail) {
      if (trail == 0x7F) continue;
      page += static_cast<char>(lead);
      page += static_cast<char>(trail);
      if (++count % kPerLine == 0) page += "\r\n";
    }
  }
  return page;
}

LOGFONTA PageFont() {
  LOGFONTA record = DefaultFontTemplate();  // 20 pixels, bold, anti-aliased gothic
  return record;
}

struct Setup {
  Setup() {
    // Another benchmark may have made the device already; it is shared.
    if (!g_d3dApp || !g_d3dApp->device) {
      setenv("SDL_VIDEODRIVER", "offscreen", 1);
      if (!platform::InitVideo()) return;
      HWND window = platform::CreateNativeWindow("bench", 256, 256, DefWindowProcA, true);
      if (!window || !D3D_CreateApplication()) return;
      g_presentParams = D3DPRESENT_PARAMETERS{};
      g_presentParams.hDeviceWindow = window;
      g_presentParams.BackBufferWidth = g_presentParams.BackBufferHeight = 512;
      if (FAILED(g_d3dApp->SetDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL))) return;
    }
    D3DPRESENT_PARAMETERS params = g_d3dApp->Parameters();
    params.BackBufferWidth = params.BackBufferHeight = 512;
    if (FAILED(g_d3dApp->Reset(&params))) return;
    GDIPLUS::Initialize();
    page = KanjiPage();
    IDirect3DDevice9* device = g_d3dApp->device;
    device->SetRenderState(D3DRS_ZENABLE, FALSE);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    ready = true;
  }
  std::string page;
  bool ready = false;
};

Setup& TheSetup() {
  static Setup setup;
  return setup;
}

D3DFont* NewFont(UINT cacheSize) {
  LOGFONTA record = PageFont();
  D3DFont* font = nullptr;
  if (FAILED(D3D_GetFont(&font, &record, cacheSize, 0)) && font) {
    font->Release();
    font = nullptr;
  }
  return font;
}

// A font renders its ASCII sheet when it first draws; an empty text draws nothing else.
void RenderSheet(D3DFont* font) {
  const D3DXVECTOR2 offset[1] = {{0, 0}};
  font->Draw(0, 0, offset, 1, "", 1);
  platform::gpu::FinishGl();
}

void DrawPage(D3DFont* font, const std::string& page) {
  const D3DXVECTOR2 offset[1] = {{0, 0}};
  font->Draw(0, 0, offset, 1, page.c_str(), 1);
  platform::gpu::FinishGl();
}

void BM_KanjiPageCold(benchmark::State& state) {
  Setup& s = TheSetup();
  if (!s.ready) return state.SkipWithError("no GL device");
  for (auto _ : state) {
    state.PauseTiming();
    D3DFont* font = NewFont(1024);
    if (font) RenderSheet(font);
    state.ResumeTiming();
    if (!font) return state.SkipWithError("no font");
    DrawPage(font, s.page);
    state.PauseTiming();
    font->Release();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kKanji);
}
BENCHMARK(BM_KanjiPageCold)->Unit(benchmark::kMillisecond);

void BM_KanjiPageWarm(benchmark::State& state) {
  Setup& s = TheSetup();
  if (!s.ready) return state.SkipWithError("no GL device");
  D3DFont* font = NewFont(1024);
  if (!font) return state.SkipWithError("no font");
  DrawPage(font, s.page);
  for (auto _ : state) DrawPage(font, s.page);
  font->Release();
  state.SetItemsProcessed(state.iterations() * kKanji);
}
BENCHMARK(BM_KanjiPageWarm)->Unit(benchmark::kMillisecond);

void BM_KanjiPageThrash(benchmark::State& state) {
  Setup& s = TheSetup();
  if (!s.ready) return state.SkipWithError("no GL device");
  D3DFont* font = NewFont(256);
  if (!font) return state.SkipWithError("no font");
  DrawPage(font, s.page);
  for (auto _ : state) DrawPage(font, s.page);
  font->Release();
  state.SetItemsProcessed(state.iterations() * kKanji);
}
BENCHMARK(BM_KanjiPageThrash)->Unit(benchmark::kMillisecond);

void BM_BareGlKanjiPageQuads(benchmark::State& state) {
  Setup& s = TheSetup();
  if (!s.ready) return state.SkipWithError("no GL device");
  D3DFont* font = NewFont(1024);
  if (!font) return state.SkipWithError("no font");
  const float step = static_cast<float>(font->glyphRects[0].bottom - font->glyphRects[0].top);
  std::vector<platform::gpu::ReferenceQuad> quads;
  for (int i = 0; i < kKanji; ++i) {
    const float x = static_cast<float>(i % kPerLine * font->cellWidth), y = static_cast<float>(i / kPerLine) * step;
    const platform::gpu::ReferenceQuad quad{x, y, x + font->cellWidth, y + font->cellHeight, 0xFFFFFFFFu};
    quads.push_back(quad);
    quads.back().colour = 0x7FFFFFFFu;
    quads.push_back(quad);
  }
  // The reference draws into what the font left bound (the back buffer, blending on).
  DrawPage(font, s.page);
  font->Release();
  auto batch = platform::gpu::ReferenceQuadBatch::Create(512, 512);
  for (auto _ : state) {
    batch->Draw(quads);
    platform::gpu::FinishGl();
  }
  state.SetItemsProcessed(state.iterations() * kKanji);
}
BENCHMARK(BM_BareGlKanjiPageQuads)->Unit(benchmark::kMillisecond);

void BM_BareFreeTypeKanji(benchmark::State& state) {
  std::string page = KanjiPage();
  platform::text::ResolvedFont resolved;
  if (!platform::text::ResolveFont("MS Gothic", true, false, &resolved)) return state.SkipWithError("no font");
  std::u16string text = platform::Cp932ToUtf16(page);
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  if (FT_Init_FreeType(&library) || FT_New_Face(library, resolved.file.c_str(), resolved.index, &face))
    return state.SkipWithError("no FreeType face");
  FT_Set_Pixel_Sizes(face, 0, 20);
  for (auto _ : state) {
    for (char16_t c : text) {
      if (c == u'\r' || c == u'\n') continue;
      FT_Load_Glyph(face, FT_Get_Char_Index(face, c), FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_NORMAL);
      FT_Outline_EmboldenXY(&face->glyph->outline, 64, 0);
      FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL);
      benchmark::DoNotOptimize(face->glyph->bitmap.buffer);
    }
  }
  FT_Done_Face(face);
  FT_Done_FreeType(library);
  state.SetItemsProcessed(state.iterations() * kKanji);
}
BENCHMARK(BM_BareFreeTypeKanji)->Unit(benchmark::kMillisecond);

}  // namespace
