// Render targets and the surface copies: ColorFill, UpdateSurface, UpdateTexture,
// StretchRect and GetRenderTargetData.
#include <algorithm>
#include <cstring>

#include "platform/gpu/gl_backend.h"
#include "platform/gpu/gl_device.h"
#include "platform/gpu/gl_formats.h"
#include "platform/gpu/pixel_format.h"
#include "platform/log_sink.h"
#include "platform/result_codes.h"

using platform::gpu::GpuAccess;
using namespace platform::gpu;

namespace {

// Binds render targets and moves pixels between surfaces in system memory and on the GPU. Memory
// destinations are written by the CPU and marked changed, while GPU ones are cleared, drawn or
// blitted through the backend's shared framebuffers, which needs the render thread. Those GL calls
// bypass the device's tracked state, so the copies set dirty bits to have it applied again. A back
// buffer copy can also be postponed: it is held as one pending destination and later made through
// StretchRect. The methods rely on the device mutex being re-entrant, since several call one
// another while holding it.
RECT Whole(const IDirect3DSurface9* s) {
  const auto& d = GpuAccess::Desc(s);
  return RECT{0, 0, static_cast<LONG>(d.Width), static_cast<LONG>(d.Height)};
}

// Right and bottom are exclusive, so they may equal the surface's size; empty and inverted
// rectangles fail.
bool Inside(const RECT& r, const IDirect3DSurface9* s) {
  RECT w = Whole(s);
  return r.left >= 0 && r.top >= 0 && r.right <= w.right && r.bottom <= w.bottom && r.left < r.right &&
         r.top < r.bottom;
}

// Colour formats whose red, green and blue sit in the texture's own channels (alpha may read
// as one): a draw that samples one converts as a copy would.
bool ChannelsInPlace(D3DFORMAT format) {
  GlFormat g;
  return GlFormatOf(format, &g) && !g.via_argb && g.swizzle[0] == GL_RED && g.swizzle[1] == GL_GREEN &&
         g.swizzle[2] == GL_BLUE;
}

// The fills and copies change framebuffer bindings, scissor, colour mask and texture bindings
// directly in GL. Without these bits later draws would trust the tracked values and run with the
// copy's settings.
void AfterGlCopy(IDirect3DDevice9* device) {
  GpuAccess::State(device)->dirty |= kDirtyTargets | kDirtyRaster | kDirtyBlend | kDirtySamplers;
}

}  // namespace

// Only target 0 exists, and null is refused, so a target can be replaced but not removed here.
HRESULT IDirect3DDevice9::SetRenderTarget(DWORD index, IDirect3DSurface9* surface) {
  std::lock_guard lock(mutex_);
  if (index != 0 || !surface || !GpuAccess::OnGpu(surface) || GpuAccess::IsDepth(surface))
    return D3DERR_INVALIDCALL;
  // The new surface is referenced before the old one is released: setting the current target again
  // could otherwise drop its last reference.
  surface->AddRef();
  if (state_->render_target) state_->render_target->Release();
  state_->render_target = surface;
  // Setting a target resets the viewport and the scissor rectangle to the whole target.
  const auto& d = GpuAccess::Desc(surface);
  state_->viewport = D3DVIEWPORT9{0, 0, d.Width, d.Height, 0.0f, 1.0f};
  state_->scissor = RECT{0, 0, static_cast<LONG>(d.Width), static_cast<LONG>(d.Height)};
  state_->dirty |= kDirtyTargets | kDirtyViewport | kDirtyTransforms | kDirtyRaster;
  return D3D_OK;
}

HRESULT IDirect3DDevice9::GetRenderTarget(DWORD index, IDirect3DSurface9** surface) const {
  std::lock_guard lock(mutex_);
  if (index != 0 || !surface) return D3DERR_INVALIDCALL;
  *surface = state_->render_target;
  // With no target set the caller gets a null pointer and D3DERR_NOTFOUND; otherwise it owns a new
  // reference.
  if (!*surface) return D3DERR_NOTFOUND;
  (*surface)->AddRef();
  return D3D_OK;
}

