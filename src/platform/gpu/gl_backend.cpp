#include "platform/gpu/gl_backend.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>
#include <string>

#include "platform/gpu/gl_caps.h"
#include "platform/gpu/gl_draw_count.h"
#include "platform/gpu/gl_formats.h"
#include "platform/gpu/gl_program.h"
#include "platform/gpu/pixel_format.h"
#include "platform/gpu/vertex_format.h"
#include "platform/log_sink.h"
#include "platform/process_heap.h"

namespace platform::gpu {

namespace {

// Formats whose GL texture stores the memory copy's bytes as they are, so that a read-back
// gives them back unchanged (the X byte included: swizzles act on sampling only).
bool ReadsBackExactly(D3DFORMAT f) {
  switch (f) {
    case D3DFMT_A8R8G8B8: case D3DFMT_X8R8G8B8: case D3DFMT_A8B8G8R8: case D3DFMT_X8B8G8R8:
    case D3DFMT_A8: case D3DFMT_L8: case D3DFMT_A8L8:
      return true;
    default: return false;
  }
}

// The most writes of level 0 before its first upload that still make a texture a picture:
// a picture is written at once (a few times at most); a glyph cache, one cell at a time.
constexpr unsigned kPictureWrites = 4;

}  // namespace

VertexLayout LayoutOf(const std::vector<D3DVERTEXELEMENT9>& elements) {
  VertexLayout l;
  l.elements = elements;
  l.valid = !elements.empty();
  for (const auto& e : elements) {
    switch (e.Usage) {
      case D3DDECLUSAGE_POSITIONT:
        l.pretransformed = true;
        if (e.Stream == 0) l.positiont_offset = e.Offset;
        break;
      case D3DDECLUSAGE_NORMAL: l.has_normal = true; break;
      case D3DDECLUSAGE_COLOR:
        (e.UsageIndex == 0 ? l.has_diffuse : l.has_specular) = true;
        break;
      case D3DDECLUSAGE_TEXCOORD:
        if (e.UsageIndex < 8)
          l.texcoord_size[e.UsageIndex] = e.Type <= D3DDECLTYPE_FLOAT4 ? e.Type + 1 : 2;
        break;
      default: break;
    }
    if (e.Stream == 0) l.stride0 = std::max<UINT>(l.stride0, e.Offset + DeclTypeSize(e.Type));
  }
  return l;
}

void GpuAccess::ReleaseMemoryOfPicture(IDirect3DTexture9* t) {
  // At its first upload a managed texture need not keep its memory copies: pictures are
  // loaded once and then only drawn, and the copies would double what each one holds in
  // memory. A texture being filled piece by piece (a glyph cache: its writes so far cover
  // less than a 32nd of it, or came as more pieces than a picture's one write of its first
  // level; a picture, even a strip in its square texture, covers more) will be written
  // again and keeps them for good; so does one written again after a release, which gets
  // them back at that lock (RestoreMemory).
  const D3DSURFACE_DESC& top = t->levels_[0]->desc_;
  const RECT& w = t->written_rect_;
  const double area = static_cast<double>(top.Width) * top.Height;
  const double written =
      t->written_whole_ ? area : static_cast<double>(w.right - w.left) * static_cast<double>(w.bottom - w.top);
  bool release = t->pool_ == D3DPOOL_MANAGED && !(t->usage_ & D3DUSAGE_DYNAMIC) && !t->keeps_memory_ &&
                 ReadsBackExactly(t->format_) && written * 32 >= area && t->pieces_written_ <= kPictureWrites;
  for (const auto& level : t->levels_) release = release && !level->locked_;
  if (release) {
    for (const auto& level : t->levels_) level->bits_.Free();
    t->memory_released_ = true;
  }
}

GlStorageShape GpuAccess::StorageShape(const IDirect3DTexture9* t) {
  GlStorageShape shape;
  GlFormat gf;
  if (t->levels_.empty() || !GlFormatOf(t->format_, &gf)) return shape;
  shape.internal = gf.internal;
  shape.width = t->levels_[0]->desc_.Width;
  shape.height = t->levels_[0]->desc_.Height;
  shape.levels = static_cast<UINT>(t->levels_.size());
  return shape;
}

std::size_t GpuAccess::StorageBytes(const IDirect3DTexture9* t) {
  // Four bytes a texel bounds every colour format the driver stores.
  std::size_t bytes = 0;
  for (const auto& level : t->levels_) bytes += std::size_t{4} * level->desc_.Width * level->desc_.Height;
  return bytes;
}

bool GpuAccess::UploadWrittenPart(IDirect3DTexture9* t, const GlFormat& gf) {
  // A texture written in part since it was made (a picture in the top-left corner of its
  // larger square texture) holds zeros elsewhere in its memory copy, pages it never touched:
  // sending them would fault each one in only to read it (costly under a hypervisor). The
  // written part is sent, the rest of the storage cleared (it may be spare storage that held
  // another picture).
  if (t->written_whole_ || t->levels_.size() != 1 || (t->usage_ & D3DUSAGE_AUTOGENMIPMAP) || gf.via_argb ||
      IsCompressed(t->format_) || !t->device_ || !Backend(t->device_)->clears_texture)
    return false;
  const IDirect3DSurface9& s = *t->levels_[0];
  const RECT& r = t->written_rect_;
  const LONG width = static_cast<LONG>(s.desc_.Width), height = static_cast<LONG>(s.desc_.Height);
  if (r.left < 0 || r.top < 0 || r.right > width || r.bottom > height || r.left >= r.right || r.top >= r.bottom)
    return false;
  if (r.left == 0 && r.top == 0 && r.right == width && r.bottom == height) return false;
  const UINT bytes = BitsPerPixel(t->format_) / 8;
  if (!bytes || s.pitch_ % bytes) return false;
  glPixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(s.pitch_ / bytes));
  const std::uint8_t* first =
      s.bits_.data() + static_cast<std::size_t>(r.top) * s.pitch_ + static_cast<std::size_t>(r.left) * bytes;
  glTexSubImage2D(GL_TEXTURE_2D, 0, r.left, r.top, r.right - r.left, r.bottom - r.top, gf.format, gf.type, first);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  g_glTextureBytesSent += static_cast<std::uint64_t>(r.right - r.left) * static_cast<std::uint64_t>(r.bottom - r.top) * bytes;
  auto clear = [&](LONG x0, LONG y0, LONG x1, LONG y1) {
    if (x1 > x0 && y1 > y0)
      glClearTexSubImage(t->gl_texture_, 0, x0, y0, 0, x1 - x0, y1 - y0, 1, gf.format, gf.type, nullptr);
  };
  clear(0, 0, width, r.top);
  clear(0, r.bottom, width, height);
  clear(0, r.top, r.left, r.bottom);
  clear(r.right, r.top, width, r.bottom);
  return true;
}

