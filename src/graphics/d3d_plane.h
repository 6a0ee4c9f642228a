// The 2D picture object: a quad (or strip) of pre-transformed vertices in a vertex buffer,
// with a texture (its own or a shared D3DTexture) or an off-screen surface, and a position,
// pivot, scale (negative mirrors), rotation and colour applied to the vertices on the CPU
// whenever they change. Every plane is in the plane list from construction to destruction;
// the frame tick runs their update callbacks and draws the overlay planes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

#include "graphics/d3d_texture.h"
#include "platform/gpu/d3dx_math.h"

// Plane flags.
constexpr DWORD D3DPLANE_TEXTURE = 0x1;
constexpr DWORD D3DPLANE_SURFACE = 0x2;
constexpr DWORD D3DPLANE_VERTEXBUFFER = 0x4;
constexpr DWORD D3DPLANE_GEOMETRYCHANGED = 0x10000;  // position, pivot, scale or rotation
constexpr DWORD D3DPLANE_COLORCHANGED = 0x20000;
constexpr DWORD D3DPLANE_ALPHACHANGED = 0x40000;
constexpr DWORD D3DPLANE_UPDATEPENDING = 0x80000;     // D3D_UpdatePlanes only
constexpr DWORD D3DPLANE_OVERLAY = 0x100000;          // drawn by D3D_DrawOverlayPlanes
constexpr DWORD D3DPLANE_OWNTEXTURE = 0x200000;       // made by CreateTexture
constexpr DWORD D3DPLANE_MIRRORED = 0x400000;         // texture coordinates mirrored horizontally

// The vertex formats of planes.
constexpr DWORD D3DPLANE_FVF_TEX1 = 0x144;  // x, y, z, rhw, colour, u, v (28 bytes)
constexpr DWORD D3DPLANE_FVF_TEX2 = 0x244;  // … and a second u, v (36 bytes)

// A plane's transformed vertices: up to four of the widest format (a quad, what nearly every
// plane is) are held inside the plane, more on the heap.
class D3DPlaneVertexBytes {
 public:
  static constexpr std::size_t kInline = 4 * 36;
  const std::uint8_t* data() const { return size_ <= kInline ? inline_ : heap_.data(); }
  std::uint8_t* data() { return size_ <= kInline ? inline_ : heap_.data(); }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  void clear() {
    heap_.clear();
    size_ = 0;
  }
  // May throw std::bad_alloc past the inline size (and then holds nothing).
  void assign(const std::uint8_t* first, const std::uint8_t* last);

 private:
  std::size_t size_ = 0;
  std::uint8_t inline_[kInline];
  std::vector<std::uint8_t> heap_;
};

class D3DPlane;
// Non-zero means success.
using D3DPlaneUpdate = BOOL (*)(D3DPlane* plane, double step, void* context);

class alignas(64) D3DPlane {
 public:
  D3DPlane();
  virtual ~D3DPlane();
  D3DPlane(const D3DPlane&) = delete;
  D3DPlane& operator=(const D3DPlane&) = delete;

  // Planes, and the subclasses' objects, are kept together by size (d3d_plane_slots.h).
  static void* operator new(std::size_t size, std::align_val_t alignment);
  static void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept;
  static void operator delete(void* plane, std::size_t size, std::align_val_t alignment) noexcept;
  static void operator delete(void* plane, std::align_val_t alignment, const std::nothrow_t&) noexcept;

  // Drops one reference; destroys the plane at zero and returns the new count.
  int Release();
  HRESULT SetName(const char* newName);
  void SetAlpha(BYTE alpha);

  HRESULT CreateSurface(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool);
  HRESULT RestoreSurface();
  HRESULT LoadSurface(const char* path, D3DFORMAT format, D3DPOOL pool);

  HRESULT CreateVB(D3DPRIMITIVETYPE type, DWORD fvf, const void* vertices, UINT count, DWORD usage, D3DPOOL pool);
  HRESULT RemakeVB_TVertex2();
  HRESULT ReleaseVB();
  // S_FALSE without a buffer. Callers edit the copy, then set the geometry flag or Transform.
  HRESULT GetVertices(void** vertices, UINT* count);
  HRESULT Transform(BOOL full);

  HRESULT SetTexture(D3DTexture* newTexture);
  HRESULT CreateTexture(UINT width, UINT height);
  // Flags bit 0: a private texture; bit 0x400000: mirrored horizontally.
  HRESULT LoadTexture(const char* path, DWORD loadFlags, D3DFORMAT format, D3DPOOL pool);

  HRESULT Draw(BOOL setBlend);
  HRESULT Update(double step);

  // What drawing a plane and the update pass read come first: with the plane aligned to a
  // cache line, drawing a quad whose vertices did not change reads three lines of the plane
  // (these fields, then its transformed vertices held inline) and nothing elsewhere.
  DWORD flags = 0;
  UINT vertexCount = 0;
  D3DPlaneUpdate updateCallback = nullptr;
  D3DTexture* texture = nullptr;
  IDirect3DVertexBuffer9* vertexBuffer = nullptr;
  D3DPRIMITIVETYPE primitiveType = D3DPT_POINTLIST;
  UINT vertexStride = 0;
  DWORD fvf = 0;
  D3DTEXTUREFILTERTYPE filter = 0;
  DWORD sourceBlend = D3DBLEND_SRCALPHA;
  DWORD destinationBlend = D3DBLEND_INVSRCALPHA;
  D3DPlaneVertexBytes transformed;  // what the vertex buffer holds (drawn from memory)

  int refCount = 1;
  char* name = nullptr;
  IDirect3DSurface9* surface = nullptr;
  IDirect3DSurface9* surfaceBackup = nullptr;
  std::vector<std::uint8_t> vertices;  // the untransformed copy
  D3DPOOL surfacePool = D3DPOOL_DEFAULT;
  float bounds[4] = {};  // min x, min y, max x, max y of the transformed vertices
  // The update pass reads the callback's context and callbacks mostly move the plane: the
  // context lies on the cache line of the placement below.
  void* updateContext = nullptr;
  float position[3] = {};
  UINT width = 0, height = 0;
  float pivot[2] = {};
  float scale[2] = {1.0f, 1.0f};
  float rotation = 0;
  D3DCOLOR colour = 0xFFFFFFFF;
  // The surface's palette for paletted formats, handed to the picture loader; made by the
  // first LoadSurface (kept off the plane: few planes are surfaces).
  std::unique_ptr<std::array<std::uint32_t, 256>> palette;

 private:
  void ReleaseSurfaces();
  HRESULT MakeQuad(float w, float h, float u0, float v0, float u1, float v1, D3DPOOL pool);
  const char* LogName() const { return name ? name : "no name"; }
};

// The cursor code's hardware-cursor plane (null when there is none).
extern D3DPlane* g_hardwareCursorPlane;

// The plane stays in `out` also when the load fails.
HRESULT D3D_LoadPlane(const char* path, D3DPlane** out, BOOL asTexture, DWORD flags, D3DFORMAT format,
                      D3DPOOL pool);
// A plane showing a source rectangle (null: all) of a shared texture.
HRESULT D3D_CreateTexturePlane(D3DTexture* texture, D3DPlane** out, const RECT* source);
HRESULT D3D_CreateHardwareCursorPlane(UINT width, UINT height, D3DFORMAT format);
// Runs every update callback once; callbacks may create and destroy planes.
void D3D_UpdatePlanes(double step);
void D3D_DrawOverlayPlanes();
// A snapshot of the plane list in creation order.
std::vector<D3DPlane*> D3D_PlaneList();
