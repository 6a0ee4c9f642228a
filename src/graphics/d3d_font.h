// The font system: every text of the game is drawn with a D3DFont. A font keeps the 95
// printable ASCII characters pre-rendered on one sheet texture and renders every other
// character (above all the double-byte Shift-JIS characters) on demand into the slots of a
// glyph-cache texture; glyphs are then drawn as textured quads. Drawing understands the
// program's inline markup: "[rrggbb]" colours, "{n}" icons from an icon sheet, "\" escapes
// and CR/LF line breaks. Fonts are shared through a registry keyed by their creation record
// and guarded by the font lock.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "graphics/d3d_texture.h"
#include "platform/gpu/d3dx_math.h"
#include "platform/win_types.h"

namespace platform::text {
class GlyphBatch;
class TextFont;
struct GlyphBitmap;
}

// Creation flags of a font.
constexpr DWORD D3DFONT_NOSHEET = 0x1;          // every character goes through the glyph cache
constexpr DWORD D3DFONT_NOCOLORTAGS = 0x100;    // colour tags keep the font colour
constexpr DWORD D3DFONT_NOICONS = 0x200;        // icons advance the pen but are not drawn
constexpr DWORD D3DFONT_GREYICONS = 0x400;      // icons take the grey level of the text colour
constexpr DWORD D3DFONT_MEASUREICONS = 0x10000; // MeasureText counts icons

// An icon sheet: square icons in a grid, icon n at column n mod columns, row n / columns.
struct D3DFontIcons {
  D3DTexture* texture = nullptr;
  int columns = 16;
  int rows = 16;
  int iconSize = 16;
  // square is {left, top, right, bottom} in screen pixels.
  HRESULT Draw(const float* square, UINT icon, D3DCOLOR colour) const;
};

// A cell of the glyph cache. Its age (D3DFont::SlotAge) starts at 0x7FFE when the glyph is
// rendered and drops by one with every later caching; 0 means free.
struct D3DFontSlot {
  std::uint64_t cachedAt = 0;  // the font's caching count when filled; 0: never filled
  UINT code = 0;  // the character's bytes as they stand in the text, the first in the low byte
  RECT rect{};
  RECT ink{};  // the part of the cell whose texels are not blank (empty when none is)
};

class D3DFont {
 public:
  // Joins the font list with a count of 1.
  D3DFont();
  ~D3DFont();
  D3DFont(const D3DFont&) = delete;
  D3DFont& operator=(const D3DFont&) = delete;

  int Release();
  HRESULT Create(const LOGFONTA* record, UINT cacheSize, DWORD flags);
  // Draws the text with its top-left at (x, y) once for every offset (the sixth argument is
  // not used). Outlines and shadows are a first call with several offsets in a dark colour.
  HRESULT Draw(int x, int y, const D3DXVECTOR2* offsets, UINT offsetCount, const char* text, int unused = 1);
  // Draw at (x, y) with the single offset (0, 0), as menus and balloons draw their lines.
  static HRESULT DrawAt(D3DFont* font, int x, int y, const char* text);
  SIZE* MeasureText(SIZE* out, const char* text);
  // Of one line of text, from `text` to `end`, a CR or a LF: the bytes (*kept) that a Draw
  // from a pen at 0 shows left of `width` pixels, that is every character, icon and tag before
  // the first character or icon that starts at or past it, and no more than `byteLimit`
  // bytes. Answers where the line ends (its CR or LF, or `end`), read as Draw reads it (a tag
  // or an escape may take a CR). A text that no Draw shows answers *kept = 0.
  // How far a CR or LF moves Draw's pen down (0 for a font without glyphs).
  int LineStep() const { return glyphRects.empty() ? 0 : static_cast<int>(SpaceRect().bottom - SpaceRect().top); }
  // What of a text a Draw at (0, 0) shows on a `width` x `height` target: each line (at CR,
  // LF or CR LF, kept as they stand) cut by FitLine, and no line that starts at or below the
  // bottom. A text that fits comes back whole. The whole text is read once; what comes back
  // is bounded by the target.
  std::string ShownText(const char* text, int width, int height, std::size_t byteLimit) const;
  const char* FitLine(const char* text, const char* end, float width, std::size_t byteLimit,
                      std::size_t* kept) const;
  // Gives the font its own icon sheet (10 x 10 icons of 24 pixels) from a picture.
  bool SetIcons(const char* path);