GLuint GpuAccess::TextureObject(IDirect3DTexture9* t) {
  if (!t) return 0;
  GlFormat gf;
  if (!GlFormatOf(t->format_, &gf)) return 0;
  if (t->gl_texture_ && !t->dirty_ && !t->render_target_) return t->gl_texture_;
  ScratchTextureUnit unit;
  bool created = false;
  RECT spareContent{};  // what the storage taken may hold that is not zero
  if (!t->gl_texture_) {
    GLint levels = static_cast<GLint>(t->levels_.size());
    bool autogen = (t->usage_ & D3DUSAGE_AUTOGENMIPMAP) != 0;
    // Every level is written below (a render target is cleared), so spare storage of the
    // same shape shows nothing of what it held.
    t->gl_texture_ = t->device_ ? Backend(t->device_)->TakeSpare(StorageShape(t), &spareContent) : 0;
    if (t->gl_texture_) {
      glBindTexture(GL_TEXTURE_2D, t->gl_texture_);
    } else {
      glGenTextures(1, &t->gl_texture_);
      glBindTexture(GL_TEXTURE_2D, t->gl_texture_);
      for (GLint i = 0; i < levels; ++i) {
        const auto& d = t->levels_[i]->desc_;
        glTexImage2D(GL_TEXTURE_2D, i, static_cast<GLint>(gf.internal), static_cast<GLsizei>(d.Width),
                     static_cast<GLsizei>(d.Height), 0, gf.format, gf.type, nullptr);
      }
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, autogen ? 1000 : levels - 1);
    glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, gf.swizzle);
    created = true;
  }
  if (t->render_target_) {
    if (created) {
      // Render targets start cleared, which is what a fresh video-memory texture shows here.
      glBindFramebuffer(GL_FRAMEBUFFER, GpuAccess::Backend(t->device_)->scratch_fbo);
      glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t->gl_texture_, 0);
      glDisable(GL_SCISSOR_TEST);
      glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
      glClearColor(0, 0, 0, 0);
      glClear(GL_COLOR_BUFFER_BIT);
      GpuAccess::State(t->device_)->dirty |= kDirtyTargets | kDirtyBlend | kDirtyRaster;
    }
    return t->gl_texture_;
  }
  if (!t->dirty_) return t->gl_texture_;
  t->dirty_ = false;
  glBindTexture(GL_TEXTURE_2D, t->gl_texture_);
  if (t->memory_released_) {
    // The GL texture holds the content but for the rectangles staged since the last upload
    // (none when it was marked changed without a write: a dirty rectangle, new sublevels
    // asked for). Made now, for a texture written only through staging, it starts cleared,
    // as its memory copy did: spare storage where it may hold texels that are not zero.
    const RECT& c = spareContent;
    if (created && c.right > c.left && c.bottom > c.top && t->device_ && Backend(t->device_)->clears_texture)
      glClearTexSubImage(t->gl_texture_, 0, c.left, c.top, 0, c.right - c.left, c.bottom - c.top, 1, gf.format,
                         gf.type, nullptr);
    if (!SendStaged(t, gf)) t->dirty_ = true;
    if (t->usage_ & D3DUSAGE_AUTOGENMIPMAP) glGenerateMipmap(GL_TEXTURE_2D);
    return t->gl_texture_;
  }
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  bool partial = t->dirty_partial_ && !created && !gf.via_argb;
  t->dirty_partial_ = false;
  if (partial) {
    // Only a rectangle of level 0 changed: send those rows and columns alone.
    const IDirect3DSurface9& s = *t->levels_[0];
    const RECT& r = t->dirty_rect_;
    UINT bytes = BitsPerPixel(t->format_) / 8;
    glPixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(s.pitch_ / bytes));
    const std::uint8_t* first = s.bits_.data() + static_cast<std::size_t>(r.top) * s.pitch_ +
                                static_cast<std::size_t>(r.left) * bytes;
    glTexSubImage2D(GL_TEXTURE_2D, 0, r.left, r.top, r.right - r.left, r.bottom - r.top, gf.format, gf.type, first);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    g_glTextureBytesSent += static_cast<std::uint64_t>(r.right - r.left) * static_cast<std::uint64_t>(r.bottom - r.top) * bytes;
    if (t->usage_ & D3DUSAGE_AUTOGENMIPMAP) glGenerateMipmap(GL_TEXTURE_2D);
    return t->gl_texture_;
  }
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  if (created && UploadWrittenPart(t, gf)) {
    ReleaseMemoryOfPicture(t);
    return t->gl_texture_;
  }
  std::vector<std::uint32_t> argb;
  for (std::size_t i = 0; i < t->levels_.size(); ++i) {
    const IDirect3DSurface9& s = *t->levels_[i];
    UINT w = s.desc_.Width, h = s.desc_.Height;
    const void* data = s.bits_.data();
    if (gf.via_argb) {
      argb.assign(static_cast<std::size_t>(w) * h, 0);
      if (IsCompressed(t->format_)) {
        DecodeDxt(t->format_, s.bits_.data(), s.bits_.size(), w, h, argb.data());
      } else {
        for (UINT y = 0; y < h; ++y) ToArgb(t->format_, s.bits_.data() + y * s.pitch_, w, argb.data() + y * w);
      }
      data = argb.data();
    }
    glTexSubImage2D(GL_TEXTURE_2D, static_cast<GLint>(i), 0, 0, static_cast<GLsizei>(w), static_cast<GLsizei>(h),
                    gf.format, gf.type, data);
    g_glTextureBytesSent += gf.via_argb ? argb.size() * sizeof(std::uint32_t) : s.bits_.size();
    if (t->usage_ & D3DUSAGE_AUTOGENMIPMAP) break;
  }
  if (t->usage_ & D3DUSAGE_AUTOGENMIPMAP) glGenerateMipmap(GL_TEXTURE_2D);
  if (created) ReleaseMemoryOfPicture(t);
  return t->gl_texture_;
}

