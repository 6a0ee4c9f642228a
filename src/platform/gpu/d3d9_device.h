// The Direct3D 9-shaped device over OpenGL 3.3 core: the device object, its textures,
// surfaces, vertex and index buffers and vertex declarations, and the Direct3D object
// that creates it. Every object is reference-counted (AddRef/Release) like its model.
//
// Content of ordinary textures, vertex buffers and index buffers lives in memory and is
// uploaded to OpenGL when a draw needs it, so worker threads may create, lock and fill
// them; draws, clears and render-target work run on the thread that created the device.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/gpu/d3d9_types.h"
#include "platform/gpu/device_lock.h"
#include "platform/gpu/zeroed_bytes.h"
#include "platform/result_codes.h"

class IDirect3DDevice9;
class IDirect3DTexture9;
struct GpuDeviceState;
struct GpuBackend;
namespace platform::gpu {
class GlDevice;
struct GpuAccess;
}

// Reference counting shared by every device object.
class IDirect3DResource9 {
 public:
  virtual ~IDirect3DResource9() = default;
  virtual ULONG AddRef();
  virtual ULONG Release();
  IDirect3DDevice9* GetDevice() const { return device_; }

 protected:
  friend struct platform::gpu::GpuAccess;
  explicit IDirect3DResource9(IDirect3DDevice9* device) : device_(device) {}
  IDirect3DDevice9* device_;
  int refs_ = 1;
};

class IDirect3DSurface9 : public IDirect3DResource9 {
 public:
  // A texture level shares its texture's count.
  ULONG AddRef() override;
  ULONG Release() override;
  HRESULT GetDesc(D3DSURFACE_DESC* desc) const;
  HRESULT LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags);
  HRESULT UnlockRect();
  // The texture this surface is a level of, or null (adds no reference).
  IDirect3DTexture9* Container() const { return container_; }
  UINT Level() const { return level_; }
  ~IDirect3DSurface9() override;

 private:
  friend struct platform::gpu::GpuAccess;
  friend class IDirect3DDevice9;
  friend class IDirect3DTexture9;
  explicit IDirect3DSurface9(IDirect3DDevice9* device) : IDirect3DResource9(device) {}

  D3DSURFACE_DESC desc_;
  IDirect3DTexture9* container_ = nullptr;
  UINT level_ = 0;
  // Memory copy: the content itself unless the surface lives on the GPU.
  platform::gpu::ZeroedBytes bits_;
  // Not locked for writing since it was made: the memory copy is still all zero.
  bool untouched_ = true;
  UINT pitch_ = 0;
  bool gpu_ = false;          // render targets, depth surfaces, the back buffer
  unsigned gl_texture_ = 0;   // colour render targets (own texture, not a level)
  unsigned gl_renderbuffer_ = 0;
  bool external_ = false;     // the back buffer's objects belong to the context
  bool locked_ = false;
  bool staged_lock_ = false;  // locked through LockRectToOverwrite, into staged rows
  DWORD lock_flags_ = 0;
  RECT lock_rect_{};
};

