// The texture and surface utilities the graphics code is written against: image
// information, texture creation from picture files in memory (with the size, filter,
// colour-key and mip-map rules callers rely on), surface-to-surface and memory loads,
// mip-map filtering and saving surfaces as BMP, JPG or PNG files.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gpu/d3d9_device.h"
#include "platform/gpu/zeroed_bytes.h"
#include "platform/image/image.h"

constexpr UINT D3DX_DEFAULT = 0xFFFFFFFFu;
constexpr UINT D3DX_DEFAULT_NONPOW2 = 0xFFFFFFFEu;
constexpr UINT D3DX_FROM_FILE = 0xFFFFFFFDu;
constexpr D3DFORMAT D3DFMT_FROM_FILE = 0xFFFFFFFDu;

constexpr DWORD D3DX_FILTER_NONE = 1;
constexpr DWORD D3DX_FILTER_POINT = 2;
constexpr DWORD D3DX_FILTER_LINEAR = 3;
constexpr DWORD D3DX_FILTER_TRIANGLE = 4;
constexpr DWORD D3DX_FILTER_BOX = 5;
constexpr DWORD D3DX_FILTER_MIRROR = 0x70000;
constexpr DWORD D3DX_FILTER_DITHER = 0x80000;

constexpr DWORD D3DXIFF_BMP = 0;
constexpr DWORD D3DXIFF_JPG = 1;
constexpr DWORD D3DXIFF_TGA = 2;
constexpr DWORD D3DXIFF_PNG = 3;
constexpr DWORD D3DXIFF_DDS = 4;
constexpr DWORD D3DXIFF_DIB = 6;

struct D3DXIMAGE_INFO {
  UINT Width = 0, Height = 0, Depth = 1, MipLevels = 1;
  D3DFORMAT Format = D3DFMT_UNKNOWN;
  D3DRESOURCETYPE ResourceType = D3DRTYPE_TEXTURE;
  DWORD ImageFileFormat = D3DXIFF_BMP;
};

HRESULT D3DXGetImageInfoFromFileInMemory(const void* data, UINT size, D3DXIMAGE_INFO* info);
HRESULT D3DXCreateTexture(IDirect3DDevice9* device, UINT width, UINT height, UINT mip_levels, DWORD usage,
                          D3DFORMAT format, D3DPOOL pool, IDirect3DTexture9** texture);
// Width/height 0, D3DX_DEFAULT, D3DX_DEFAULT_NONPOW2 or D3DX_FROM_FILE take the file's size.
// With D3DX_FILTER_NONE the picture lands unscaled in the top-left corner; other filters
// stretch it over the texture. Pixels equal to a non-zero colour key become transparent black.
HRESULT D3DXCreateTextureFromFileInMemoryEx(IDirect3DDevice9* device, const void* data, UINT size, UINT width,
                                            UINT height, UINT mip_levels, DWORD usage, D3DFORMAT format,
                                            D3DPOOL pool, DWORD filter, DWORD mip_filter, D3DCOLOR colour_key,
                                            D3DXIMAGE_INFO* info, void* palette, IDirect3DTexture9** texture);
HRESULT D3DXCreateTextureFromFileInMemory(IDirect3DDevice9* device, const void* data, UINT size,
                                          IDirect3DTexture9** texture);
HRESULT D3DXLoadSurfaceFromFileInMemory(IDirect3DSurface9* destination, const void* palette,
                                        const RECT* destination_rect, const void* data, UINT size,
                                        const RECT* source_rect, DWORD filter, D3DCOLOR colour_key,
                                        D3DXIMAGE_INFO* info);
HRESULT D3DXLoadSurfaceFromSurface(IDirect3DSurface9* destination, const void* destination_palette,
                                   const RECT* destination_rect, IDirect3DSurface9* source,
                                   const void* source_palette, const RECT* source_rect, DWORD filter,
                                   D3DCOLOR colour_key);
HRESULT D3DXLoadSurfaceFromMemory(IDirect3DSurface9* destination, const void* destination_palette,
                                  const RECT* destination_rect, const void* source, D3DFORMAT source_format,
                                  UINT source_pitch, const void* source_palette, const RECT* source_rect,
                                  DWORD filter, D3DCOLOR colour_key);