bool GpuAccess::RestoreMemory(IDirect3DTexture9* t) {
  if (!t->memory_released_) return true;
  GlFormat gf;
  if (!GlFormatOf(t->format_, &gf)) return false;
  if (t->device_) t->device_->FlushBatch();
  // Staged rectangles (and a texture written only so, never drawn) reach GL first.
  if (!t->gl_texture_ || HoldsStagedWrites(t)) TextureObject(t);
  if (!t->gl_texture_ || HoldsStagedWrites(t)) return false;
  ScratchTextureUnit unit;
  glBindTexture(GL_TEXTURE_2D, t->gl_texture_);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glPixelStorei(GL_PACK_ROW_LENGTH, 0);
  for (std::size_t i = 0; i < t->levels_.size(); ++i) {
    IDirect3DSurface9& s = *t->levels_[i];
    s.bits_.Assign(SurfaceBytes(t->format_, s.desc_.Width, s.desc_.Height));
    glGetTexImage(GL_TEXTURE_2D, static_cast<GLint>(i), gf.format, gf.type, s.bits_.data());
  }
  if (glGetError() != GL_NO_ERROR) {
    for (const auto& level : t->levels_) level->bits_.Free();
    return false;
  }
  t->memory_released_ = false;
  t->keeps_memory_ = true;
  t->staged_only_ = false;
  return true;
}

bool GpuAccess::StagesWrites(const IDirect3DTexture9* t) {
  if (t->levels_.size() != 1 || t->render_target_ || t->pool_ != D3DPOOL_MANAGED ||
      (t->usage_ & (D3DUSAGE_DYNAMIC | D3DUSAGE_AUTOGENMIPMAP)) || !ReadsBackExactly(t->format_))
    return false;
  if (t->memory_released_) return true;
  // A texture not written yet can start without a copy when GL can clear the texture it
  // gets (spare storage shows what it held before).
  const IDirect3DSurface9& s = *t->levels_[0];
  return !t->keeps_memory_ && s.untouched_ && !s.locked_ && t->device_ && Backend(t->device_)->clears_texture;
}