// Unlike the colour target, null is accepted and unbinds depth. The viewport and scissor rectangle
// stay as they are.
HRESULT IDirect3DDevice9::SetDepthStencilSurface(IDirect3DSurface9* surface) {
  std::lock_guard lock(mutex_);
  if (surface && !GpuAccess::IsDepth(surface)) return D3DERR_INVALIDCALL;
  if (surface) surface->AddRef();
  if (state_->depth_stencil) state_->depth_stencil->Release();
  state_->depth_stencil = surface;
  state_->dirty |= kDirtyTargets | kDirtyDepthStencil;
  return D3D_OK;
}

HRESULT IDirect3DDevice9::GetDepthStencilSurface(IDirect3DSurface9** surface) const {
  std::lock_guard lock(mutex_);
  if (!surface) return D3DERR_INVALIDCALL;
  *surface = state_->depth_stencil;
  if (!*surface) return D3DERR_NOTFOUND;
  (*surface)->AddRef();
  return D3D_OK;
}

// There is one swap chain with one back buffer, so both indices must be 0. The caller must release
// the surface it gets.
HRESULT IDirect3DDevice9::GetBackBuffer(UINT swap_chain, UINT index, D3DBACKBUFFER_TYPE,
                                        IDirect3DSurface9** surface) const {
  if (swap_chain != 0 || index != 0 || !surface || !back_buffer_) return D3DERR_INVALIDCALL;
  back_buffer_->AddRef();
  *surface = back_buffer_;
  return D3D_OK;
}

HRESULT IDirect3DDevice9::ColorFill(IDirect3DSurface9* surface, const RECT* rect, D3DCOLOR colour) {
  std::lock_guard lock(mutex_);
  // A postponed back buffer copy and the batched draws come before the fill, so that they do not
  // land on top of it or read its colour.
  CopyBackBufferBefore(surface);
  FlushBatch();
  // Only default-pool surfaces can be filled, as Direct3D 9 has it.
  if (!surface || GpuAccess::IsDepth(surface) || GpuAccess::Desc(surface).Pool != D3DPOOL_DEFAULT)
    return D3DERR_INVALIDCALL;
  RECT r = rect ? *rect : Whole(surface);
  RECT w = Whole(surface);
  // The rectangle is clipped here, unlike in the copies, which refuse one that sticks out. On a
  // surface 40 wide, -10 to 50 becomes 0 to 40; if nothing is left the call succeeds without
  // drawing.
  r.left = std::max(r.left, w.left), r.top = std::max(r.top, w.top);
  r.right = std::min(r.right, w.right), r.bottom = std::min(r.bottom, w.bottom);
  if (r.left >= r.right || r.top >= r.bottom) return D3D_OK;
  if (!GpuAccess::OnGpu(surface)) {
    D3DFORMAT f = GpuAccess::Desc(surface).Format;
    if (!IsConvertible(f)) return D3DERR_INVALIDCALL;
    UINT pitch = 0;
    std::uint8_t* bits = GpuAccess::Bits(surface, &pitch);
    UINT bpp = BitsPerPixel(f) / 8;
    // One row of the ARGB colour is built once and converted into each destination line, so the
    // format conversion stays in FromArgb.
    std::vector<std::uint32_t> row(static_cast<std::size_t>(r.right - r.left), colour);
    for (LONG y = r.top; y < r.bottom; ++y)
      FromArgb(f, row.data(), static_cast<UINT>(row.size()), bits + y * pitch + r.left * bpp);
    GpuAccess::MarkChanged(surface);
    return D3D_OK;
  }
  if (!OnRenderThread()) return D3DERR_INVALIDCALL;
  GLint level = 0;
  GLuint tex = GpuAccess::ColourObject(surface, &level);
  if (!tex) return D3DERR_INVALIDCALL;
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, backend_->scratch_fbo);
  glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex, level);
  gl_->DrawInto(tex);
  glEnable(GL_SCISSOR_TEST);
  // The clear is limited to the rectangle by the scissor. Top is passed as y without a flip, as
  // surface row 0 is also row 0 of the GL texture.
  glScissor(r.left, r.top, r.right - r.left, r.bottom - r.top);
  // glClear obeys the colour mask, so a mask left by an earlier draw would keep some channels
  // unfilled.
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  // D3DCOLOR holds alpha in the top byte, then red, green and blue: 0x80FF0000 clears to red 1.0
  // and alpha 128/255, about 0.5.
  glClearColor(((colour >> 16) & 0xFF) / 255.0f, ((colour >> 8) & 0xFF) / 255.0f, (colour & 0xFF) / 255.0f,
               ((colour >> 24) & 0xFF) / 255.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  AfterGlCopy(this);
  return D3D_OK;
}