class IDirect3DTexture9 : public IDirect3DResource9 {
 public:
  ~IDirect3DTexture9() override;
  DWORD GetLevelCount() const { return static_cast<DWORD>(levels_.size()); }
  HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) const;
  // Adds a reference to the texture.
  HRESULT GetSurfaceLevel(UINT level, IDirect3DSurface9** surface);
  HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags);
  HRESULT UnlockRect(UINT level);
  // Locks a rectangle of level 0 that the caller writes whole, every texel, and does not
  // read: the memory given holds none of the texture's texels. UnlockRect(0) ends the lock.
  // A managed texture of one level in a format that GL holds byte for byte, not written
  // before (or whose memory copy went after its upload), keeps no memory copy: the
  // rectangles wait in rows of their own and go to GL with the next upload, and a lock
  // reads the texture back as for a released copy. A glyph cache written cell by cell
  // so touches no page of a copy of its whole texture. Any other texture is locked as
  // LockRect(0, locked, &rect, 0) locks it.
  HRESULT LockRectToOverwrite(const RECT& rect, D3DLOCKED_RECT* locked);
  HRESULT AddDirtyRect(const RECT* rect);
  void GenerateMipSubLevels();

 private:
  friend struct platform::gpu::GpuAccess;
  friend class IDirect3DDevice9;
  explicit IDirect3DTexture9(IDirect3DDevice9* device) : IDirect3DResource9(device) {}

  std::vector<std::unique_ptr<IDirect3DSurface9>> levels_;
  DWORD usage_ = 0;
  D3DFORMAT format_ = 0;
  D3DPOOL pool_ = 0;
  unsigned gl_texture_ = 0;
  bool dirty_ = true;         // memory copy newer than the GL texture
  // When only rectangles of level 0 changed since the last upload: their union, so that
  // small writes (glyphs into a cache texture) send only what changed.
  bool dirty_partial_ = false;
  RECT dirty_rect_{};
  bool render_target_ = false;
  // The levels' memory copies were let go once uploaded: the GL texture holds the same
  // bytes, and a lock reads them back first (GpuAccess::TextureObject, RestoreMemory).
  bool memory_released_ = false;
  // Written again after its copies came back: they are kept from then on.
  bool keeps_memory_ = false;
  // What writes covered since the texture was made: the union of level 0's rectangles, or
  // all of it once a whole level or another level was written.
  RECT written_rect_{};
  bool written_whole_ = false;
  // Writes to level 0 before the first upload (counted up to a few).
  unsigned pieces_written_ = 0;
  // Rectangles written through LockRectToOverwrite since the last upload, in order. Each
  // band holds whole rows of level 0 (its pitch apart), of which the columns of `rect` were
  // written: a rectangle that continues the last band's on its right joins it, so that a row
  // of cells goes to GL in one piece.
  struct StagedBand {
    RECT rect;
    std::unique_ptr<std::uint8_t[]> rows;
  };
  std::vector<StagedBand> staged_bands_;
  // Written through staging alone since it was made: its GL storage holds zeros outside
  // `staged_extent_`, the union of every staged rectangle, and the next texture of its shape
  // to take that storage clears that part alone.
  bool staged_only_ = false;
  RECT staged_extent_{};
};

// Vertex and index buffers: memory copies that draws upload when they changed.
class IDirect3DBufferBase9 : public IDirect3DResource9 {
 public:
  ~IDirect3DBufferBase9() override;
  HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags);
  HRESULT Unlock();

 protected:
  friend struct platform::gpu::GpuAccess;
  explicit IDirect3DBufferBase9(IDirect3DDevice9* device, UINT size)
      : IDirect3DResource9(device), data_(size, 0) {}
  std::vector<std::uint8_t> data_;
  unsigned gl_buffer_ = 0;
  bool dirty_ = true;
};

class IDirect3DVertexBuffer9 : public IDirect3DBufferBase9 {
 public:
  HRESULT GetDesc(D3DVERTEXBUFFER_DESC* desc) const;

 private:
  friend struct platform::gpu::GpuAccess;
  friend class IDirect3DDevice9;
  IDirect3DVertexBuffer9(IDirect3DDevice9* device, UINT size) : IDirect3DBufferBase9(device, size) {}
  D3DVERTEXBUFFER_DESC desc_;
};

class IDirect3DIndexBuffer9 : public IDirect3DBufferBase9 {
 public:
  HRESULT GetDesc(D3DINDEXBUFFER_DESC* desc) const;

 private:
  friend struct platform::gpu::GpuAccess;
  friend class IDirect3DDevice9;
  IDirect3DIndexBuffer9(IDirect3DDevice9* device, UINT size) : IDirect3DBufferBase9(device, size) {}
  D3DINDEXBUFFER_DESC desc_;
};

class IDirect3DVertexDeclaration9 : public IDirect3DResource9 {
 public:
  // The elements including the closing D3DDECL_END; *count gets their number.
  HRESULT GetDeclaration(D3DVERTEXELEMENT9* elements, UINT* count) const;
  const std::vector<D3DVERTEXELEMENT9>& Elements() const { return elements_; }

