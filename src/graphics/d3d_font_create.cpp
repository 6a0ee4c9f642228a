// Font creation: the normalised record, the ASCII sheet laid out and rendered once, and the
// glyph-cache texture with its cell size.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "core/log.h"
#include "core/result_names.h"
#include "graphics/d3d_font.h"
#include "graphics/d3d_font_glyph.h"
#include "platform/result_codes.h"
#include "platform/text/text_font.h"

namespace {

constexpr int kFirstSheetCharacter = 0x20;
constexpr int kSheetCharacters = 95;
// The size search in Create doubles from 128 and tries no sheet larger than this; a layout that
// still does not fit leaves the font to the glyph cache.
constexpr UINT kLargestSheet = 16384;

struct MeasuredBox {
  int left = 0, top = 0, width = 0, height = 0;
};

// A character measured the way the sheet layout measures it: its range's integer bounds,
// or, when the range is empty (a space), the string's box.
bool MeasureSheetCharacter(platform::text::TextFont& font, char32_t c, MeasuredBox* out) {
  platform::text::TextBox box;
  if (font.MeasureRange(c, &box) != platform::text::Status::Ok) return false;
  if (box.width > 0 && box.height > 0) {
    // Rounding outward keeps partly covered pixels inside the box: left 1.3 and width 5.2 give
    // left 1 and width 7 - 1 = 6.
    int left = static_cast<int>(std::floor(box.left)), top = static_cast<int>(std::floor(box.top));
    *out = {left, top, static_cast<int>(std::ceil(box.left + box.width)) - left,
            static_cast<int>(std::ceil(box.top + box.height)) - top};
    return true;
  }
  if (font.MeasureString(c, &box) != platform::text::Status::Ok) return false;
  *out = {static_cast<int>(box.left), static_cast<int>(box.top), static_cast<int>(box.width + 0.5f),
          static_cast<int>(box.height + 0.5f)};
  return true;
}

// The sheet's format takes only the face and one number, so b is passed but ignored there. Names
// longer than 95 bytes are cut.
void NameTexture(D3DTexture* texture, const char* format, const char* face, int a, int b = 0) {
  char name[96];
  std::snprintf(name, sizeof name, format, face, a, b);
  texture->SetName(name);
}

}  // namespace

// Tries the formats in order and keeps the first texture whose top level really has the format
// asked for, since the texel writers are told the format to write. On success the caller holds the
// texture; on failure *slot is left as it was and the last error comes back.
HRESULT D3DFont::CreateGlyphTexture(D3DTexture** slot, UINT width, UINT height) {
  HRESULT hr = E_FAIL;
  for (D3DFORMAT format : {D3DFMT_A8L8, D3DFMT_A4R4G4B4, D3DFMT_A8R8G8B8}) {
    D3DTexture* texture = nullptr;
    hr = D3D_CreateTexture(&texture, width, height, 0, format, D3DPOOL_MANAGED);
    if (FAILED(hr)) continue;
    D3DSURFACE_DESC desc;
    if (texture->texture && SUCCEEDED(texture->texture->GetLevelDesc(0, &desc)) && desc.Format == format) {
      *slot = texture;
      return S_OK;
    }
    texture->Release();
    hr = D3DERR_WRONGTEXTUREFORMAT;
  }
  return hr;
}

// A twin that already exists is kept, and *twin is written only on success. Without a twin,
// DrawGlyphQuad falls back to two quads for an opaque anti-aliased glyph.
bool D3DFont::MakeThickTwin(const D3DTexture* texture, D3DTexture** twin) {
  if (*twin) return true;
  if (!antialiased || !texture || !HasThickGlyphTexels(texture->format)) return false;
  D3DTexture* made = nullptr;
  D3DSURFACE_DESC desc;
  if (FAILED(D3D_CreateTexture(&made, texture->imageWidth, texture->imageHeight, 0, texture->format,
                               D3DPOOL_MANAGED)))
    return false;
  // The twin must lay its texels out as the glyph texture does.
  if (!made->texture || FAILED(made->texture->GetLevelDesc(0, &desc)) || desc.Format != texture->format ||
      made->textureWidth != texture->textureWidth || made->textureHeight != texture->textureHeight) {
    made->Release();
    return false;
  }
  *twin = made;
  return true;
}

D3DTexture* D3DFont::ThickTwin(const D3DTexture* texture) const {
  if (!texture) return nullptr;
  return texture == cache ? cacheThick_ : texture == sheet ? sheetThick_ : nullptr;
}

