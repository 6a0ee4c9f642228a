// A page of 400 distinct kanji drawn with the font system, each against its yardstick side
// by side (see side_by_side.h):
// - cold: a fresh font with a glyph cache big enough for the page renders every glyph into
//   the cache texture and draws it (the font's own creation and its ASCII sheet are not
//   timed), against bare FreeType loading, emboldening and rendering the 400 glyphs;
// - warm: the same page again from a filled cache (quads only), against a bare batched GL
//   loop drawing one quad per glyph in the same places and sizes;
// - thrash: the game's usual 256-pixel cache, whose 144 slots cannot hold the page, so
//   every glyph is rasterised again on every draw.
// Draws end with the GL work finished, so the GPU side is in the time. Items are glyphs.
#include <benchmark/benchmark.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <cstdlib>
#include <cstring>
#include <memory>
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
#include "offscreen_device.h"
#include "side_by_side.h"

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
    if ((!g_d3dApp || !g_d3dApp->device) && !MakeOffscreenDevice(kSubmissionTarget, kSubmissionTarget)) return;
    D3DPRESENT_PARAMETERS params = g_d3dApp->Parameters();
    params.BackBufferWidth = params.BackBufferHeight = kSubmissionTarget;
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

// The page's 400 glyph quads, one per glyph, where and as large as the font draws them.
std::vector<platform::gpu::ReferenceQuad> PageQuads(const D3DFont& font) {
  const float step = static_cast<float>(font.glyphRects[0].bottom - font.glyphRects[0].top);
  std::vector<platform::gpu::ReferenceQuad> quads;
  for (int i = 0; i < kKanji; ++i) {
    const float x = static_cast<float>(i % kPerLine * font.cellWidth), y = static_cast<float>(i / kPerLine) * step;
    quads.push_back({x, y, x + font.cellWidth, y + font.cellHeight, 0xFFFFFFFFu});
  }
  return quads;
}

// A font that has drawn the page once (so that the device has bound the back buffer,
// blending on), the page's quads and the bare GL loop for that target; null, with the
// benchmark's error set, when one is missing.
D3DFont* FontAndBareGl(benchmark::State& state, std::vector<platform::gpu::ReferenceQuad>* quads,
                       std::unique_ptr<platform::gpu::ReferenceQuadBatch>* batch) {
  D3DFont* font = NewFont(1024);
  if (!font) {
    state.SkipWithError("no font");
    return nullptr;
  }
  *quads = PageQuads(*font);
  DrawPage(font, TheSetup().page);
  *batch = BareGlForBoundTarget(state);
  if (!*batch) {
    font->Release();
    return nullptr;
  }
  return font;
}

// FreeType loading, emboldening and rendering the page's glyphs, nothing else.
struct BareFreeType {
  BareFreeType() {
    platform::text::ResolvedFont resolved;
    if (!platform::text::ResolveFont("MS Gothic", true, false, &resolved)) return;
    text = platform::Cp932ToUtf16(KanjiPage());
    if (FT_Init_FreeType(&library) || FT_New_Face(library, resolved.file.c_str(), resolved.index, &face)) return;
    FT_Set_Pixel_Sizes(face, 0, 20);
  }
  ~BareFreeType() {
    if (face) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
  }
  void Page() {
    for (char16_t c : text) {
      if (c == u'\r' || c == u'\n') continue;
      FT_Load_Glyph(face, FT_Get_Char_Index(face, c), FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_NORMAL);
      FT_Outline_EmboldenXY(&face->glyph->outline, 64, 0);
      FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL);
      benchmark::DoNotOptimize(face->glyph->bitmap.buffer);
    }
  }
  std::u16string text;
  FT_Library library = nullptr;
  FT_Face face = nullptr;
};

// A fresh font (its creation and ASCII sheet untimed) renders the page's 400 new kanji into
// its cache and draws them, against bare FreeType rendering them (with draws:1, and the bare
// GL loop then drawing the page's quads), side by side. "cpu_ratio" counts every thread.
void BM_KanjiPageColdSideBySide(benchmark::State& state) {
  Setup& s = TheSetup();
  if (!s.ready) return state.SkipWithError("no GL device");
  const bool draws = state.range(0) != 0;
  BareFreeType bare;
  if (!bare.face) return state.SkipWithError("no FreeType face");
  std::vector<platform::gpu::ReferenceQuad> quads;
  std::unique_ptr<platform::gpu::ReferenceQuadBatch> batch;
  D3DFont* font = FontAndBareGl(state, &quads, &batch);
  if (!font) return;
  TimeSideBySide(
      state,
      [&] {
        if (!font) {
          state.SkipWithError("no font");
          return false;
        }
        DrawPage(font, s.page);
        return true;
      },
      [&] {
        bare.Page();
        if (draws) {
          batch->Draw(quads);
          platform::gpu::FinishGl();
        }
        return true;
      },
      std::chrono::milliseconds(5),
      [&](bool measuredNext) {
        if (!measuredNext) return;
        if (font) font->Release();
        font = NewFont(1024);
        if (font) RenderSheet(font);
      });
  if (font) font->Release();
  state.SetItemsProcessed(state.iterations() * kKanji);
}
BENCHMARK(BM_KanjiPageColdSideBySide)->ArgName("draws")->Arg(0)->Arg(1)->Iterations(40)->UseManualTime()->Unit(benchmark::kMillisecond);

// The same page again from a filled cache (quads only) against the bare GL loop drawing one
// quad per glyph, side by side.
void BM_KanjiPageWarmSideBySide(benchmark::State& state) {
  Setup& s = TheSetup();
  if (!s.ready) return state.SkipWithError("no GL device");
  std::vector<platform::gpu::ReferenceQuad> quads;
  std::unique_ptr<platform::gpu::ReferenceQuadBatch> batch;
  D3DFont* font = FontAndBareGl(state, &quads, &batch);
  if (!font) return;
  TimeSideBySide(
      state,
      [&] {
        DrawPage(font, s.page);
        return true;
      },
      BareGlPass{*batch, quads});
  font->Release();
  state.SetItemsProcessed(state.iterations() * kKanji);
}
BENCHMARK(BM_KanjiPageWarmSideBySide)->Iterations(150)->UseManualTime()->Unit(benchmark::kMillisecond);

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

}  // namespace