 private:
  friend class IDirect3DDevice9;
  explicit IDirect3DVertexDeclaration9(IDirect3DDevice9* device) : IDirect3DResource9(device) {}
  std::vector<D3DVERTEXELEMENT9> elements_;  // without the end marker
};

// Attribute locations of the device's vertex inputs, for GLSL programs of the effects.
constexpr int kAttribPosition = 0;
constexpr int kAttribNormal = 1;
constexpr int kAttribDiffuse = 2;
constexpr int kAttribSpecular = 3;
constexpr int kAttribTexCoord0 = 4;  // 4..11: texture coordinate sets 0..7
constexpr int kAttribBlendWeight = 12;
constexpr int kAttribBlendIndices = 13;
constexpr int kAttribTangent = 14;
constexpr int kAttribBinormal = 15;

class IDirect3DDevice9 {
 public:
  ~IDirect3DDevice9();
  ULONG AddRef();
  ULONG Release();

  // States. Every Set is kept in a cache that Get reads back.
  HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value);
  HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) const;
  HRESULT SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value);
  HRESULT GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value) const;
  HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value);
  HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) const;
  HRESULT SetTexture(DWORD stage, IDirect3DTexture9* texture);
  // Adds a reference when the texture is not null.
  HRESULT GetTexture(DWORD stage, IDirect3DTexture9** texture) const;
  HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix);
  HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) const;
  HRESULT MultiplyTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix);
  HRESULT SetViewport(const D3DVIEWPORT9* viewport);
  HRESULT GetViewport(D3DVIEWPORT9* viewport) const;
  HRESULT SetMaterial(const D3DMATERIAL9* material);
  HRESULT GetMaterial(D3DMATERIAL9* material) const;
  HRESULT SetLight(DWORD index, const D3DLIGHT9* light);
  HRESULT GetLight(DWORD index, D3DLIGHT9* light) const;
  HRESULT LightEnable(DWORD index, BOOL enable);
  HRESULT GetLightEnable(DWORD index, BOOL* enable) const;
  HRESULT SetClipPlane(DWORD index, const float* plane);
  HRESULT GetClipPlane(DWORD index, float* plane) const;
  HRESULT SetScissorRect(const RECT* rect);
  HRESULT GetScissorRect(RECT* rect) const;

  // Vertex input.
  HRESULT SetFVF(DWORD fvf);
  HRESULT GetFVF(DWORD* fvf) const;
  HRESULT CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements, IDirect3DVertexDeclaration9** decl);
  HRESULT SetVertexDeclaration(IDirect3DVertexDeclaration9* decl);
  HRESULT GetVertexDeclaration(IDirect3DVertexDeclaration9** decl) const;
  HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset, UINT stride);
  HRESULT GetStreamSource(UINT stream, IDirect3DVertexBuffer9** buffer, UINT* offset, UINT* stride) const;
  HRESULT SetIndices(IDirect3DIndexBuffer9* buffer);
  HRESULT GetIndices(IDirect3DIndexBuffer9** buffer) const;

  // Drawing.
  HRESULT BeginScene();
  HRESULT EndScene();
  HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR colour, float z, DWORD stencil);
  HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT start_vertex, UINT primitive_count);
  HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT base_vertex, UINT min_index, UINT vertex_count,
                               UINT start_index, UINT primitive_count);
  HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitive_count, const void* vertices, UINT stride);
  HRESULT DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT min_index, UINT vertex_count,
                                 UINT primitive_count, const void* indices, D3DFORMAT index_format,
                                 const void* vertices, UINT stride);

  // Resources.
  HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                        IDirect3DTexture9** texture, void* shared = nullptr);
  HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool, IDirect3DVertexBuffer9** buffer,
                             void* shared = nullptr);
  HRESULT CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                            IDirect3DIndexBuffer9** buffer, void* shared = nullptr);
  HRESULT CreateRenderTarget(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE multisample,
                             DWORD quality, BOOL lockable, IDirect3DSurface9** surface, void* shared = nullptr);
  HRESULT CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE multisample,
                                    DWORD quality, BOOL discard, IDirect3DSurface9** surface,
                                    void* shared = nullptr);
  HRESULT CreateOffscreenPlainSurface(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool,
                                      IDirect3DSurface9** surface, void* shared = nullptr);

  // Render targets and surface copies.
  HRESULT SetRenderTarget(DWORD index, IDirect3DSurface9* surface);
  HRESULT GetRenderTarget(DWORD index, IDirect3DSurface9** surface) const;
  HRESULT SetDepthStencilSurface(IDirect3DSurface9* surface);
  HRESULT GetDepthStencilSurface(IDirect3DSurface9** surface) const;
  HRESULT GetBackBuffer(UINT swap_chain, UINT index, D3DBACKBUFFER_TYPE type, IDirect3DSurface9** surface) const;
  HRESULT ColorFill(IDirect3DSurface9* surface, const RECT* rect, D3DCOLOR colour);
  HRESULT UpdateSurface(IDirect3DSurface9* source, const RECT* source_rect, IDirect3DSurface9* destination,
                        const POINT* destination_point);
  HRESULT UpdateTexture(IDirect3DTexture9* source, IDirect3DTexture9* destination);
  HRESULT StretchRect(IDirect3DSurface9* source, const RECT* source_rect, IDirect3DSurface9* destination,
                      const RECT* destination_rect, D3DTEXTUREFILTERTYPE filter);
  HRESULT GetRenderTargetData(IDirect3DSurface9* render_target, IDirect3DSurface9* destination);
  // Copies the back buffer as it is now into the destination (a render-target surface of
  // its size and format), but only when it must: before the back buffer is next written (a
  // draw or clear into it, a copy or lock onto it, a reset) or the destination is next
  // written, copied or locked; and not at all once DropBackBufferCopy comes first. The copy
  // waits for the rasteriser to finish the frame: a frame presented unchanged, then followed
  // by one that keeps a copy of its own, costs neither the copy nor the wait. One copy waits
  // at a time: a new one replaces it.
  HRESULT CopyBackBufferLater(IDirect3DSurface9* destination);
  void DropBackBufferCopy();

  // The hardware cursor: an A8R8G8B8 surface (hot spot inside it) becomes the pointer's
  // picture, shown over the game window while ShowCursor is on.
  HRESULT SetCursorProperties(UINT hot_x, UINT hot_y, IDirect3DSurface9* bitmap);
  void SetCursorPosition(int x, int y, DWORD flags);
  // Returns the previous visibility.
  BOOL ShowCursor(BOOL show);

  // Device life.
  HRESULT TestCooperativeLevel() const;
  HRESULT Reset(D3DPRESENT_PARAMETERS* parameters);
  HRESULT Present(const RECT* source, const RECT* destination, HWND window, const void* region);
  HRESULT SetDialogBoxMode(BOOL enable);
  // Shows the back buffer in the window again as it stands, in the middle of a frame too: a
  // window uncovered while a desktop dialog holds the game's thread gets its picture back.
  // Nothing of the frame's state changes; fails before the first Present.
  HRESULT PresentAgain();
  // Ends a frame that is not presented as a presented one keeps the display's pace (see
  // GlDevice::KeepPaceWithoutPresent); render thread only.
  HRESULT KeepPaceWithoutPresent();
  HRESULT GetDeviceCaps(D3DCAPS9* caps) const;
  // The mode the display of the device's window shows: in full screen the one taken for it,
  // which is the desktop's where the display has no mode of the back buffer's size.
  HRESULT GetDisplayMode(UINT swap_chain, D3DDISPLAYMODE* mode) const;
  UINT GetAvailableTextureMem() const;
  const D3DPRESENT_PARAMETERS& PresentParameters() const { return params_; }

  // GLSL programs of the effects draw in place of the fixed-function emulation while set
  // (0 returns to it); vertex inputs use the kAttrib* locations.
  void SetProgram(unsigned program);
  unsigned Program() const;
  // Consecutive user-pointer triangle draws that share every state are batched into one
  // GL draw. This draws what is batched; the device calls it before any state change,
  // render-target switch, read-back, GPU surface lock or Present (render thread only).
  void FlushBatch();
  // Reads the current render target as 0xAARRGGBB, top row first (tests, screenshots).
  bool ReadRenderTarget(std::vector<std::uint32_t>& pixels, int* width, int* height);
  // How many fixed-function programs were built so far, one per state in use (tests).
  std::size_t FixedFunctionProgramCount() const;
  // Makes TestCooperativeLevel report a lost device (tests of the reset rules).
  void SimulateDeviceLost(bool lost) { lost_ = lost; }
  // True on the thread that owns the GL context.
  bool OnRenderThread() const;
  // The live device whose GL context this thread owns, or null.
  static IDirect3DDevice9* OnThisThread();
  platform::gpu::DeviceLock& Lock() const { return mutex_; }

 private:
  friend struct platform::gpu::GpuAccess;
  friend class IDirect3D9;
  IDirect3DDevice9();
  static void Register(IDirect3DDevice9* device, bool add);
  // Sends the batch and starts GL on it (after a draw that uploaded a texture).
  void SendAfterUpload();
  // Makes these elements the vertex input of the next draws.
  void SetLayout(const std::vector<D3DVERTEXELEMENT9>& elements);
  // Makes the waiting back-buffer copy now if the surface is the back buffer or the copy's
  // destination (about to be written or read).
  void CopyBackBufferBefore(IDirect3DSurface9* surface) {
    if (back_buffer_copy_ && surface && (surface == back_buffer_ || surface == back_buffer_copy_))
      MakeBackBufferCopy();
  }
  void MakeBackBufferCopy();

  mutable platform::gpu::DeviceLock mutex_;
  int refs_ = 1;
  bool lost_ = false;
  bool in_scene_ = false;
  bool cursor_shown_ = false;
  D3DPRESENT_PARAMETERS params_;
  D3DCAPS9 caps_;
  std::unique_ptr<platform::gpu::GlDevice> gl_;
  std::unique_ptr<GpuDeviceState> state_;
  std::unique_ptr<GpuBackend> backend_;
  IDirect3DSurface9* back_buffer_ = nullptr;
  IDirect3DSurface9* auto_depth_ = nullptr;
  IDirect3DSurface9* back_buffer_copy_ = nullptr;  // the destination of the waiting copy (held)
};