std::uint8_t* GpuAccess::StageRect(IDirect3DTexture9* t, const RECT& r, UINT* pitch) {
  if (!StagesWrites(t)) return nullptr;
  IDirect3DSurface9& s = *t->levels_[0];
  const std::size_t column = static_cast<std::size_t>(r.left) * (BitsPerPixel(t->format_) / 8);
  *pitch = s.pitch_;
  auto& bands = t->staged_bands_;
  if (!bands.empty()) {
    IDirect3DTexture9::StagedBand& last = bands.back();
    if (last.rect.top == r.top && last.rect.bottom == r.bottom && last.rect.right == r.left) {
      last.rect.right = r.right;
      t->staged_extent_.right = std::max(t->staged_extent_.right, r.right);
      return last.rows.get() + column;
    }
  }
  std::unique_ptr<std::uint8_t[]> rows(
      new (std::nothrow) std::uint8_t[static_cast<std::size_t>(s.pitch_) * static_cast<std::size_t>(r.bottom - r.top)]);
  if (!rows) return nullptr;
  if (!t->memory_released_) {
    // Not written yet: the copy is all zero, as the GL texture made for it will be.
    s.bits_.Free();
    t->memory_released_ = true;
    t->staged_only_ = true;
  }
  RECT& e = t->staged_extent_;
  e = e.right > e.left ? RECT{std::min(e.left, r.left), std::min(e.top, r.top), std::max(e.right, r.right),
                              std::max(e.bottom, r.bottom)}
                       : r;
  bands.push_back({r, std::move(rows)});
  return bands.back().rows.get() + column;
}

void GpuAccess::MarkStaged(IDirect3DTexture9* t) {
  t->dirty_ = true;
  t->dirty_partial_ = false;
}

bool GpuAccess::SendStaged(IDirect3DTexture9* t, const GlFormat& gf) {
  if (t->staged_bands_.empty()) return true;
  const IDirect3DSurface9& s = *t->levels_[0];
  if (s.staged_lock_) return false;
  const UINT bytes = BitsPerPixel(t->format_) / 8;
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(s.pitch_ / bytes));
  for (const IDirect3DTexture9::StagedBand& band : t->staged_bands_) {
    const RECT& r = band.rect;
    glTexSubImage2D(GL_TEXTURE_2D, 0, r.left, r.top, r.right - r.left, r.bottom - r.top, gf.format, gf.type,
                    band.rows.get() + static_cast<std::size_t>(r.left) * bytes);
    g_glTextureBytesSent +=
        static_cast<std::uint64_t>(r.right - r.left) * static_cast<std::uint64_t>(r.bottom - r.top) * bytes;
  }
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  t->staged_bands_.clear();
  return true;
}

GLuint GpuAccess::ColourObject(IDirect3DSurface9* s, GLint* level) {
  *level = 0;
  if (s->container_) {
    *level = static_cast<GLint>(s->level_);
    return TextureObject(s->container_);
  }
  return s->gl_texture_;
}

std::uint8_t* GpuAccess::Bits(IDirect3DSurface9* s, UINT* pitch) {
  if (s->gpu_) return nullptr;
  if (MemoryReleased(s) && (!s->device_ || !s->device_->OnRenderThread() || !RestoreMemory(s->container_)))
    return nullptr;
  s->untouched_ = false;
  *pitch = s->pitch_;
  return s->bits_.data();
}

void GpuAccess::MarkChanged(IDirect3DSurface9* s, const RECT* rect) {
  IDirect3DTexture9* t = s->container_;
  if (!t) return;
  if (s->level_ == 0 && !t->gl_texture_ && t->pieces_written_ <= kPictureWrites) ++t->pieces_written_;
  if (!rect || s->level_ != 0) {
    t->written_whole_ = true;
  } else {
    RECT& w = t->written_rect_;
    w = w.right > w.left ? RECT{std::min(w.left, rect->left), std::min(w.top, rect->top),
                                std::max(w.right, rect->right), std::max(w.bottom, rect->bottom)}
                         : *rect;
  }
  bool part = rect && s->level_ == 0 && !IsCompressed(t->format_);
  if (!t->dirty_ && part) {
    t->dirty_partial_ = true;
    t->dirty_rect_ = *rect;
  } else if (t->dirty_partial_ && part) {
    RECT& d = t->dirty_rect_;
    d = RECT{std::min(d.left, rect->left), std::min(d.top, rect->top), std::max(d.right, rect->right),
             std::max(d.bottom, rect->bottom)};
  } else {
    t->dirty_partial_ = false;
  }
  t->dirty_ = true;
}

