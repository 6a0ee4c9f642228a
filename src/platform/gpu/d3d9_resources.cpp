// Reference counts, descriptions and locks of the device's resources. Memory copies are
// locked directly; GPU surfaces are read back on lock and written back on unlock.
#include <algorithm>
#include <cstring>
#include <mutex>

#include "platform/gpu/gl_backend.h"
#include "platform/gpu/gl_formats.h"
#include "platform/gpu/pixel_format.h"
#include "platform/result_codes.h"

using platform::gpu::GlDepthBytesOf;
using platform::gpu::GlDepthFormatOf;
using platform::gpu::GpuAccess;

// Reference counting, descriptions and CPU access for surfaces, textures, buffers and vertex
// declarations. A surface that belongs to a texture shares the texture's count, so holding a level
// keeps the whole texture alive. A lock hands out a pointer into system memory and the matching
// unlock records or uploads the change, so the two must be paired. Destructors take the device
// lock and hand their GL objects to the backend instead of deleting them here.
ULONG IDirect3DResource9::AddRef() { return static_cast<ULONG>(++refs_); }

// The new count is kept in a local because refs_ no longer exists once the object has deleted
// itself.
ULONG IDirect3DResource9::Release() {
  int left = --refs_;
  if (left == 0) delete this;
  return static_cast<ULONG>(left < 0 ? 0 : left);
}

// Surfaces.

ULONG IDirect3DSurface9::AddRef() { return container_ ? container_->AddRef() : IDirect3DResource9::AddRef(); }
// A texture's level never deletes itself: the last Release destroys the texture, which owns its
// levels.
ULONG IDirect3DSurface9::Release() { return container_ ? container_->Release() : IDirect3DResource9::Release(); }

// A level's storage belongs to its texture and an external surface's to someone else, so neither
// gives anything back here.
IDirect3DSurface9::~IDirect3DSurface9() {
  if (container_ || external_) return;
  if (device_) {
    std::lock_guard lock(device_->Lock());
    auto* backend = GpuAccess::Backend(device_);
    backend->live.erase(this);
    if (gl_renderbuffer_ && (desc_.Usage & D3DUSAGE_DEPTHSTENCIL)) {
      // Depth storage is handed over with its format, size and byte count: at 4 bytes a pixel,
      // 640x480 comes to 1,228,800 bytes.
      backend->BuryStorage(gl_renderbuffer_, {true, GlDepthFormatOf(desc_.Format), desc_.Width, desc_.Height, 1},
                           GlDepthBytesOf(desc_.Format) * desc_.Width * desc_.Height);
      backend->Bury(gl_texture_, 0, 0);
    } else {
      backend->Bury(gl_texture_, 0, gl_renderbuffer_);
    }
  }
}

HRESULT IDirect3DSurface9::GetDesc(D3DSURFACE_DESC* desc) const {
  if (!desc) return D3DERR_INVALIDCALL;
  *desc = desc_;
  return D3D_OK;
}

