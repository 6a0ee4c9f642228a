// Drawing and measuring text in the program's markup.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/log.h"
#include "core/result_names.h"
#include "graphics/d3d_font.h"
#include "graphics/d3d_font_glyph.h"
#include "platform/text/glyph_workers.h"
#include "platform/text/text_font.h"

namespace {

constexpr int kD3dFontDrawFirstSheetCharacter = 0x20;
constexpr int kLastSheetCharacter = 0x7E;

bool IsLead(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// The next character; a lead byte at the end of the text stands alone.
const char* Next(const char* p) {
  if (!*p) return p;
  return IsLead(static_cast<unsigned char>(*p)) && p[1] ? p + 2 : p + 1;
}

// Reads the hexadecimal value of a "[…]" or "{…}" tag from just after its opening
// character: letters count their alphabet position plus 10; the first other character
// (normally the closing one) ends the value and is consumed, the end of the text is not.
const char* ReadTag(const char* p, DWORD* value, bool* empty) {
  DWORD v = 0;
  bool any = false;
  for (;;) {
    auto c = static_cast<unsigned char>(*p);
    if (!c) break;
    unsigned lower = c | 0x20u;
    if (c >= '0' && c <= '9') {
      v = v * 16 + (c - '0');
    } else if (lower >= 'a' && lower <= 'z') {
      v = v * 16 + (lower - 'a' + 10);
    } else {
      p = Next(p);
      break;
    }
    any = true;
    ++p;
  }
  *value = v;
  *empty = !any;
  return p;
}

// A character that ReadTag takes into a tag's value.
bool IsTagCharacter(unsigned char c) {
  const unsigned lower = c | 0x20u;
  return (c >= '0' && c <= '9') || (lower >= 'a' && lower <= 'z');
}

// The colour a tag asks for: its own alpha (0xFF when it has none) scaled by the font's.
D3DCOLOR TagColour(DWORD value, D3DCOLOR fontColour) {
  if (!(value >> 24)) value |= 0xFF000000u;
  DWORD alpha = (value >> 24) * (fontColour >> 24) / 255;
  return (alpha << 24) | (value & 0x00FFFFFFu);
}

// About ten lines of new glyphs (each anti-aliased glyph is two quads): each draw sent while
// the cache texture changes makes the device finish what it has before the upload, and
// wakes its rasteriser threads again, so a long page goes in two or three parts, not more.
constexpr std::size_t kFreshQuadsPerDraw = 400;

bool IsSheetCharacter(unsigned char c) { return c >= kD3dFontDrawFirstSheetCharacter && c <= kLastSheetCharacter; }

// Fewer new glyphs than this are rendered where they are drawn: waking workers would cost more.
constexpr std::size_t kAheadAtLeast = 8;

// Whether glyph quads drawn in the device's present states leave the target exactly as it
// was where they show a blank texel (no colour, no alpha): the fixed-function stage gives
// such a fragment no alpha, blending it by its alpha keeps the target's value, and nothing
// else (depth, stencil, sRGB conversion) writes or alters the pixel. Sampling is one texel
// per pixel: point filtering, untransformed coordinates and whole-pixel offsets.
bool BlankTexelsLeaveTarget(IDirect3DDevice9* device, const D3DXVECTOR2* offsets, UINT count) {
  for (UINT i = 0; i < count; ++i)
    if (offsets[i].x != std::floor(offsets[i].x) || offsets[i].y != std::floor(offsets[i].y)) return false;
  if (device->Program() != 0) return false;
  auto render = [device](D3DRENDERSTATETYPE state) {
    DWORD value = 0;
    return SUCCEEDED(device->GetRenderState(state, &value)) ? value : ~DWORD{0};
  };
  auto stage = [device](DWORD index, D3DTEXTURESTAGESTATETYPE state) {
    DWORD value = 0;
    return SUCCEEDED(device->GetTextureStageState(index, state, &value)) ? value : ~DWORD{0};
  };
  auto sampler = [device](D3DSAMPLERSTATETYPE state) {
    DWORD value = 0;
    return SUCCEEDED(device->GetSamplerState(0, state, &value)) ? value : ~DWORD{0};
  };
  const DWORD alphaOp = stage(0, D3DTSS_ALPHAOP), arg1 = stage(0, D3DTSS_ALPHAARG1), arg2 = stage(0, D3DTSS_ALPHAARG2);
  const bool noAlpha = (alphaOp == D3DTOP_MODULATE && (arg1 == D3DTA_TEXTURE || arg2 == D3DTA_TEXTURE)) ||
                       (alphaOp == D3DTOP_SELECTARG1 && arg1 == D3DTA_TEXTURE) ||
                       (alphaOp == D3DTOP_SELECTARG2 && arg2 == D3DTA_TEXTURE);
  const DWORD destination = render(D3DRS_DESTBLEND);
  return noAlpha && stage(0, D3DTSS_COLOROP) != D3DTOP_DISABLE && stage(1, D3DTSS_COLOROP) == D3DTOP_DISABLE &&
         stage(0, D3DTSS_TEXCOORDINDEX) == 0 && stage(0, D3DTSS_TEXTURETRANSFORMFLAGS) == D3DTTFF_DISABLE &&
         render(D3DRS_ALPHABLENDENABLE) &&
         render(D3DRS_BLENDOP) == D3DBLENDOP_ADD && render(D3DRS_SRCBLEND) == D3DBLEND_SRCALPHA &&
         (destination == D3DBLEND_INVSRCALPHA || destination == D3DBLEND_ONE) &&
         !render(D3DRS_SEPARATEALPHABLENDENABLE) && !render(D3DRS_SRGBWRITEENABLE) && !render(D3DRS_STENCILENABLE) &&
         !(render(D3DRS_ZENABLE) && render(D3DRS_ZWRITEENABLE)) && sampler(D3DSAMP_MINFILTER) == D3DTEXF_POINT &&
         sampler(D3DSAMP_MAGFILTER) == D3DTEXF_POINT;
}

// Whether one quad of a thickened twin (ThickGlyphTexel) leaves the target as an opaque
// anti-aliased glyph's two passes do in the device's present states: the fixed-function
// stage gives the fragment the texel's alpha times the colour's and a colour that does not
// hang on alpha, the fragment is blended over the target by its alpha, and nothing counts
// or tests the passes (depth written, stencil, alpha test against a reference, sRGB).
bool OneQuadComposesBothPasses(IDirect3DDevice9* device) {
  if (device->Program() != 0) return false;
  auto render = [device](D3DRENDERSTATETYPE state) {
    DWORD value = 0;
    return SUCCEEDED(device->GetRenderState(state, &value)) ? value : ~DWORD{0};
  };
  auto stage = [device](DWORD index, D3DTEXTURESTAGESTATETYPE state) {
    DWORD value = 0;
    return SUCCEEDED(device->GetTextureStageState(index, state, &value)) ? value : ~DWORD{0};
  };
  auto diffuse = [](DWORD arg) { return arg == D3DTA_DIFFUSE || arg == D3DTA_CURRENT; };
  const DWORD alphaOp = stage(0, D3DTSS_ALPHAOP), a1 = stage(0, D3DTSS_ALPHAARG1), a2 = stage(0, D3DTSS_ALPHAARG2);
  const bool alphaModulated =
      alphaOp == D3DTOP_MODULATE && ((a1 == D3DTA_TEXTURE && diffuse(a2)) || (a2 == D3DTA_TEXTURE && diffuse(a1)));
  const DWORD colourOp = stage(0, D3DTSS_COLOROP);
  auto plain = [](DWORD arg) { return (arg & ~D3DTA_SELECTMASK) == 0 && arg != D3DTA_TFACTOR && arg != D3DTA_TEMP; };
  const bool colourPlain = (colourOp == D3DTOP_SELECTARG1 || colourOp == D3DTOP_SELECTARG2 ||
                            colourOp == D3DTOP_MODULATE || colourOp == D3DTOP_MODULATE2X ||
                            colourOp == D3DTOP_MODULATE4X || colourOp == D3DTOP_ADD) &&
                           plain(stage(0, D3DTSS_COLORARG1)) && plain(stage(0, D3DTSS_COLORARG2));
  const bool alphaTestPassesBoth = !render(D3DRS_ALPHATESTENABLE) ||
                                   (render(D3DRS_ALPHAREF) == 0 && (render(D3DRS_ALPHAFUNC) == D3DCMP_GREATER ||
                                                                    render(D3DRS_ALPHAFUNC) == D3DCMP_GREATEREQUAL ||
                                                                    render(D3DRS_ALPHAFUNC) == D3DCMP_ALWAYS));
  return alphaModulated && colourPlain && stage(1, D3DTSS_COLOROP) == D3DTOP_DISABLE &&
         stage(0, D3DTSS_RESULTARG) == D3DTA_CURRENT && render(D3DRS_ALPHABLENDENABLE) &&
         render(D3DRS_BLENDOP) == D3DBLENDOP_ADD && render(D3DRS_SRCBLEND) == D3DBLEND_SRCALPHA &&
         render(D3DRS_DESTBLEND) == D3DBLEND_INVSRCALPHA && !render(D3DRS_SEPARATEALPHABLENDENABLE) &&
         !render(D3DRS_SRGBWRITEENABLE) && !render(D3DRS_STENCILENABLE) &&
         !(render(D3DRS_ZENABLE) && render(D3DRS_ZWRITEENABLE)) && alphaTestPassesBoth;
}

}  // namespace

std::vector<UINT> D3DFont::UncachedCodes(const char* text) {
  aheadIndex_.clear();
  // The characters Draw takes from the glyph cache, read by its rules, that are not there now.
  std::vector<UINT> codes;
  auto want = [&](UINT code) {
    auto found = slotOfCode_.find(code);
    if (found != slotOfCode_.end() && SlotAge(found->second)) return;
    if (aheadIndex_.emplace(code, codes.size()).second) codes.push_back(code);
  };
  for (const char* p = text; *p;) {
    auto c = static_cast<unsigned char>(*p);
    if (c == '[' || c == '{') {
      DWORD value;
      bool empty;
      p = ReadTag(p + 1, &value, &empty);
      continue;
    }
    if (c == '\\') {
      ++p;
      c = static_cast<unsigned char>(*p);
      if (!c) break;
    }
    if (IsLead(c) && p[1]) {
      if (IsShiftJis()) want(c | (static_cast<UINT>(static_cast<unsigned char>(p[1])) << 8));
      p += 2;
      continue;
    }
    ++p;
    if ((IsSheetCharacter(c) && !sheet) || (c >= 0x80 && !IsSheetCharacter(c) && IsShiftJis())) want(c);
  }
  return codes;
}

void D3DFont::RenderAhead(const char* text) {
  ahead_.reset();
  aheadIndex_.clear();
  if (!text_ || !cache || slots.empty() || platform::text::GlyphWorkerCount() == 0) return;
  StartAhead(UncachedCodes(text));
}

void D3DFont::StartAhead(const std::vector<UINT>& codes) {
  if (codes.size() < kAheadAtLeast) {
    aheadIndex_.clear();
    return;
  }
  std::vector<char32_t> characters;
  characters.reserve(codes.size());
  for (UINT code : codes) characters.push_back(GlyphCodeToUnicode(code));
  ahead_ = platform::text::GlyphBatch::Start(*text_, std::move(characters), -text_->Padding(), 0.0f);
}

void D3DFont::PrecacheGlyphs(const char* text) {
  if (!text || !text_ || !cache || slots.empty()) return;
  std::vector<UINT> codes = UncachedCodes(text);
  // At most half the cache: glyphs cached a moment ago for the same text stay.
  if (codes.size() > slots.size() / 2) {
    codes.resize(slots.size() / 2);
    for (auto it = aheadIndex_.begin(); it != aheadIndex_.end();)
      it = it->second >= codes.size() ? aheadIndex_.erase(it) : std::next(it);
  }
  if (platform::text::GlyphWorkerCount() > 0) StartAhead(codes);
  for (UINT code : codes) CacheGlyph(code);
  ahead_.reset();
  aheadIndex_.clear();
}

HRESULT D3DFont::FlushQuads() {
  // Consecutive quads of one texture go to the device as one draw.
  HRESULT hr = S_OK;
  for (std::size_t i = 0; i < pending_.size() && SUCCEEDED(hr);) {
    D3DTexture* texture = pending_[i].texture;
    run_.clear();
    for (; i < pending_.size() && pending_[i].texture == texture; ++i) run_.push_back(pending_[i].quad);
    hr = D3D_DrawTextureQuads(texture, run_.data(), static_cast<UINT>(run_.size()), &quadVertices_);
  }
  pending_.clear();
  std::fill(slotPending_.begin(), slotPending_.end(), 0);
  freshGlyphs_ = false;
  return hr;
}

HRESULT D3DFont::DrawGlyphQuad(const RECT& rect, D3DTexture* texture, float x, float y, const D3DXVECTOR2* offsets,
                               UINT count, D3DCOLOR drawColour, int slot, const RECT* ink) {
  float source[4] = {static_cast<float>(rect.left), static_cast<float>(rect.top), static_cast<float>(rect.right),
                     static_cast<float>(rect.bottom)};
  float dest[4] = {x, y, x + source[2] - source[0], y + source[3] - source[1]};
  if (dest[2] <= clip_[0] || dest[0] >= clip_[2] || dest[3] <= clip_[1] || dest[1] >= clip_[3]) return S_OK;
  // Edges beyond the target move onto it, and the source with them.
  for (int edge = 0; edge < 2; ++edge) {
    if (dest[edge] < clip_[edge]) {
      source[edge] += clip_[edge] - dest[edge];
      dest[edge] = clip_[edge];
    }
    if (dest[edge + 2] > clip_[edge + 2]) {
      source[edge + 2] -= dest[edge + 2] - clip_[edge + 2];
      dest[edge + 2] = clip_[edge + 2];
    }
  }
  for (float& d : dest) d = std::trunc(d);
  if (ink && dest[2] - dest[0] == source[2] - source[0] && dest[3] - dest[1] == source[3] - source[1] &&
      source[0] == static_cast<float>(rect.left) && source[1] == static_cast<float>(rect.top) &&
      source[2] == static_cast<float>(rect.right) && source[3] == static_cast<float>(rect.bottom)) {
    // Drawn whole, one texel to a pixel: the blank texels around the ink would change nothing.
    if (ink->right <= ink->left || ink->bottom <= ink->top) return S_OK;
    const LONG inset[4] = {ink->left - rect.left, ink->top - rect.top, ink->right - rect.right,
                           ink->bottom - rect.bottom};
    for (int k = 0; k < 4; ++k) {
      source[k] += static_cast<float>(inset[k]);
      dest[k] += static_cast<float>(inset[k]);
    }
  }
  for (UINT i = 0; i < count; ++i) {
    PendingQuad q{texture,
                  {{dest[0] + offsets[i].x, dest[1] + offsets[i].y, dest[2] + offsets[i].x, dest[3] + offsets[i].y},
                   {source[0], source[1], source[2], source[3]},
                   drawColour},
                  slot};
    // Anti-aliased glyphs in a (nearly) opaque colour are thickened by a half-transparent
    // pass; in an opaque one, where the states allow, one quad of the thickened twin does both.
    if (antialiased && (drawColour >> 24) >= 0xF0) {
      D3DTexture* thick = oneQuad_ && (drawColour >> 24) == 0xFF ? ThickTwin(texture) : nullptr;
      if (thick) {
        q.texture = thick;
      } else {
        pending_.push_back(q);
        pending_.back().quad.colour = drawColour & 0x7FFFFFFFu;
      }
    }
    pending_.push_back(q);
  }
  if (slot >= 0 && count) {
    if (slotPending_.size() != slots.size()) slotPending_.assign(slots.size(), 0);
    slotPending_[static_cast<std::size_t>(slot)] = 1;
  }
  return S_OK;
}

HRESULT D3DFont::DrawSheetGlyph(int character, float x, float y, const D3DXVECTOR2* offsets, UINT count,
                                D3DCOLOR drawColour) {
  if (!RenderSheet()) return DrawCachedGlyph(static_cast<UINT>(character), x, y, offsets, count, drawColour);
  return DrawGlyphQuad(glyphRects[character - kD3dFontDrawFirstSheetCharacter], sheet, x, y, offsets, count, drawColour);
}

HRESULT D3DFont::DrawCachedGlyph(UINT code, float x, float y, const D3DXVECTOR2* offsets, UINT count,
                                 D3DCOLOR drawColour) {
  if (slots.empty() || !cache) return S_OK;
  auto found = slotOfCode_.find(code);
  const bool cached = found != slotOfCode_.end() && SlotAge(found->second);
  if (!cached) freshGlyphs_ = true;
  const UINT index = cached ? found->second : CacheGlyph(code);
  return DrawGlyphQuad(slots[index].rect, cache, x, y, offsets, count, drawColour, static_cast<int>(index),
                       inkOnly_ ? &slots[index].ink : nullptr);
}

HRESULT D3DFont::Draw(int x, int y, const D3DXVECTOR2* offsets, UINT offsetCount, const char* text, int) {
  IDirect3DDevice9* device = g_d3dApp ? g_d3dApp->device : nullptr;
  IDirect3DSurface9* target = nullptr;
  D3DSURFACE_DESC desc;
  HRESULT hr = device ? device->GetRenderTarget(0, &target) : E_FAIL;
  if (SUCCEEDED(hr)) {
    hr = target->GetDesc(&desc);
    target->Release();
  }
  if (FAILED(hr)) {
    LogPrint("%s: %s", "D3DFont::Draw", ResultName(hr));
    return hr;
  }
  // A font whose creation failed has no glyphs to draw.
  if (x > static_cast<int>(desc.Width) || y > static_cast<int>(desc.Height) || !text || glyphRects.empty())
    return S_OK;
  // The ASCII sheet is rendered when the font first draws, not when it is made.
  RenderSheet();
  clip_[0] = clip_[1] = 0;
  clip_[2] = static_cast<float>(desc.Width);
  clip_[3] = static_cast<float>(desc.Height);
  inkOnly_ = BlankTexelsLeaveTarget(device, offsets, offsetCount);
  oneQuad_ = antialiased && (sheetThick_ || cacheThick_) && OneQuadComposesBothPasses(device);
  // New glyphs of the text are rendered on the glyph workers meanwhile; the batch goes with the Draw.
  RenderAhead(text);
  struct AheadEnd {
    D3DFont* font;
    ~AheadEnd() {
      font->ahead_.reset();
      font->aheadIndex_.clear();
    }
  } aheadEnd{this};

  D3DCOLOR current = colour;
  D3DCOLOR iconColour = (flags & D3DFONT_GREYICONS) ? ColorToGrey(current) : current | 0x00FFFFFFu;
  const float lineStart = static_cast<float>(x);
  float penX = lineStart, penY = static_cast<float>(y);
  const float lineStep = static_cast<float>(SpaceRect().bottom - SpaceRect().top);
  HRESULT last = S_OK;
  const char* p = text;
  while (*p) {
    if (FAILED(last)) {
      LogPrint("%s: %s", "D3DFont::Draw", ResultName(last));
      return last;
    }
    auto c = static_cast<unsigned char>(*p);
    if (c == '\r' || c == '\n') {
      // Lines that rasterised new glyphs are drawn every few lines, so that the device draws
      // them while the next lines' glyphs are rasterised (all at the end would wait for all).
      if (freshGlyphs_ && pending_.size() >= kFreshQuadsPerDraw) last = FlushQuads();
      p += (c == '\r' && p[1] == '\n') ? 2 : 1;
      penX = lineStart;
      penY += lineStep;
      continue;
    }
    if (c == '[') {
      DWORD value;
      bool empty;
      p = ReadTag(p + 1, &value, &empty);
      if (empty) {
        current = colour;
      } else {
        current = (value == 0 || (flags & D3DFONT_NOCOLORTAGS)) ? colour : TagColour(value, colour);
        iconColour = (flags & D3DFONT_GREYICONS) ? ColorToGrey(current) : current | 0x00FFFFFFu;
      }
      continue;
    }
    if (c == '{') {
      DWORD icon;
      bool empty;
      p = ReadTag(p + 1, &icon, &empty);
      D3DFontIcons sheetIcons = icons ? *icons : D3D_DefaultFontIcons();
      if (!sheetIcons.texture) continue;
      if (!(flags & D3DFONT_NOICONS)) {
        last = FlushQuads();  // the glyphs before the icon go first
        if (FAILED(last)) continue;
        float side = static_cast<float>(std::min(cellWidth, cellHeight));
        for (UINT i = 0; i < offsetCount; ++i) {
          float left = std::floor((static_cast<float>(cellWidth) - side) * 0.5f + offsets[i].x + penX + 0.5f);
          float top = std::floor((static_cast<float>(cellHeight) - side) * 0.5f + offsets[i].y + penY + 0.5f);
          float square[4] = {left, top, left + side, top + side};
          sheetIcons.Draw(square, icon, iconColour);
        }
      }
      penX += static_cast<float>(cellWidth);
      continue;
    }
    if (c == '\\') {
      ++p;
      c = static_cast<unsigned char>(*p);
      if (!c) break;
    }
    if (IsLead(c) && p[1]) {
      UINT code = c | (static_cast<UINT>(static_cast<unsigned char>(p[1])) << 8);
      if (IsShiftJis()) last = DrawCachedGlyph(code, penX, penY, offsets, offsetCount, current);
      penX += static_cast<float>(cellWidth);
      p += 2;
      continue;
    }
    ++p;
    if (IsSheetCharacter(c)) {
      last = sheet ? DrawSheetGlyph(c, penX, penY, offsets, offsetCount, current)
                   : DrawCachedGlyph(c, penX, penY, offsets, offsetCount, current);
      const RECT& r = glyphRects[c - kD3dFontDrawFirstSheetCharacter];
      penX += IsShiftJis() ? static_cast<float>(cellWidth) * 0.5f : static_cast<float>(r.right - r.left - 2);
    } else if (c >= 0x80 && IsShiftJis()) {
      // Half-width katakana and other single bytes have no place on the sheet: they come
      // from the glyph cache and take half a cell.
      last = DrawCachedGlyph(c, penX, penY, offsets, offsetCount, current);
      penX += static_cast<float>(cellWidth) * 0.5f;
    }
  }
  HRESULT flushed = FlushQuads();
  if (FAILED(flushed)) {
    LogPrint("%s: %s", "D3DFont::Draw", ResultName(flushed));
    return flushed;
  }
  return last;
}

const char* D3DFont::FitLine(const char* text, const char* end, float width, std::size_t byteLimit,
                             std::size_t* kept) const {
  *kept = 0;
  // A font without glyphs tells no widths: its lines keep their first `byteLimit` bytes.
  const bool measured = !glyphRects.empty();
  bool fits = true;  // characters still show
  const D3DFontIcons sheetIcons = icons ? *icons : D3D_DefaultFontIcons();
  float pen = 0.0f;
  const char* p = text;
  // The next character within the line: a lead byte at its end stands alone.
  auto next = [end](const char* q) {
    return IsLead(static_cast<unsigned char>(*q)) && q + 1 < end && q[1] ? q + 2 : q + 1;
  };
  while (p < end && *p) {
    const auto c = static_cast<unsigned char>(*p);
    if (c == '\r' || c == '\n') break;
    float advance = 0.0f;
    bool shows = false;  // the piece puts something on the target where the pen is
    if (c == '[' || c == '{') {
      // The tag's letters and digits, and the character that closes it (not the line's end).
      ++p;
      while (p < end && IsTagCharacter(static_cast<unsigned char>(*p))) ++p;
      if (p < end && *p) p = next(p);
      if (c == '{' && sheetIcons.texture) {
        advance = static_cast<float>(cellWidth);
        shows = !(flags & D3DFONT_NOICONS);
      }
    } else {
      unsigned char shown = c;
      if (c == '\\') {
        ++p;
        if (p >= end || !*p) break;
        shown = static_cast<unsigned char>(*p);
      }
      if (IsLead(shown) && p + 1 < end && p[1]) {
        advance = static_cast<float>(cellWidth);
        shows = IsShiftJis();
        p += 2;
      } else {
        ++p;
        if (IsSheetCharacter(shown) && measured) {
          const RECT& r = glyphRects[shown - kD3dFontDrawFirstSheetCharacter];
          advance = IsShiftJis() ? static_cast<float>(cellWidth) * 0.5f : static_cast<float>(r.right - r.left - 2);
          shows = true;
        } else if (shown >= 0x80 && IsShiftJis()) {
          advance = static_cast<float>(cellWidth) * 0.5f;
          shows = true;
        }
      }
    }
    if (fits && ((shows && pen >= width) || static_cast<std::size_t>(p - text) > byteLimit)) fits = false;
    if (fits) *kept = static_cast<std::size_t>(p - text);
    pen += advance;
  }
  return p;
}

std::string D3DFont::ShownText(const char* text, int width, int height, std::size_t byteLimit) const {
  std::string out;
  if (!text) return out;
  const char* end = text + std::strlen(text);
  const int step = std::max(LineStep(), 1);
  long y = 0;
  for (const char* p = text;;) {
    std::size_t kept = 0;
    const char* lineEnd = FitLine(p, end, static_cast<float>(width), byteLimit, &kept);
    out.append(p, kept);
    y += step;
    if (lineEnd >= end || y >= height) break;
    const std::size_t breakBytes = (*lineEnd == '\r' && lineEnd + 1 < end && lineEnd[1] == '\n') ? 2 : 1;
    out.append(lineEnd, breakBytes);
    p = lineEnd + breakBytes;
  }
  return out;
}

SIZE* D3DFont::MeasureText(SIZE* out, const char* text) {
  out->cx = out->cy = 0;
  if (!text || glyphRects.empty()) return out;
  float w = 0;
  int h = 0;
  const int lineStep = SpaceRect().bottom - SpaceRect().top;
  const char* p = text;
  while (*p) {
    auto c = static_cast<unsigned char>(*p);
    if (c == '\r' || c == '\n') {
      p += (c == '\r' && p[1] == '\n') ? 2 : 1;
      w = 0;
      h = 0;
      continue;
    }
    if (c == '[' || c == '{') {
      DWORD value;
      bool empty;
      p = ReadTag(p + 1, &value, &empty);
      if (c == '{' && (flags & D3DFONT_MEASUREICONS) && (icons ? icons->texture : D3D_DefaultFontIcons().texture))
        w += static_cast<float>(cellWidth);
      continue;
    }
    if (c == '\\') {
      ++p;
      c = static_cast<unsigned char>(*p);
      if (!c) break;
    }
    float margin = 0;
    if (IsLead(c) && p[1]) {
      w += static_cast<float>(cellWidth);
      p += 2;
    } else {
      ++p;
      if (IsShiftJis() && (IsSheetCharacter(c) || c >= 0x80)) {
        w += static_cast<float>(cellWidth) * 0.5f;
      } else if (IsSheetCharacter(c)) {
        const RECT& r = glyphRects[c - kD3dFontDrawFirstSheetCharacter];
        w += static_cast<float>(r.right - r.left - 2);
      }
      margin = 2;
    }
    out->cx = std::max(out->cx, static_cast<LONG>(w + margin));
    if (h < lineStep) {
      out->cy += lineStep - h;
      h = lineStep;
    }
  }
  return out;
}