namespace {

bool AttachForRead(IDirect3DSurface9* s, GLuint fbo) {
  GLint level = 0;
  GLuint tex = GpuAccess::ColourObject(s, &level);
  if (!tex) return false;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
  glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex, level);
  return glCheckFramebufferStatus(GL_READ_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

}  // namespace

bool GpuAccess::AdoptBits(IDirect3DSurface9* s, ZeroedBytes& bytes, const RECT& written) {
  if (!Untouched(s) || s->locked_ || MemoryReleased(s) || !bytes.data() || bytes.size() != s->bits_.size())
    return false;
  D3DLOCKED_RECT locked;
  if (FAILED(s->LockRect(&locked, &written, 0))) return false;
  std::swap(s->bits_, bytes);
  s->UnlockRect();
  return true;
}

bool GpuAccess::ReadGpu(IDirect3DSurface9* s, const RECT& r, std::uint8_t* out, UINT pitch) {
  s->device_->CopyBackBufferBefore(s);
  s->device_->FlushBatch();
  GlFormat gf;
  if (!GlFormatOf(s->desc_.Format, &gf) || IsCompressed(s->desc_.Format)) return false;
  GpuBackend* backend = Backend(s->device_);
  if (!AttachForRead(s, backend->read_fbo)) return false;
  FinishQueuedDrawing();
  GLsizei w = r.right - r.left, h = r.bottom - r.top;
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glPixelStorei(GL_PACK_ROW_LENGTH, 0);
  bool ok;
  if (gf.via_argb) {
    std::vector<std::uint32_t> argb(static_cast<std::size_t>(w) * h);
    glReadPixels(r.left, r.top, w, h, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, argb.data());
    for (GLsizei y = 0; y < h; ++y) FromArgb(s->desc_.Format, argb.data() + y * w, w, out + y * pitch);
    ok = true;
  } else if (const UINT bytes = BitsPerPixel(s->desc_.Format) / 8; bytes && pitch % bytes == 0) {
    // Rows of the caller's pitch straight from the driver: no copy of the rectangle between.
    glPixelStorei(GL_PACK_ROW_LENGTH, static_cast<GLint>(pitch / bytes));
    glReadPixels(r.left, r.top, w, h, gf.format, gf.type, out);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    ok = true;
  } else {
    UINT row = RowPitch(s->desc_.Format, w);
    std::vector<std::uint8_t> tmp(static_cast<std::size_t>(row) * h);
    glReadPixels(r.left, r.top, w, h, gf.format, gf.type, tmp.data());
    for (GLsizei y = 0; y < h; ++y) std::memcpy(out + y * pitch, tmp.data() + y * row, row);
    ok = true;
  }
  State(s->device_)->dirty |= kDirtyTargets;
  return ok && glGetError() == GL_NO_ERROR;
}

bool GpuAccess::ReadGpuArgb(IDirect3DSurface9* s, const RECT& r, std::vector<std::uint32_t>* out) {
  const D3DFORMAT f = s->desc_.Format;
  const bool wide = f == D3DFMT_A8R8G8B8 || f == D3DFMT_X8R8G8B8 || f == D3DFMT_A8B8G8R8 || f == D3DFMT_X8B8G8R8;
  if (!s->gpu_ || !wide || (s->desc_.Usage & D3DUSAGE_DEPTHSTENCIL) || !s->device_ || !s->device_->OnRenderThread())
    return false;
  const auto w = static_cast<UINT>(r.right - r.left), h = static_cast<UINT>(r.bottom - r.top);
  out->resize(static_cast<std::size_t>(w) * h);
  auto* bytes = reinterpret_cast<std::uint8_t*>(out->data());
  if (!ReadGpu(s, r, bytes, w * 4)) return false;
  // Each texel becomes its ARGB value where it lies (a 32-bit texel reads before it is written).
  if (f != D3DFMT_A8R8G8B8)
    for (UINT y = 0; y < h; ++y) {
      std::uint32_t* row = out->data() + static_cast<std::size_t>(y) * w;
      ToArgb(f, reinterpret_cast<const std::uint8_t*>(row), w, row);
    }
  return true;
}

bool GpuAccess::WriteGpu(IDirect3DSurface9* s, const RECT& r, const std::uint8_t* data, UINT pitch) {
  s->device_->CopyBackBufferBefore(s);
  s->device_->FlushBatch();
  GlFormat gf;
  if (!GlFormatOf(s->desc_.Format, &gf)) return false;
  GLint level = 0;
  GLuint tex = ColourObject(s, &level);
  if (!tex) return false;
  GLsizei w = r.right - r.left, h = r.bottom - r.top;
  ScratchTextureUnit unit;
  std::vector<std::uint8_t> packed;
  std::vector<std::uint32_t> argb;
  const void* src;
  if (gf.via_argb) {
    argb.resize(static_cast<std::size_t>(w) * h);
    for (GLsizei y = 0; y < h; ++y) ToArgb(s->desc_.Format, data + y * pitch, w, argb.data() + y * w);
    src = argb.data();
  } else {
    UINT row = RowPitch(s->desc_.Format, w);
    packed.resize(static_cast<std::size_t>(row) * h);
    for (GLsizei y = 0; y < h; ++y) std::memcpy(packed.data() + y * row, data + y * pitch, row);
    src = packed.data();
  }
  glBindTexture(GL_TEXTURE_2D, tex);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glTexSubImage2D(GL_TEXTURE_2D, level, r.left, r.top, w, h, gf.via_argb ? GL_BGRA : gf.format,
                  gf.via_argb ? GL_UNSIGNED_INT_8_8_8_8_REV : gf.type, src);
  return glGetError() == GL_NO_ERROR;
}

namespace {

GLuint UploadBuffer(GLuint& name, bool& dirty, const std::vector<std::uint8_t>& data, GLenum target) {
  if (!name) {
    glGenBuffers(1, &name);
    dirty = true;
  }
  glBindBuffer(target, name);
  if (dirty) {
    glBufferData(target, static_cast<GLsizeiptr>(data.size()), data.data(), GL_DYNAMIC_DRAW);
    dirty = false;
  }
  return name;
}

}  // namespace

GLuint GpuAccess::BufferObject(IDirect3DVertexBuffer9* b) {
  return UploadBuffer(b->gl_buffer_, b->dirty_, b->data_, GL_ARRAY_BUFFER);
}

GLuint GpuAccess::BufferObject(IDirect3DIndexBuffer9* b) {
  return UploadBuffer(b->gl_buffer_, b->dirty_, b->data_, GL_ELEMENT_ARRAY_BUFFER);
}

void GpuAccess::ForgetGl(IDirect3DResource9* r) {
  if (auto* t = dynamic_cast<IDirect3DTexture9*>(r)) {
    // A texture that outlives the device keeps its content in memory.
    RestoreMemory(t);
    if (t->gl_texture_) glDeleteTextures(1, &t->gl_texture_);
    t->gl_texture_ = 0;
  } else if (auto* s = dynamic_cast<IDirect3DSurface9*>(r)) {
    if (!s->external_) {
      if (s->gl_texture_) glDeleteTextures(1, &s->gl_texture_);
      if (s->gl_renderbuffer_) glDeleteRenderbuffers(1, &s->gl_renderbuffer_);
    }
    s->gl_texture_ = s->gl_renderbuffer_ = 0;
  } else if (auto* b = dynamic_cast<IDirect3DBufferBase9*>(r)) {
    if (b->gl_buffer_) glDeleteBuffers(1, &b->gl_buffer_);
    b->gl_buffer_ = 0;
  }
  r->device_ = nullptr;
}

IDirect3DSurface9* GpuAccess::NewSurface(IDirect3DDevice9* device, const D3DSURFACE_DESC& desc, bool gpu) {
  auto* s = new IDirect3DSurface9(device);
  s->desc_ = desc;
  s->gpu_ = gpu;
  s->pitch_ = RowPitch(desc.Format, desc.Width);
  if (!gpu) s->bits_.Assign(SurfaceBytes(desc.Format, desc.Width, desc.Height));
  return s;
}

void GpuAccess::AttachDepthStencil(GLenum target, IDirect3DSurface9* surface) {
  const GLuint depth = surface ? surface->gl_renderbuffer_ : 0;
  if (depth && !HasStencil(surface->desc_.Format)) {
    glFramebufferRenderbuffer(target, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    glFramebufferRenderbuffer(target, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
  } else {
    glFramebufferRenderbuffer(target, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
  }
}

void GpuAccess::SetObjects(IDirect3DSurface9* s, GLuint texture, GLuint renderbuffer, bool external) {
  s->gl_texture_ = texture;
  s->gl_renderbuffer_ = renderbuffer;
  s->external_ = external;
}

void GpuAccess::SetSize(IDirect3DSurface9* s, UINT width, UINT height) {
  s->desc_.Width = width;
  s->desc_.Height = height;
}

}  // namespace platform::gpu

bool GpuBackend::Init() {
  // The software GL driver allocates the vertices it shades for every draw and frees them
  // after it (a megabyte for a few thousand quads): kept in the heap, they are not faulted in
  // afresh for every draw.
  platform::KeepLargeBlocksInHeap();
  glGenFramebuffers(1, &draw_fbo);
  glGenFramebuffers(1, &read_fbo);
  glGenFramebuffers(1, &scratch_fbo);
  glGenVertexArrays(1, &vao);
  glBindVertexArray(vao);
  ring_vbo.Create(GL_ARRAY_BUFFER, 8u << 20);
  ring_ibo.Create(GL_ELEMENT_ARRAY_BUFFER, 2u << 20);
  glGenSamplers(static_cast<GLsizei>(samplers.size()), samplers.data());
  glGenSamplers(static_cast<GLsizei>(slot_samplers.size()), slot_samplers.data());
  GLint units = 0, combined = 0, inputs = 0;
  glGetIntegerv(GL_MAX_TEXTURE_IMAGE_UNITS, &units);
  glGetIntegerv(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, &combined);
  glGetIntegerv(GL_MAX_VERTEX_ATTRIBS, &inputs);
  const int needed = platform::gpu::kFirstSlotUnit + platform::gpu::kMaxBatchSlots - 1;
  batch_slot_limit = std::min(units, combined) >= needed && inputs > platform::gpu::kAttribSlot ? platform::gpu::kMaxBatchSlots : 0;
  // Inputs a vertex format leaves out read as Direct3D reads them.
  glVertexAttrib4f(kAttribDiffuse, 1, 1, 1, 1);
  glVertexAttrib4f(kAttribSpecular, 0, 0, 0, 0);
  if (batch_slot_limit) glVertexAttribI4i(platform::gpu::kAttribSlot, 0, 0, 0, 0);  // a draw alone takes slot 0
  glProvokingVertex(GL_FIRST_VERTEX_CONVENTION);
  glFrontFace(GL_CCW);
  clears_texture = platform::gpu::HasGlVersionOrExtension(4, 4, "GL_ARB_clear_texture");
  platform::gpu::SetCompileListener([](void* self) { static_cast<GpuBackend*>(self)->LetSpareStorageGo(); }, this);
  // The device's first presented frame counts its draws and clears from here: what a device
  // made before it drew or cleared after its last Present is no part of this one's frame.
  platform::gpu::g_glDrawCountAtPresent = platform::gpu::g_glDrawCount;
  platform::gpu::g_glClearedPixelsAtPresent = platform::gpu::g_glClearedPixels;
  return true;  // the fixed-function programs are built by the first draws that need them
}

namespace {

// Four vertices of a strip make the rectangle; no vertex buffer is read.
const char kStretchVertex[] = R"(#version 330 core
uniform vec4 u_to;
uniform vec4 u_from;
out vec2 v_uv;
void main() {
  vec2 corner = vec2(float(gl_VertexID & 1), float(gl_VertexID >> 1));
  gl_Position = vec4(mix(u_to.xy, u_to.zw, corner), 0.0, 1.0);
  v_uv = mix(u_from.xy, u_from.zw, corner);
}
)";

const char kStretchFragment[] = R"(#version 330 core
in vec2 v_uv;
uniform sampler2D u_source;
out vec4 o_colour;
void main() { o_colour = texture(u_source, v_uv); }
)";

}  // namespace

bool GpuBackend::DrawStretchCopy(GLuint source, int source_w, int source_h, const RECT& from, GLuint target,
                                 int target_w, int target_h, const RECT& to, bool linear, std::uint64_t variant) {
  if (stretch_unavailable || source_w <= 0 || source_h <= 0 || target_w <= 0 || target_h <= 0) return false;
  // The source's sides being powers of two or not and the filter make code of their own too.
  const auto power_of_two = [](int n) { return (n & (n - 1)) == 0; };
  variant = variant << 3 | (linear ? 4u : 0u) | (power_of_two(source_w) ? 2u : 0u) | (power_of_two(source_h) ? 1u : 0u);
  StretchProgram& copy = stretch_programs[variant];
  if (!copy.program) {
    std::string log;
    copy.program = platform::gpu::BuildGlProgram(kStretchVertex, kStretchFragment, &log);
    if (!copy.program) {
      // Copies then go through the driver's blit.
      platform::LogLine("stretching copy program: %s", log.c_str());
      stretch_programs.erase(variant);
      stretch_unavailable = true;
      return false;
    }
    copy.to = glGetUniformLocation(copy.program, "u_to");
    copy.from = glGetUniformLocation(copy.program, "u_from");
    glUseProgram(copy.program);
    glUniform1i(glGetUniformLocation(copy.program, "u_source"), 0);
  }
  if (!stretch_vao) {
    glGenVertexArrays(1, &stretch_vao);
    glGenSamplers(1, &stretch_sampler);
    glSamplerParameteri(stretch_sampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(stretch_sampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  }
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, scratch_fbo);
  glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
  glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, 0);
  glViewport(0, 0, target_w, target_h);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_STENCIL_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_POLYGON_OFFSET_FILL);
  // The depth clamp that draws of pre-transformed vertices keep on makes code of its own for
  // the copy, vertex and pixel side alike: a copy always draws without it (and puts it back).
  if (depth_range_pretransformed) glDisable(GL_DEPTH_CLAMP);
  for (int i = 0; i < 6; ++i) glDisable(GL_CLIP_DISTANCE0 + i);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  const GLint filter = linear ? GL_LINEAR : GL_NEAREST;
  glSamplerParameteri(stretch_sampler, GL_TEXTURE_MIN_FILTER, filter);
  glSamplerParameteri(stretch_sampler, GL_TEXTURE_MAG_FILTER, filter);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, source);
  glBindSampler(0, stretch_sampler);
  glUseProgram(copy.program);
  // Rows are stored top first on both sides, so a row's number is its GL y.
  const auto x = [&](LONG v) { return 2.0f * static_cast<float>(v) / static_cast<float>(target_w) - 1.0f; };
  const auto y = [&](LONG v) { return 2.0f * static_cast<float>(v) / static_cast<float>(target_h) - 1.0f; };
  glUniform4f(copy.to, x(to.left), y(to.top), x(to.right), y(to.bottom));
  glUniform4f(copy.from, static_cast<float>(from.left) / static_cast<float>(source_w),
              static_cast<float>(from.top) / static_cast<float>(source_h),
              static_cast<float>(from.right) / static_cast<float>(source_w),
              static_cast<float>(from.bottom) / static_cast<float>(source_h));
  glBindVertexArray(stretch_vao);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  if (depth_range_pretransformed) glEnable(GL_DEPTH_CLAMP);
  glBindVertexArray(vao);
  glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
  return true;
}