// One walk serves three uses: Create only searches for a size, BuildSheet places, RenderSheet
// places and draws. The member lineHeight grows to the tallest box and is kept between walks, so a
// later walk starts with rows already at full height.
HRESULT D3DFont::LayoutSheet(UINT width, UINT height, bool place, platform::text::GlyphBitmap* canvas) {
  const int w_limit = static_cast<int>(width), h_limit = static_cast<int>(height);
  const int gap = w_limit / 40 + 2;
  int penX = 0, penY = 0;
  for (int i = 0; i < kSheetCharacters; ++i) {
    MeasuredBox box;
    if (!MeasureSheetCharacter(*text_, static_cast<char32_t>(kFirstSheetCharacter + i), &box)) return E_FAIL;
    int w = box.width + 2;
    lineHeight = std::max(lineHeight, static_cast<UINT>(std::max(box.height, 0)));
    int line = static_cast<int>(lineHeight);
    // The gap is reserved before the wrap test: on a 256 wide sheet it is 256 / 40 + 2 = 8, so
    // with the pen at 240 a character of w = 9 reaches 257 and starts a new row.
    if (penX + gap + w > w_limit) {
      penY += line;
      penX = 0;
    }
    if (penY + line > h_limit) return D3DERR_MOREDATA;
    if (canvas) {
      // The box's own offset is taken back so that the ink starts one pixel right of the pen. The
      // draw position is not allowed below 0, and the rectangle below follows that case: with penX
      // 0 and box.left 3, drawX is 0, the ink starts at 3 and r.left becomes 2.
      float drawX = static_cast<float>(std::max(penX - box.left + 1, 0));
      float drawY = static_cast<float>(std::max(penY - box.top, 0));
      if (text_->Draw(static_cast<char32_t>(kFirstSheetCharacter + i), drawX, drawY, *canvas) !=
          platform::text::Status::Ok)
        return E_FAIL;
    }
    if (place) {
      RECT& r = glyphRects[i];
      r.left = penX + std::max(box.left - penX - 1, 0);
      r.top = penY + std::max(box.top - penY, 0);
      // w includes two columns of margin, which is why Draw and MeasureText subtract 2 from the
      // rectangle's width to get the advance.
      r.right = r.left + w;
      r.bottom = r.top + box.height;
      penY = r.top;
    }
    penX += gap + w;
  }
  return S_OK;
}

HRESULT D3DFont::Create(const LOGFONTA* given, UINT cacheSize, DWORD newFlags) {
  if (!g_d3dApp || !g_d3dApp->device) {
    LogPrint("%s: %s", "D3DFont::Create", ResultName(E_FAIL));
    return E_FAIL;
  }
  flags = newFlags;
  record = *given;
  // A negative height is a character height in LOGFONT, so only its size counts: -24 with width 0
  // becomes height 24, width 12.
  record.lfHeight = std::abs(record.lfHeight);
  if (record.lfWidth == 0) record.lfWidth = record.lfHeight / 2;
  antialiased = record.lfQuality != NONANTIALIASED_QUALITY;
  renderingHint = antialiased ? 4 : 1;
  if (antialiased) record.lfQuality = ANTIALIASED_QUALITY;

  platform::text::FontRequest request;
  request.face = record.lfFaceName;
  request.em = record.lfHeight;
  request.bold = record.lfWeight >= 600;
  request.italic = record.lfItalic != 0;
  request.antialias = antialiased;
  platform::text::Status status = platform::text::Status::Ok;
  text_ = platform::text::TextFont::Create(request, &status);
  if (!text_) {
    HRESULT hr = status == platform::text::Status::OutOfMemory ? E_OUTOFMEMORY : E_FAIL;
    LogPrint("%s: %s", "D3DFont::Create", ResultName(hr));
    return hr;
  }

  // Doubles the side until all characters fit: 128, 256, 512 and so on. Any result other than
  // D3DERR_MOREDATA ends the search, so a measuring failure also leads to the glyph cache.
  UINT size = 128;
  HRESULT layout;
  while ((layout = LayoutSheet(size, size, false, nullptr)) == D3DERR_MOREDATA && size < kLargestSheet) size *= 2;
  // BuildSheet and UseGlyphCacheOnly write these rectangles by index, so they must exist first.
  // Draw and MeasureText take an empty vector as a font without glyphs.
  glyphRects.assign(kSheetCharacters, RECT{});

  const D3DCAPS9& caps = g_d3dApp->caps;
  if (layout == S_OK && size <= caps.MaxTextureWidth && size <= caps.MaxTextureHeight && !(flags & D3DFONT_NOSHEET))
    BuildSheet(size, given->lfHeight);

  // Must be stored before the cache is set up, which reads both. They are also needed later, when
  // RenderSheet gives up the sheet during a Draw.
  givenRecord_ = *given;
  cacheSize_ = cacheSize;
  return sheet ? SetUpGlyphCache() : UseGlyphCacheOnly();
}

HRESULT D3DFont::UseGlyphCacheOnly() {
  int largest = 0;
  for (int i = 0; i < kSheetCharacters; ++i) {
    MeasuredBox box;
    if (!MeasureSheetCharacter(*text_, static_cast<char32_t>(kFirstSheetCharacter + i), &box)) continue;
    // The rectangle no longer points into a texture and serves only for widths and the line step.
    // The 2 keeps the advance rule of the sheet: a box 7 wide gives 9, and 9 - 2 advances by 7.
    glyphRects[i] = RECT{0, 0, box.width + 2, box.height};
    largest = std::max(largest, box.height);
  }
  return SetUpGlyphCache(largest);
}