// The Direct3D object: adapters, modes, format checks and device creation.
class IDirect3D9 {
 public:
  ULONG AddRef() { return ++refs_; }
  ULONG Release();
  UINT GetAdapterCount() const { return 1; }
  HRESULT GetAdapterIdentifier(UINT adapter, DWORD flags, D3DADAPTER_IDENTIFIER9* identifier) const;
  HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode) const;
  UINT GetAdapterModeCount(UINT adapter, D3DFORMAT format) const;
  HRESULT EnumAdapterModes(UINT adapter, D3DFORMAT format, UINT index, D3DDISPLAYMODE* mode) const;
  HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS9* caps) const;
  HRESULT CheckDeviceType(UINT adapter, D3DDEVTYPE type, D3DFORMAT display_format, D3DFORMAT back_buffer_format,
                          BOOL windowed) const;
  HRESULT CheckDeviceFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapter_format, DWORD usage,
                            D3DRESOURCETYPE resource, D3DFORMAT format) const;
  // The device draws without multisampling: only D3DMULTISAMPLE_NONE is taken.
  HRESULT CheckDeviceMultiSampleType(UINT adapter, D3DDEVTYPE type, D3DFORMAT surface_format, BOOL windowed,
                                     D3DMULTISAMPLE_TYPE multisample, DWORD* quality_levels) const;
  HRESULT CheckDepthStencilMatch(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapter_format,
                                 D3DFORMAT render_target_format, D3DFORMAT depth_format) const;
  HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, HWND window, DWORD behaviour,
                       D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice9** device);

 private:
  friend IDirect3D9* Direct3DCreate9(UINT sdk_version);
  int refs_ = 1;
  bool video_held_ = false;
};

IDirect3D9* Direct3DCreate9(UINT sdk_version);

namespace platform::gpu {
// Test hook: formats CheckDeviceFormat refuses from now on (empty: the device's own rules).
void SetRefusedTextureFormats(std::vector<D3DFORMAT> formats);
}  // namespace platform::gpu