namespace {

void DeleteSpareStorage(const GpuBackend::SpareStorage& spare) {
  if (spare.shape.depth)
    glDeleteRenderbuffers(1, &spare.name);
  else
    glDeleteTextures(1, &spare.name);
}

}  // namespace

void GpuBackend::Destroy() {
  if (!vao) return;
  platform::gpu::ClearCompileListener(this);
  LetSpareStorageGo();
  spare_effects.clear();
  ff.Destroy();
  glDeleteSamplers(static_cast<GLsizei>(samplers.size()), samplers.data());
  glDeleteSamplers(static_cast<GLsizei>(slot_samplers.size()), slot_samplers.data());
  ring_vbo.Destroy();
  ring_ibo.Destroy();
  glDeleteVertexArrays(1, &vao);
  for (const auto& [variant, copy] : stretch_programs) glDeleteProgram(copy.program);
  stretch_programs.clear();
  if (stretch_vao) glDeleteVertexArrays(1, &stretch_vao);
  if (stretch_sampler) glDeleteSamplers(1, &stretch_sampler);
  stretch_vao = stretch_sampler = 0;
  GLuint fbos[3] = {draw_fbo, read_fbo, scratch_fbo};
  glDeleteFramebuffers(3, fbos);
}

void GpuBackend::Bury(GLuint texture, GLuint buffer, GLuint renderbuffer) {
  std::lock_guard lock(grave_mutex);
  if (texture) dead_textures.push_back(texture);
  if (buffer) dead_buffers.push_back(buffer);
  if (renderbuffer) dead_renderbuffers.push_back(renderbuffer);
}