  // The glyph cache: the slot that now holds the character (evicting the oldest).
  UINT CacheGlyph(UINT code);
  // Caches the characters of `text` that the cache lacks (up to half its slots) before
  // anything of it is drawn: a text drawn in several Draws (a page, line by line) then sends
  // the cache texture to the device once, where a glyph cached between two Draws makes the
  // device finish the Draws before it first.
  void PrecacheGlyphs(const char* text);
  // The slot's age: 0 when free, else 0x7FFE less the cachings since it was filled.
  int SlotAge(UINT index) const;
  HRESULT DrawSheetGlyph(int character, float x, float y, const D3DXVECTOR2* offsets, UINT count, D3DCOLOR colour);
  HRESULT DrawCachedGlyph(UINT code, float x, float y, const D3DXVECTOR2* offsets, UINT count, D3DCOLOR colour);
  static HRESULT CreateGlyphTexture(D3DTexture** slot, UINT width, UINT height);
  // The thickened twin of the sheet or the cache (null for any other texture or none).
  D3DTexture* ThickTwin(const D3DTexture* texture) const;

  bool IsShiftJis() const { return record.lfCharSet == SHIFTJIS_CHARSET; }

  int refCount = 1;
  D3DTexture* sheet = nullptr;  // "ANSI:%s(%d)"
  D3DTexture* cache = nullptr;  // "SJIS:%s( %d, %d )"
  LOGFONTA record{};
  D3DCOLOR colour = 0xFFFFFFFF;
  UINT lineHeight = 0;
  int renderingHint = 0;  // 1 one bit per pixel, 4 anti-aliased
  bool antialiased = false;
  DWORD flags = 0;
  std::vector<RECT> glyphRects;  // 0x20…0x7E
  int cellWidth = 0, cellHeight = 0;
  UINT slotCount = 0;
  std::vector<D3DFontSlot> slots;
  D3DFontIcons* icons = nullptr;  // own sheet, or null for the default one

 private:
  // The sheet layout of the ASCII characters; placing fills the glyph rectangles, a canvas
  // gets the characters drawn. D3DERR_MOREDATA when they do not fit.
  HRESULT LayoutSheet(UINT width, UINT height, bool place, platform::text::GlyphBitmap* canvas);
  // Makes the sheet texture and places the characters on it; on any failure the font has no
  // sheet. The characters are rendered onto it by RenderSheet, when the font first draws.
  void BuildSheet(UINT size, int givenHeight);
  // Renders the placed characters onto the sheet once; when that fails the sheet goes and
  // every character is drawn through the glyph cache. False when the font has no sheet.
  bool RenderSheet();
  // Without a sheet: each character's rectangle is its measured box, and the glyph cache
  // holds them all.
  HRESULT UseGlyphCacheOnly();
  // The glyph cache a Shift-JIS font, or a font without a sheet, needs (made once), its cell
  // sized for the tallest measured character.
  HRESULT SetUpGlyphCache(int largest = 0);
  // `ink`, when given, is the part of `source` that is not blank: a quad drawn one texel to
  // a pixel and not clipped covers that alone (see inkOnly_).
  HRESULT DrawGlyphQuad(const RECT& source, D3DTexture* texture, float x, float y, const D3DXVECTOR2* offsets,
                        UINT count, D3DCOLOR colour, int slot = -1, const RECT* ink = nullptr);
  const RECT& SpaceRect() const { return glyphRects[0]; }
  // Makes `twin` as the thickened twin of the glyph texture when the font is anti-aliased
  // and the format has one; false when it has none.
  bool MakeThickTwin(const D3DTexture* texture, D3DTexture** twin);