// Copies raw bytes from a memory surface without converting or scaling, which is why the formats
// must match. The destination may be in memory or on the GPU.
HRESULT IDirect3DDevice9::UpdateSurface(IDirect3DSurface9* source, const RECT* source_rect,
                                        IDirect3DSurface9* destination, const POINT* destination_point) {
  std::lock_guard lock(mutex_);
  if (!source || !destination || GpuAccess::OnGpu(source)) return D3DERR_INVALIDCALL;
  const auto &sd = GpuAccess::Desc(source), &dd = GpuAccess::Desc(destination);
  if (sd.Format != dd.Format) return D3DERR_INVALIDCALL;
  RECT sr = source_rect ? *source_rect : Whole(source);
  POINT dp = destination_point ? *destination_point : POINT{0, 0};
  // Only a point is given for the destination; its rectangle takes the source's size, so a copy
  // that would run over the edge is refused.
  RECT dr{dp.x, dp.y, dp.x + (sr.right - sr.left), dp.y + (sr.bottom - sr.top)};
  if (!Inside(sr, source) || !Inside(dr, destination)) return D3DERR_INVALIDCALL;
  D3DFORMAT f = sd.Format;
  UINT block = IsCompressed(f) ? 4 : 1;
  UINT spitch = 0;
  const std::uint8_t* sbits = GpuAccess::Bits(source, &spitch);
  if (!sbits) return D3DERR_INVALIDCALL;
  // For compressed formats these count blocks: an 8x8 area is two rows of two blocks.
  UINT row = RowPitch(f, static_cast<UINT>(sr.right - sr.left));
  UINT rows = RowCount(f, static_cast<UINT>(sr.bottom - sr.top));
  // The byte offset of the left edge is the length of a row that many pixels wide: 40 bytes for
  // left 10 at 32 bits. RowPitch must therefore stay free of padding, here and for the destination
  // below.
  UINT xbytes = RowPitch(f, static_cast<UINT>(sr.left)) ;
  const std::uint8_t* src = sbits + static_cast<std::size_t>(sr.top / block) * spitch + xbytes;
  if (GpuAccess::OnGpu(destination)) {
    if (!OnRenderThread()) return D3DERR_INVALIDCALL;
    return GpuAccess::WriteGpu(destination, dr, src, spitch) ? D3D_OK : D3DERR_INVALIDCALL;
  }
  UINT dpitch = 0;
  std::uint8_t* dbits = GpuAccess::Bits(destination, &dpitch);
  if (!dbits) return D3DERR_INVALIDCALL;
  std::uint8_t* dst = dbits + static_cast<std::size_t>(dr.top / block) * dpitch + RowPitch(f, static_cast<UINT>(dr.left));
  // Rows are copied one by one because the two pitches may differ, and so that bytes beside the
  // rectangle stay untouched.
  for (UINT y = 0; y < rows; ++y) std::memcpy(dst + y * dpitch, src + y * spitch, row);
  GpuAccess::MarkChanged(destination);
  return D3D_OK;
}