void GpuBackend::BuryStorage(GLuint name, const platform::gpu::GlStorageShape& shape, std::size_t bytes,
                             const RECT* nonzero) {
  if (!name) return;
  std::lock_guard lock(grave_mutex);
  dead_storage.push_back({name, shape, bytes, nonzero != nullptr, nonzero ? *nonzero : RECT{}});
}

GLuint GpuBackend::TakeSpare(const platform::gpu::GlStorageShape& shape, RECT* nonzero) {
  DeleteBuried();
  if (nonzero) *nonzero = RECT{0, 0, static_cast<LONG>(shape.width), static_cast<LONG>(shape.height)};
  // The newest of that shape: the likeliest to be still in the processor's caches.
  for (auto it = spares.rbegin(); it != spares.rend(); ++it) {
    if (it->shape == shape) {
      GLuint name = it->name;
      if (nonzero && it->known) *nonzero = it->nonzero;
      spare_bytes -= it->bytes;
      spares.erase(std::next(it).base());
      ++platform::gpu::g_glStorageReused;
      return name;
    }
  }
  ++platform::gpu::g_glStorageMade;
  return 0;
}

void GpuBackend::LetSpareStorageGo() {
  DeleteBuried();
  for (const SpareStorage& spare : spares) DeleteSpareStorage(spare);
  spares.clear();
  spare_bytes = 0;
}

