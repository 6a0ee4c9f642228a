// Font lifetime, the font registry and the icon sheets.
#include "graphics/d3d_font.h"

#include <algorithm>
#include <cstring>

#include "graphics/d3d_object_registry.h"
#include "platform/gpu/d3dx_texture.h"
#include "platform/text/glyph_workers.h"
#include "platform/text/text_font.h"

namespace {

using Fonts = D3DObjectRegistry<D3DFont, D3D_FontLock>;

// Built on first use and shared by the default-icon functions below, which take the font lock
// before touching it.
D3DFontIcons& DefaultIcons() {
  static D3DFontIcons icons;
  return icons;
}

D3DTexture* LoadIconTexture(const char* path) {
  D3DTexture* texture = nullptr;
  if (FAILED(D3D_LoadTexture(path, &texture, 0, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_FILTER_NONE, 0)))
    return nullptr;
  return texture;
}

void FreeIcons(D3DFontIcons*& icons) {
  if (!icons) return;
  ReleaseHeldTexture(icons->texture);
  delete icons;
  icons = nullptr;
}

}  // namespace

// Recursive because D3D_ReleaseAllFonts holds it while calling D3D_ClearDefaultFontIcons, which
// takes it again.
std::recursive_mutex& D3D_FontLock() {
  static std::recursive_mutex lock;
  return lock;
}

D3DFont::D3DFont() {
  // Fonts pass no lose or restore hook and register only for the teardown.
  D3D_RegisterObjectHooks(D3DObjectKind::Fonts, {nullptr, nullptr, D3D_ReleaseAllFonts});
  Fonts::Add(this);
}

D3DFont::~D3DFont() {
  std::lock_guard lock(D3D_FontLock());
  FreeIcons(icons);
  ReleaseHeldTexture(sheet);
  ReleaseHeldTexture(cache);
  ReleaseHeldTexture(sheetThick_);
  ReleaseHeldTexture(cacheThick_);
  Fonts::Remove(this);
}

int D3DFont::Release() { return D3D_ReleaseReference(this); }

bool D3DFont::SetIcons(const char* path) {
  std::lock_guard lock(D3D_FontLock());
  // The old sheet goes before the new one is loaded, so a failed load leaves the font without
  // icons.
  FreeIcons(icons);
  D3DTexture* texture = LoadIconTexture(path);
  if (!texture) return false;
  // Ten columns and ten rows of 24-pixel cells, which is a sheet of 240x240 pixels.
  icons = new D3DFontIcons{texture, 10, 10, 24};
  return true;
}

HRESULT D3DFontIcons::Draw(const float* square, UINT icon, D3DCOLOR colour) const {
  // A sheet described with no columns has no cells to pick from.
  if (columns <= 0 || !g_d3dApp || !g_d3dApp->device) return S_OK;
  // Point sampling keeps an icon sharp when it is drawn at its own width; at another width linear
  // filtering smooths the scaling. Both sampler states stay set afterwards.
  DWORD filter = static_cast<float>(iconSize) == square[2] - square[0] ? D3DTEXF_POINT : D3DTEXF_LINEAR;
  g_d3dApp->device->SetSamplerState(0, D3DSAMP_MINFILTER, filter);
  g_d3dApp->device->SetSamplerState(0, D3DSAMP_MAGFILTER, filter);
  auto cols = static_cast<UINT>(columns);
  float size = static_cast<float>(iconSize);
  // Cells are numbered left to right, then down. With 10 columns of 24 pixels, icon 23 is column
  // 3, row 2, giving the source rectangle {72, 48, 96, 72}.
  float source[4] = {size * static_cast<float>(icon % cols), size * static_cast<float>(icon / cols), 0, 0};
  source[2] = source[0] + size;
  source[3] = source[1] + size;
  return D3D_DrawTextureQuad(texture, square, source, colour);
}

// Shares an existing font when the record and cache width match, adding a reference, and creates
// one otherwise. Fonts with their own icons are passed over, and a font that has no cache yet
// matches whatever size is asked for. The flags take no part in the match.
HRESULT D3D_GetFont(D3DFont** out, const LOGFONTA* record, UINT cacheSize, DWORD flags) {
  std::lock_guard lock(D3D_FontLock());
  for (D3DFont* font : Fonts::Items()) {
    if (font->icons) continue;
    if (font->cache && font->cache->imageWidth != cacheSize) continue;
    // Height through pitch-and-family (the first 28 bytes), compared as stored.
    if (std::memcmp(&font->record, record, offsetof(LOGFONTA, lfFaceName)) != 0) continue;
    // Compared as a string because bytes after the terminating zero may differ between equal
    // names.
    if (std::strcmp(font->record.lfFaceName, record->lfFaceName) != 0) continue;
    ++font->refCount;
    *out = font;
    return S_OK;
  }
  auto* font = new (std::nothrow) D3DFont();
  if (!font) return E_OUTOFMEMORY;
  *out = font;
  return font->Create(record, cacheSize, flags);
}

void D3D_ReleaseAllFonts() {
  std::lock_guard lock(D3D_FontLock());
  Fonts::ReleaseAll();
  D3D_ClearDefaultFontIcons();
}

std::vector<D3DFont*> D3D_FontList() { return Fonts::Snapshot(); }

bool D3D_SetDefaultFontIcons(const char* path, int columns, int rows, int iconSize) {
  std::lock_guard lock(D3D_FontLock());
  D3DTexture* texture = LoadIconTexture(path);
  D3DFontIcons& icons = DefaultIcons();
  ReleaseHeldTexture(icons.texture);
  // Stored even when loading failed: the grid numbers are then kept with a null texture and the
  // function returns false.
  icons = D3DFontIcons{texture, columns, rows, iconSize};
  return texture != nullptr;
}

void D3D_ClearDefaultFontIcons() {
  std::lock_guard lock(D3D_FontLock());
  ReleaseHeldTexture(DefaultIcons().texture);
  DefaultIcons() = D3DFontIcons{};
}

const char* D3D_GetDefaultFontIcons(int* columns, int* rows, int* iconSize) {
  std::lock_guard lock(D3D_FontLock());
  const D3DFontIcons& icons = DefaultIcons();
  if (columns) *columns = icons.columns;
  if (rows) *rows = icons.rows;
  if (iconSize) *iconSize = icons.iconSize;
  // The path is the texture's own string, so it is good only while that texture lives; replacing
  // or clearing the default sheet drops the reference held here.
  return icons.texture ? icons.texture->sourcePath : nullptr;
}

D3DFontIcons D3D_DefaultFontIcons() {
  std::lock_guard lock(D3D_FontLock());
  return DefaultIcons();
}

D3DCOLOR ColorToGrey(D3DCOLOR colour) {
  DWORD r = (colour >> 16) & 0xFF, g = (colour >> 8) & 0xFF, b = colour & 0xFF;
  // Lightness as the midpoint of the strongest and weakest channel, with alpha kept. 0xFF804020
  // has 128 and 32, so l = 80 and the result is 0xFF505050.
  DWORD l = (std::max({r, g, b}) + std::min({r, g, b})) / 2;
  return (colour & 0xFF000000u) | (l << 16) | (l << 8) | l;
}