  // Glyph quads of the Draw in progress wait here, in order, and go to the device together:
  // changing the cache texture between draws would make the device wait for each draw.
  // A slot about to be given up while a waiting quad still shows it sends them first.
  struct PendingQuad {
    D3DTexture* texture;
    D3DTextureQuad quad;
    int slot;  // the cache slot shown, or -1
  };
  HRESULT FlushQuads();
  // Starts rendering the text's characters that the glyph cache lacks on the glyph workers
  // (when there are enough of them to share); CacheGlyph then takes them from there.
  void RenderAhead(const char* text);
  // The codes of the text's characters that Draw takes from the glyph cache and that are not
  // there now, in their order (aheadIndex_ holds each one's place).
  std::vector<UINT> UncachedCodes(const char* text);
  // Renders the codes on the glyph workers (when there are enough of them to share).
  void StartAhead(const std::vector<UINT>& codes);
  // The slot the glyph cache gives up next: the first free one, else the one filled longest ago.
  UINT ChooseSlot();

  // The glyph cache's directory in constant time: the slot of each cached code, the filled
  // slots from the oldest to the newest, and the first slot never filled.
  std::uint64_t cachings_ = 0;
  std::unordered_map<UINT, UINT> slotOfCode_;
  std::deque<UINT> slotOrder_;
  UINT firstUnfilled_ = 0;
  std::vector<std::uint8_t> quadVertices_;  // the batch FlushQuads sends

  // The text engine's font, kept from creation for the glyph cache.
  std::unique_ptr<platform::text::TextFont> text_;
  LOGFONTA givenRecord_{};  // the record as Create was given it
  UINT cacheSize_ = 0;
  UINT sheetSize_ = 0;
  bool sheetRendered_ = true;
  float clip_[4] = {};  // the render target of the Draw in progress
  // The device's states of the Draw in progress leave the target as it is where a glyph
  // quad shows blank texels, so cached glyphs are drawn over their ink alone.
  bool inkOnly_ = false;
  // Twins of the sheet and the cache whose texels hold the alpha that an opaque
  // anti-aliased glyph's two passes compose (see ThickGlyphTexel): where the device's states
  // blend a quad of them over the target as the two passes would (oneQuad_, for the Draw in
  // progress), such a glyph is one quad.
  D3DTexture* sheetThick_ = nullptr;
  D3DTexture* cacheThick_ = nullptr;
  bool oneQuad_ = false;
  std::vector<PendingQuad> pending_;
  std::vector<D3DTextureQuad> run_;  // consecutive pending quads of one texture
  std::vector<char> slotPending_;
  // The Draw's characters rendered ahead, and each one's place in that batch by code.
  std::unique_ptr<platform::text::GlyphBatch> ahead_;
  std::unordered_map<UINT, std::size_t> aheadIndex_;
  // A glyph was rasterised into the cache since the pending quads last went out.
  bool freshGlyphs_ = false;
};

std::recursive_mutex& D3D_FontLock();
// The shared font for a record, or a new one (which stays in `out` also when creation fails).
HRESULT D3D_GetFont(D3DFont** out, const LOGFONTA* record, UINT cacheSize, DWORD flags);
void D3D_ReleaseAllFonts();
bool D3D_SetDefaultFontIcons(const char* path, int columns, int rows, int iconSize);
void D3D_ClearDefaultFontIcons();
// The default sheet's source path, or null when it has no texture.
const char* D3D_GetDefaultFontIcons(int* columns, int* rows, int* iconSize);
// A copy of the default icon sheet ({no texture, 16, 16, 16} until one is set).
D3DFontIcons D3D_DefaultFontIcons();
// A snapshot of the font list in creation order.
std::vector<D3DFont*> D3D_FontList();

// The HSL lightness of the colour in red, green and blue; alpha kept.
D3DCOLOR ColorToGrey(D3DCOLOR colour);