bool GpuBackend::AgeSpares() {
  ++presented_frames;
  const std::size_t effects = std::erase_if(spare_effects, [&](const SpareEffect& e) { return presented_frames > e.until; });
  return effects > 0;
}

void GpuBackend::KeepSpareEffect(std::string text, std::shared_ptr<void> programs) {
  spare_effects.push_back({std::move(text), std::move(programs), presented_frames + kSpareEffectFrames});
}

bool GpuBackend::HasSpareEffect(const std::string& text) const {
  return std::any_of(spare_effects.begin(), spare_effects.end(), [&](const SpareEffect& e) { return e.text == text; });
}

void GpuBackend::HoldSpareEffect(const std::string& text, std::uint64_t frames) {
  for (auto it = spare_effects.rbegin(); it != spare_effects.rend(); ++it)
    if (it->text == text) {
      it->until = std::max(it->until, presented_frames + frames);
      return;
    }
}

std::shared_ptr<void> GpuBackend::TakeSpareEffect(const std::string& text) {
  for (auto it = spare_effects.rbegin(); it != spare_effects.rend(); ++it) {
    if (it->text == text) {
      std::shared_ptr<void> programs = std::move(it->programs);
      spare_effects.erase(std::next(it).base());
      return programs;
    }
  }
  return nullptr;
}

void GpuBackend::DeleteBuried() {
  std::lock_guard lock(grave_mutex);
  for (SpareStorage& s : dead_storage) {
    spares.push_back(s);
    spare_bytes += s.bytes;
  }
  dead_storage.clear();
  std::size_t gone = 0;
  while (spare_bytes > kSpareBytes && gone < spares.size()) {
    DeleteSpareStorage(spares[gone]);
    spare_bytes -= spares[gone].bytes;
    ++gone;
  }
  spares.erase(spares.begin(), spares.begin() + static_cast<std::ptrdiff_t>(gone));
  if (!dead_textures.empty()) glDeleteTextures(static_cast<GLsizei>(dead_textures.size()), dead_textures.data());
  if (!dead_buffers.empty()) glDeleteBuffers(static_cast<GLsizei>(dead_buffers.size()), dead_buffers.data());
  if (!dead_renderbuffers.empty())
    glDeleteRenderbuffers(static_cast<GLsizei>(dead_renderbuffers.size()), dead_renderbuffers.data());
  dead_textures.clear();
  dead_buffers.clear();
  dead_renderbuffers.clear();
}