// Refills the levels below `source_level` from it.
HRESULT D3DXFilterTexture(IDirect3DTexture9* texture, const void* palette, UINT source_level, DWORD filter);
// The file's bytes in memory (the same formats as below).
HRESULT D3DXSaveSurfaceToFileInMemory(std::vector<std::uint8_t>* out, DWORD file_format, IDirect3DSurface9* surface,
                                       const void* palette, const RECT* source_rect);
// `path` is CP932 text; BMP (and DIB, the same file), JPG, PNG and DDS are written.
HRESULT D3DXSaveSurfaceToFileA(const char* path, DWORD file_format, IDirect3DSurface9* surface,
                               const void* palette, const RECT* source_rect);

// Vertex format helpers of the same library.
UINT D3DXGetFVFVertexSize(DWORD fvf);
UINT D3DXGetDeclVertexSize(const D3DVERTEXELEMENT9* declaration, DWORD stream);
HRESULT D3DXDeclaratorFromFVF(DWORD fvf, D3DVERTEXELEMENT9 declaration[MAXD3DDECLLENGTH]);
HRESULT D3DXFVFFromDeclarator(const D3DVERTEXELEMENT9* declaration, DWORD* fvf);

namespace platform::gpu {
// Resamples an ARGB picture (used by the loaders and their tests): NONE copies into
// the top-left corner (the rest transparent black), POINT takes the nearest pixel,
// the others average the covered area when shrinking and interpolate when growing.
// `out_zeroed` says `out` is all zero already: NONE then leaves the rest as it is, so that
// memory nobody writes is never touched.
void Resample(const std::uint32_t* source, UINT source_width, UINT source_height, std::uint32_t* out,
              UINT width, UINT height, DWORD filter, bool out_zeroed = false);

// The filter a picture load resamples with (0 and D3DX_DEFAULT: triangle with dithering).
DWORD PictureFilter(DWORD filter);

// A surface's file in two steps, so that the encoding can run on another thread: the
// pixels of `source_rect` (all of it when null) read as ARGB rows on the device's thread, then
// the file's bytes made from them on any thread (BMP, DIB, JPG, PNG and DDS; empty for another
// format or when encoding fails). D3DXSaveSurfaceToFileInMemory is the two in a row.
struct SurfacePicture {
  UINT width = 0, height = 0;
  bool has_alpha = false;
  std::vector<std::uint32_t> pixels;
};
HRESULT ReadSurfacePicture(IDirect3DSurface9* surface, const RECT* source_rect, SurfacePicture* out);
std::vector<std::uint8_t> EncodeSurfacePicture(DWORD file_format, SurfacePicture picture);

// Level 0 of a picture's texture made ahead (on any thread): the decoded picture with its
// colour key, resampled to width x height as a load into a new texture resamples it.
// The part of a zeroed w x h output that Resample writes for a sw x sh picture: the
// picture's own rows and columns when it is copied unscaled, else all of it.
RECT ResampledPart(UINT sw, UINT sh, UINT w, UINT h, DWORD filter);

struct PreparedLevel {
  UINT width = 0, height = 0;
  DWORD filter = 0;
  D3DCOLOR colour_key = 0;
  ZeroedBytes bytes;  // width x height ARGB pixels
};
// Fills `out` (which already says width, height, filter and key); false without memory.
bool PrepareLevel(const platform::image::Image& image, UINT width, UINT height, DWORD filter, D3DCOLOR colour_key,
                  ZeroedBytes* out);

// D3DXCreateTextureFromFileInMemoryEx for a picture already decoded from `data`. A
// `prepared` level that fits the texture made (its size, filter and key, a 32-bit format) is
// taken over instead of loading the picture into level 0: the texture is the same.
HRESULT CreateTextureFromImage(IDirect3DDevice9* device, const void* data, UINT size, platform::image::Image image,
                               PreparedLevel* prepared, UINT width, UINT height, UINT mip_levels, DWORD usage,
                               D3DFORMAT format, D3DPOOL pool, DWORD filter, DWORD mip_filter, D3DCOLOR colour_key,
                               D3DXIMAGE_INFO* info, IDirect3DTexture9** texture);
}  // namespace platform::gpu