// Copies the levels both textures have, pairing them by index from 0. Sizes are not matched up: a
// 64x64 source top level does not fit a 32x32 one and fails. A failure stops the loop, but levels
// already copied stay copied.
HRESULT IDirect3DDevice9::UpdateTexture(IDirect3DTexture9* source, IDirect3DTexture9* destination) {
  if (!source || !destination) return D3DERR_INVALIDCALL;
  DWORD levels = std::min(source->GetLevelCount(), destination->GetLevelCount());
  for (DWORD i = 0; i < levels; ++i) {
    IDirect3DSurface9 *s = nullptr, *d = nullptr;
    source->GetSurfaceLevel(i, &s);
    destination->GetSurfaceLevel(i, &d);
    HRESULT hr = UpdateSurface(s, nullptr, d, nullptr);
    // GetSurfaceLevel took a reference on each texture, which must go back before the early return
    // on failure.
    s->Release();
    d->Release();
    if (FAILED(hr)) return hr;
  }
  return D3D_OK;
}

// Copies a rectangle with optional scaling. Depth is always blitted; colour is either drawn by
// DrawStretchCopy or blitted. The destination must be on the GPU, but a colour source may be in
// system memory.
HRESULT IDirect3DDevice9::StretchRect(IDirect3DSurface9* source, const RECT* source_rect,
                                      IDirect3DSurface9* destination, const RECT* destination_rect,
                                      D3DTEXTUREFILTERTYPE filter) {
  std::lock_guard lock(mutex_);
  // Both surfaces matter here: the pending copy may need the back buffer before it is overwritten,
  // or may be what fills the source.
  CopyBackBufferBefore(source);
  CopyBackBufferBefore(destination);
  FlushBatch();
  if (!source || !destination || !GpuAccess::OnGpu(destination) || !OnRenderThread()) return D3DERR_INVALIDCALL;
  RECT sr = source_rect ? *source_rect : Whole(source), dr = destination_rect ? *destination_rect : Whole(destination);
  if (!Inside(sr, source) || !Inside(dr, destination)) return D3DERR_INVALIDCALL;
  bool depth = GpuAccess::IsDepth(source);
  if (depth != GpuAccess::IsDepth(destination)) return D3DERR_INVALIDCALL;
  GLuint temp = 0, into = 0;
  GLbitfield mask = depth ? GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT : GL_COLOR_BUFFER_BIT;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, backend_->read_fbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, backend_->scratch_fbo);
  if (depth) {
    // The framebuffers are shared with colour copies, so a colour texture left attached is removed
    // before depth is attached.
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    GpuAccess::AttachDepthStencil(GL_READ_FRAMEBUFFER, source);
    GpuAccess::AttachDepthStencil(GL_DRAW_FRAMEBUFFER, destination);
  } else {
    GLint slevel = 0, dlevel = 0;
    GLuint stex = 0;
    // A texture's level has a GL texture to copy from even when its pixels live in memory; only a
    // standalone memory surface needs the temporary one.
    if (GpuAccess::OnGpu(source) || source->Container()) {
      stex = GpuAccess::ColourObject(source, &slevel);
    } else {
      // A memory surface goes through a temporary texture.
      const auto& sd = GpuAccess::Desc(source);
      if (!IsConvertible(sd.Format) && !IsCompressed(sd.Format)) return D3DERR_INVALIDCALL;
      // The whole surface is expanded to 32-bit ARGB, not just the source rectangle, so the source
      // coordinates stay valid for the temporary texture.
      std::vector<std::uint32_t> argb(static_cast<std::size_t>(sd.Width) * sd.Height);
      UINT pitch = 0;
      const std::uint8_t* bits = GpuAccess::Bits(source, &pitch);
      if (IsCompressed(sd.Format))
        DecodeDxt(sd.Format, bits, SurfaceBytes(sd.Format, sd.Width, sd.Height), sd.Width, sd.Height, argb.data());
      else
        for (UINT y = 0; y < sd.Height; ++y) ToArgb(sd.Format, bits + y * pitch, sd.Width, argb.data() + y * sd.Width);
      ScratchTextureUnit unit;
      glGenTextures(1, &temp);
      glBindTexture(GL_TEXTURE_2D, temp);
      glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
      // BGRA with the reversed 8-8-8-8 type reads each 32-bit value as 0xAARRGGBB, the layout that
      // ToArgb and DecodeDxt produce.
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, static_cast<GLsizei>(sd.Width), static_cast<GLsizei>(sd.Height), 0,
                   GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, argb.data());
      stex = temp;
    }
    GLuint dtex = GpuAccess::ColourObject(destination, &dlevel);
    into = dtex;
    gl_->DrawInto(into);
    // A copy that filters, stretches or converts between two textures' top levels whose
    // formats keep red, green and blue in place is drawn (see DrawStretchCopy), converting as
    // Direct3D does: a source's X bits read as opaque. The draw is ordered after the queued
    // drawing into the source, so the copy does not wait for it. An unfiltered copy of the
    // same size and format stays a blit, which the rasteriser carries out as a copy of memory.
    const auto& sd = GpuAccess::Desc(source);
    const auto& dd = GpuAccess::Desc(destination);
    const bool same_size = sr.right - sr.left == dr.right - dr.left && sr.bottom - sr.top == dr.bottom - dr.top;
    // D3DTEXF_NONE and D3DTEXF_POINT are 0 and 1, so neither counts as filtering. An 800x600 copy
    // from X8R8G8B8 to A8R8G8B8 is not plain and may be drawn; between two A8R8G8B8 surfaces it is
    // blitted.
    const bool plain_copy = same_size && sd.Format == dd.Format && filter <= D3DTEXF_POINT;
    if (!plain_copy && ChannelsInPlace(sd.Format) && ChannelsInPlace(dd.Format) && slevel == 0 && dlevel == 0 &&
        stex != dtex) {
      // The last argument packs the format pair into 64 bits, source in the upper half, so each
      // pair gives a different value. If the draw is declined, the blit below does the copy
      // instead.
      const bool drawn = backend_->DrawStretchCopy(stex, static_cast<int>(sd.Width), static_cast<int>(sd.Height), sr,
                                                   dtex, static_cast<int>(dd.Width), static_cast<int>(dd.Height), dr,
                                                   filter >= D3DTEXF_LINEAR,
                                                   std::uint64_t{static_cast<std::uint32_t>(sd.Format)} << 32 | dd.Format);
      if (drawn) {
        if (temp) glDeleteTextures(1, &temp);
        // The draw touches more state than a blit, so these bits are added to those AfterGlCopy
        // sets.
        state_->dirty |= kDirtyViewport | kDirtyBlend | kDirtyDepthStencil | kDirtyRaster | kDirtyClipPlanes;
        AfterGlCopy(this);
        return glGetError() == GL_NO_ERROR ? D3D_OK : D3DERR_INVALIDCALL;
      }
    }
    // Making a render-target texture's storage clears it through the framebuffer bindings:
    // bind the copy's framebuffers again once both textures exist.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, backend_->read_fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, backend_->scratch_fbo);
    // Depth attachments are removed from both framebuffers, as one of another size or kind could
    // make them incomplete for a colour blit.
    glFramebufferRenderbuffer(GL_READ_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
    glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, stex, slevel);
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, dtex, dlevel);
  }
  // The rasteriser makes a same-size blit as a copy at once, on this thread.
  if (GpuAccess::OnGpu(source)) FinishQueuedDrawing();
  // For depth, into is still 0 because no colour texture is written.
  gl_->DrawInto(into);
  // A blit is cut by the scissor test, so a rectangle left from drawing would trim the copy.
  glDisable(GL_SCISSOR_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  // GL allows only nearest filtering for depth and stencil, so the caller's filter is ignored
  // there.
  glBlitFramebuffer(sr.left, sr.top, sr.right, sr.bottom, dr.left, dr.top, dr.right, dr.bottom, mask,
                    !depth && filter >= D3DTEXF_LINEAR ? GL_LINEAR : GL_NEAREST);
  bool ok = glGetError() == GL_NO_ERROR;
  if (depth) {
    // Detaching keeps these depth surfaces from staying bound to the shared framebuffers during
    // the next colour copy or fill.
    glFramebufferRenderbuffer(GL_READ_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
    glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
  }
  if (temp) glDeleteTextures(1, &temp);
  AfterGlCopy(this);
  return ok ? D3D_OK : D3DERR_INVALIDCALL;
}

// Remembers a destination for the back buffer instead of copying now. Size and format must match,
// so that the later StretchRect stays a plain blit.
HRESULT IDirect3DDevice9::CopyBackBufferLater(IDirect3DSurface9* destination) {
  std::lock_guard lock(mutex_);
  if (!destination || destination == back_buffer_ || !back_buffer_ || !GpuAccess::OnGpu(destination) ||
      GpuAccess::IsDepth(destination) || !OnRenderThread())
    return D3DERR_INVALIDCALL;
  const auto &sd = GpuAccess::Desc(back_buffer_), &dd = GpuAccess::Desc(destination);
  if (sd.Width != dd.Width || sd.Height != dd.Height || sd.Format != dd.Format) return D3DERR_INVALIDCALL;
  // Referenced before the earlier request is dropped, because both may name the same surface. The
  // reference belongs to back_buffer_copy_ until the copy is made or dropped.
  destination->AddRef();
  // Only one copy can be pending: a newer request cancels the older one, whose destination is left
  // unchanged.
  DropBackBufferCopy();
  back_buffer_copy_ = destination;
  return D3D_OK;
}

void IDirect3DDevice9::DropBackBufferCopy() {
  std::lock_guard lock(mutex_);
  if (back_buffer_copy_) back_buffer_copy_->Release();
  back_buffer_copy_ = nullptr;
}

void IDirect3DDevice9::MakeBackBufferCopy() {
  IDirect3DSurface9* destination = back_buffer_copy_;
  // Cleared before the copy starts, because StretchRect checks for a pending copy itself and would
  // otherwise find this one again.
  back_buffer_copy_ = nullptr;
  // A same-size copy in one format: the rasteriser makes it as a copy of memory.
  if (FAILED(StretchRect(back_buffer_, nullptr, destination, nullptr, D3DTEXF_NONE)))
    platform::LogLine("IDirect3DDevice9: the back buffer could not be copied for later");
  // Gives back the reference CopyBackBufferLater took, whether or not the copy succeeded.
  destination->Release();
}

// Reads a whole render target into a memory surface. Nothing is scaled or converted, so size and
// format must be equal.
HRESULT IDirect3DDevice9::GetRenderTargetData(IDirect3DSurface9* render_target, IDirect3DSurface9* destination) {
  std::lock_guard lock(mutex_);
  if (!render_target || !destination || !GpuAccess::OnGpu(render_target) || GpuAccess::OnGpu(destination) ||
      !OnRenderThread())
    return D3DERR_INVALIDCALL;
  const auto &sd = GpuAccess::Desc(render_target), &dd = GpuAccess::Desc(destination);
  if (sd.Width != dd.Width || sd.Height != dd.Height || sd.Format != dd.Format) return D3DERR_INVALIDCALL;
  UINT pitch = 0;
  std::uint8_t* bits = GpuAccess::Bits(destination, &pitch);
  // Rows are read straight into the destination's memory at its own pitch, with no staging copy
  // between.
  if (!bits || !GpuAccess::ReadGpu(render_target, Whole(render_target), bits, pitch)) return D3DERR_INVALIDCALL;
  // The CPU copy is now newer than any GL copy of the destination, so it is marked changed like
  // the other memory writes.
  GpuAccess::MarkChanged(destination);
  return D3D_OK;
}