// Does nothing for a font that has a sheet and is not Shift-JIS, or when the cache already exists;
// its cell size and cached glyphs then stay, even if the sheet is dropped later.
HRESULT D3DFont::SetUpGlyphCache(int largest) {
  const LOGFONTA* given = &givenRecord_;
  if ((IsShiftJis() || !sheet) && !cache) {
    HRESULT hr = CreateGlyphTexture(&cache, cacheSize_, cacheSize_);
    if (FAILED(hr)) {
      LogPrint("%s: %s", "D3DFont::Create", ResultName(hr));
      return hr;
    }
    NameTexture(cache, "SJIS:%s( %d, %d )", given->lfFaceName, given->lfWidth, given->lfHeight);
    MakeThickTwin(cache, &cacheThick_);
    // The cell follows the record as the caller gave it; a negative (character) height
    // counts by its size, as the font itself does.
    int width = std::abs(given->lfWidth), height = std::abs(given->lfHeight);
    // A double-byte character takes two widths. Width 12 and height 24 give a 24 x 24 cell, and a
    // 512 cache then holds 21 * 21 = 441 slots; the extra bold column makes it 20 * 21 = 420.
    cellWidth = width ? 2 * width : height;
    cellHeight = std::max(height, largest);
    if (given->lfWeight == FW_BOLD) cellWidth += 1;
    if (given->lfItalic) {
      platform::text::TextBox box;
      if (text_->MeasureString(U'\u3000', &box) == platform::text::Status::Ok)
        cellWidth += static_cast<int>(0.25f * box.width);
    }
    // Guards the divisions. With a zero cell side, or a cell larger than the texture, there are no
    // slots and DrawCachedGlyph draws nothing.
    if (cellWidth > 0 && cellHeight > 0)
      slotCount = (cacheSize_ / static_cast<UINT>(cellWidth)) * (cacheSize_ / static_cast<UINT>(cellHeight));
    slots.assign(slotCount, D3DFontSlot{});
    // The directory holds slot indices, so it starts afresh together with the slots.
    slotOfCode_.clear();
    slotOrder_.clear();
    firstUnfilled_ = 0;
    cachings_ = 0;
    lineHeight = std::max(lineHeight, static_cast<UINT>(cellHeight));
  }
  return S_OK;
}

// Reports through the sheet member alone: Create tests it afterwards to choose between the sheet
// and the glyph cache.
void D3DFont::BuildSheet(UINT size, int givenHeight) {
  if (FAILED(CreateGlyphTexture(&sheet, size, size))) return;
  NameTexture(sheet, "ANSI:%s(%d)", record.lfFaceName, givenHeight);
  // The places are known now (measuring and drawing give the same layout); the glyphs are
  // rendered onto the sheet when the font first draws.
  if (FAILED(LayoutSheet(size, size, true, nullptr))) {
    ReleaseHeldTexture(sheet);
    return;
  }
  sheetSize_ = size;
  sheetRendered_ = false;
}

bool D3DFont::RenderSheet() {
  if (!sheet || sheetRendered_) return sheet != nullptr;
  // Set before the work, so the rendering is tried only once.
  sheetRendered_ = true;
  platform::text::GlyphBitmap canvas(static_cast<int>(sheetSize_), static_cast<int>(sheetSize_));
  D3DLOCKED_RECT locked;
  // The characters are placed again while being drawn, because SetUpGlyphCache may have raised
  // lineHeight since BuildSheet and so moved the rows; the rectangles must match what is on the
  // canvas.
  bool ok = SUCCEEDED(LayoutSheet(sheetSize_, sheetSize_, true, &canvas)) && sheet->texture &&
            SUCCEEDED(sheet->texture->LockRect(0, &locked, nullptr, 0));
  if (ok) {
    WriteGlyphTexels(sheet->format, canvas.pixels.data(), canvas.width, canvas.width, canvas.height, locked.pBits,
                     locked.Pitch);
    D3DLOCKED_RECT thick;
    // The twin is computed from the sheet's freshly written texels, so the sheet stays locked
    // until that is done.
    if (MakeThickTwin(sheet, &sheetThick_) && SUCCEEDED(sheetThick_->texture->LockRect(0, &thick, nullptr, 0))) {
      ThickenGlyphTexels(sheet->format, locked.pBits, locked.Pitch, canvas.width, canvas.height, thick.pBits,
                         thick.Pitch);
      sheetThick_->texture->UnlockRect(0);
    } else {
      ReleaseHeldTexture(sheetThick_);
    }
    sheet->texture->UnlockRect(0);
    return true;
  }
  // The sheet cannot be filled: every character goes through the glyph cache instead.
  LogPrint("%s: %s \"%s\"", "D3DFont::RenderSheet", ResultName(E_FAIL), record.lfFaceName);
  ReleaseHeldTexture(sheet);
  // Replaces the sheet rectangles with measured boxes and makes the cache if there is none, so
  // that DrawSheetGlyph can go on with DrawCachedGlyph in the same Draw.
  UseGlyphCacheOnly();
  return false;
}