// An empty or out-of-range rectangle is refused, not clipped, and so is a second lock before the
// first is released.
HRESULT IDirect3DSurface9::LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) {
  if (!locked || locked_) return D3DERR_INVALIDCALL;
  RECT r = rect ? *rect : RECT{0, 0, static_cast<LONG>(desc_.Width), static_cast<LONG>(desc_.Height)};
  if (r.left < 0 || r.top < 0 || r.right > static_cast<LONG>(desc_.Width) ||
      r.bottom > static_cast<LONG>(desc_.Height) || r.left >= r.right || r.top >= r.bottom)
    return D3DERR_INVALIDCALL;
  D3DFORMAT f = desc_.Format;
  if (gpu_) {
    if ((desc_.Usage & D3DUSAGE_DEPTHSTENCIL) || !device_ || !device_->OnRenderThread())
      return D3DERR_INVALIDCALL;
    // The whole surface is staged even for a small rectangle, because UnlockRect writes the whole
    // surface back. With D3DLOCK_DISCARD the read is skipped.
    pitch_ = platform::gpu::RowPitch(f, desc_.Width);
    bits_.Assign(platform::gpu::SurfaceBytes(f, desc_.Width, desc_.Height));
    RECT whole{0, 0, static_cast<LONG>(desc_.Width), static_cast<LONG>(desc_.Height)};
    if (!(flags & D3DLOCK_DISCARD) && !GpuAccess::ReadGpu(this, whole, bits_.data(), pitch_))
      return D3DERR_INVALIDCALL;
  }
  if (GpuAccess::MemoryReleased(this)) {
    // The texture's copies went after their upload: they are read back from GL, which
    // only the device's thread can do.
    if (!device_ || !device_->OnRenderThread()) return D3DERR_INVALIDCALL;
    std::lock_guard lock(device_->Lock());
    if (!GpuAccess::RestoreMemory(container_)) return D3DERR_INVALIDCALL;
  }
  // Compressed formats are addressed in 4x4 blocks. At 4 bits a pixel a block takes 8 bytes, so
  // left 8, top 4 lies one pitch plus 16 bytes in. At 32 bits, left 10 is simply 40 bytes in.
  UINT block = platform::gpu::IsCompressed(f) ? 4 : 1;
  UINT bpp = platform::gpu::BitsPerPixel(f);
  std::size_t offset = static_cast<std::size_t>(r.top / block) * pitch_ + (r.left / block) * (bpp * block * block / 8);
  locked->pBits = bits_.data() + offset;
  locked->Pitch = static_cast<INT>(pitch_);
  locked_ = true;
  if (!(flags & D3DLOCK_READONLY)) untouched_ = false;
  lock_flags_ = flags;
  // UnlockRect gets no arguments, so the flags and rectangle are kept for it to decide what
  // changed.
  lock_rect_ = r;
  return D3D_OK;
}

HRESULT IDirect3DSurface9::UnlockRect() {
  if (!locked_) return D3DERR_INVALIDCALL;
  locked_ = false;
  // Only LockRectToOverwrite sets this flag. The pixels went to staging memory, not to bits_, so
  // neither the upload nor MarkChanged below applies.
  if (staged_lock_) {
    staged_lock_ = false;
    GpuAccess::MarkStaged(container_);
    return D3D_OK;
  }
  if (gpu_) {
    HRESULT hr = D3D_OK;
    if (!(lock_flags_ & D3DLOCK_READONLY)) {
      RECT whole{0, 0, static_cast<LONG>(desc_.Width), static_cast<LONG>(desc_.Height)};
      if (!GpuAccess::WriteGpu(this, whole, bits_.data(), pitch_)) hr = D3DERR_INVALIDCALL;
    }
    // The staging copy lasts for one lock; the next one allocates and reads it again.
    bits_.Free();
    return hr;
  }
  if (!(lock_flags_ & D3DLOCK_READONLY)) GpuAccess::MarkChanged(this, &lock_rect_);
  return D3D_OK;
}

// Textures.

IDirect3DTexture9::~IDirect3DTexture9() {
  if (device_) {
    std::lock_guard lock(device_->Lock());
    auto* backend = GpuAccess::Backend(device_);
    backend->live.erase(this);
    // The staged extent is passed only when staged_only_ is set; otherwise the backend gets null.
    backend->BuryStorage(gl_texture_, GpuAccess::StorageShape(this), GpuAccess::StorageBytes(this),
                         staged_only_ ? &staged_extent_ : nullptr);
  }
}

HRESULT IDirect3DTexture9::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) const {
  if (level >= levels_.size()) return D3DERR_INVALIDCALL;
  return levels_[level]->GetDesc(desc);
}

HRESULT IDirect3DTexture9::GetSurfaceLevel(UINT level, IDirect3DSurface9** surface) {
  if (!surface || level >= levels_.size()) return D3DERR_INVALIDCALL;
  // The reference is counted on the texture, and the caller's Release on the surface gives it back
  // there.
  AddRef();
  *surface = levels_[level].get();
  return D3D_OK;
}

HRESULT IDirect3DTexture9::LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) {
  if (level >= levels_.size()) return D3DERR_INVALIDCALL;
  return levels_[level]->LockRect(locked, rect, flags);
}

