// The texture record of the whole game: a reference-counted wrapper around one device
// texture that remembers how it was made, so that textures loaded from the same file are
// shared by path, and default-pool textures survive a device reset through a
// system-memory copy. Also the pre-transformed quad drawing every 2D part uses.
#pragma once

#include <cstdint>
#include <vector>

#include "graphics/d3d_application.h"

struct DecodedPicture;

class D3DTexture {
 public:
  // Joins the texture list with a count of 1.
  D3DTexture();
  ~D3DTexture();
  D3DTexture(const D3DTexture&) = delete;
  D3DTexture& operator=(const D3DTexture&) = delete;

  // Drops one reference; destroys the record at zero and returns the new count.
  int Release();
  HRESULT SetName(const char* newName);

  // Each creation first releases the current texture.
  HRESULT Create(UINT width, UINT height, DWORD usage, D3DFORMAT format, D3DPOOL pool);
  // An empty texture of exactly width x height, without the power-of-two square Create makes
  // (for whole-frame copies, where the square would be mostly unused memory).
  HRESULT CreateExact(UINT width, UINT height, DWORD usage, D3DFORMAT format, D3DPOOL pool);
  HRESULT Create(const void* data, UINT size, DWORD usage, D3DFORMAT format, D3DPOOL pool, DWORD filter,
                 D3DCOLOR colourKey);
  HRESULT Create(const char* path, DWORD usage, D3DFORMAT format, D3DPOOL pool, DWORD filter, D3DCOLOR colourKey);

  HRESULT Backup();
  HRESULT Restore();

  HRESULT Load(const void* data, UINT size, const RECT* destination);
  HRESULT LoadAt(const char* path, int x, int y);
  HRESULT ColorFill(const RECT* rect, D3DCOLOR colour);

  // One quad (triangle strip of four vertices); for no texture see D3D_DrawTexturePrimitive.
  HRESULT DrawPrimitive(DWORD fvf, const void* vertices, UINT stride);
  // destination/source are {left, top, right, bottom}; source in image pixels or null (whole texture).
  HRESULT DrawQuad(const float* destination, const float* source, D3DCOLOR colour);
  // DrawQuad with the source defaulting to the whole image.
  HRESULT Draw(const float* destination, const float* source, D3DCOLOR colour);

  int refCount = 1;
  int createdEmpty = 0;
  char* sourcePath = nullptr;
  char* name = nullptr;
  IDirect3DTexture9* texture = nullptr;
  IDirect3DTexture9* backup = nullptr;
  DWORD usage = 0;
  D3DFORMAT format = D3DFMT_UNKNOWN;
  D3DPOOL pool = D3DPOOL_DEFAULT;
  DWORD filter = 0;
  UINT textureWidth = 0, textureHeight = 0;
  UINT imageWidth = 0, imageHeight = 0;
  UINT sourceWidth = 0, sourceHeight = 0;

 private:
  // Create from a file's bytes, with the picture a worker decoded from them (or null).
  HRESULT CreateFrom(const void* data, UINT size, DecodedPicture* decoded, DWORD usage, D3DFORMAT format,
                     D3DPOOL pool, DWORD filter, D3DCOLOR colourKey);
  void ReleaseTexture();
  HRESULT CreateEmpty(UINT width, UINT height, UINT levelWidth, UINT levelHeight, DWORD usage, D3DFORMAT format,
                      D3DPOOL pool);
  const char* LogName() const { return name ? name : "no name"; }
};

// Load settings read by every load: size divisor (default 1) and mip levels (default 1).
extern UINT g_textureSizeDivisor;
extern UINT g_textureMipLevels;
// The size divisor for the loads of a scope, back to 1 when the scope ends.
struct TextureSizeDivisorScope {
  explicit TextureSizeDivisorScope(UINT divisor) { g_textureSizeDivisor = divisor; }
  ~TextureSizeDivisorScope() { g_textureSizeDivisor = 1; }
  TextureSizeDivisorScope(const TextureSizeDivisorScope&) = delete;
  TextureSizeDivisorScope& operator=(const TextureSizeDivisorScope&) = delete;
};
// The cursor code's software-cursor texture (it owns it; null when there is none).
extern D3DTexture* g_softwareCursorTexture;

void ReleaseHeldTexture(D3DTexture*& holder);
char* D3D_DuplicateString(const char* text);
HRESULT D3D_CreateTexture(D3DTexture** out, UINT width, UINT height, DWORD usage, D3DFORMAT format, D3DPOOL pool);
// D3D_CreateTexture through CreateExact.
HRESULT D3D_CreateExactTexture(D3DTexture** out, UINT width, UINT height, DWORD usage, D3DFORMAT format,
                               D3DPOOL pool);
// Flags bit 0: a private copy (no sharing by path).
HRESULT D3D_LoadTexture(const char* path, D3DTexture** out, DWORD flags, DWORD usage, D3DFORMAT format,
                        D3DPOOL pool, DWORD filter, D3DCOLOR colourKey);
HRESULT D3D_CreateTextureFromMemory(const void* data, UINT size, D3DTexture** out, D3DFORMAT format);
// Flags bit 0: skip textures made empty. Format 0 and filter 1 match any. Adds no reference.
D3DTexture* D3D_FindTexture(const char* path, DWORD flags, D3DFORMAT format, DWORD filter);
HRESULT D3D_DrawSoftwareCursor(int x, int y);
// The drawing of a possibly null record (no texture bound), as the members do it.
HRESULT D3D_DrawTexturePrimitive(D3DTexture* texture, DWORD fvf, const void* vertices, UINT stride);
HRESULT D3D_DrawTextureQuad(D3DTexture* texture, const float* destination, const float* source, D3DCOLOR colour);
// Many quads of one texture in one draw, each as D3D_DrawTextureQuad draws it (the same
// corners and triangles, in order); scratch holds the vertices between calls.
struct D3DTextureQuad {
  float destination[4];
  float source[4];
  D3DCOLOR colour;
};
HRESULT D3D_DrawTextureQuads(D3DTexture* texture, const D3DTextureQuad* quads, UINT count,
                             std::vector<std::uint8_t>* scratch);

// The reset and teardown steps of the texture list (D3DApplication).
void D3D_LoseDefaultPoolTextures();
HRESULT D3D_RestoreDefaultPoolTextures();
void D3D_ReleaseAllTextures();
// A snapshot of the texture list in creation order.
std::vector<D3DTexture*> D3D_TextureList();