HRESULT IDirect3DTexture9::UnlockRect(UINT level) {
  if (level >= levels_.size()) return D3DERR_INVALIDCALL;
  return levels_[level]->UnlockRect();
}

// Locks part of the top level for a caller that will write every pixel of it, so old contents need
// not be fetched. If the rectangle is bad, the level is already locked or StageRect gives no
// memory, the ordinary lock decides the result.
HRESULT IDirect3DTexture9::LockRectToOverwrite(const RECT& r, D3DLOCKED_RECT* locked) {
  if (!locked || levels_.empty()) return D3DERR_INVALIDCALL;
  IDirect3DSurface9& s = *levels_[0];
  const bool inside = r.left >= 0 && r.top >= 0 && r.right <= static_cast<LONG>(s.desc_.Width) &&
                      r.bottom <= static_cast<LONG>(s.desc_.Height) && r.left < r.right && r.top < r.bottom;
  if (inside && !s.locked_) {
    UINT pitch = 0;
    if (std::uint8_t* bits = GpuAccess::StageRect(this, r, &pitch)) {
      locked->pBits = bits;
      locked->Pitch = static_cast<INT>(pitch);
      // The level is put in the same state as after LockRect, so other locks are refused and
      // UnlockRect takes its staged path.
      s.locked_ = true;
      s.staged_lock_ = true;
      s.untouched_ = false;
      s.lock_flags_ = 0;
      s.lock_rect_ = r;
      return D3D_OK;
    }
  }
  return s.LockRect(locked, &r, 0);
}

// The rectangle is ignored: clearing dirty_partial_ makes the whole texture count as changed.
HRESULT IDirect3DTexture9::AddDirtyRect(const RECT*) {
  dirty_ = true;
  dirty_partial_ = false;
  return D3D_OK;
}

void IDirect3DTexture9::GenerateMipSubLevels() {
  dirty_ = true;
  dirty_partial_ = false;
}

// Buffers.

IDirect3DBufferBase9::~IDirect3DBufferBase9() {
  if (device_) {
    std::lock_guard lock(device_->Lock());
    auto* backend = GpuAccess::Backend(device_);
    backend->live.erase(this);
    backend->Bury(0, gl_buffer_, 0);
  }
}

// Size 0 means everything from the offset on: offset 40 in a 100-byte buffer gives 60 bytes. Flags
// are ignored and no lock state is kept.
HRESULT IDirect3DBufferBase9::Lock(UINT offset, UINT size, void** data, DWORD) {
  if (!data || offset > data_.size()) return D3DERR_INVALIDCALL;
  if (size == 0) size = static_cast<UINT>(data_.size()) - offset;
  // Comparing with the remaining bytes avoids overflow in offset + size; the offset check above
  // keeps the subtraction from wrapping.
  if (size > data_.size() - offset) return D3DERR_INVALIDCALL;
  *data = data_.data() + offset;
  return D3D_OK;
}

// Marks the buffer changed even if the caller only read it, since Lock does not remember the
// flags.
HRESULT IDirect3DBufferBase9::Unlock() {
  dirty_ = true;
  return D3D_OK;
}

HRESULT IDirect3DVertexBuffer9::GetDesc(D3DVERTEXBUFFER_DESC* desc) const {
  if (!desc) return D3DERR_INVALIDCALL;
  *desc = desc_;
  return D3D_OK;
}

HRESULT IDirect3DIndexBuffer9::GetDesc(D3DINDEXBUFFER_DESC* desc) const {
  if (!desc) return D3DERR_INVALIDCALL;
  *desc = desc_;
  return D3D_OK;
}

// The count includes the end marker, so three elements report 4. Callers can pass null elements
// first to learn how much room to provide.
HRESULT IDirect3DVertexDeclaration9::GetDeclaration(D3DVERTEXELEMENT9* elements, UINT* count) const {
  if (!count) return D3DERR_INVALIDCALL;
  *count = static_cast<UINT>(elements_.size() + 1);
  if (elements) {
    std::copy(elements_.begin(), elements_.end(), elements);
    elements[elements_.size()] = D3DDECL_END();
  }
  return D3D_OK;
}
