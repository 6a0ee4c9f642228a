// Drawing: sending the state cache to GL, vertex input setup, the draw calls, Clear,
// Present, Reset and reading the render target back.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <utility>

#include "platform/gpu/gl_backend.h"
#include "platform/gpu/gl_device.h"
#include "platform/gpu/gl_draw_count.h"
#include "platform/gpu/vertex_format.h"
#include "platform/log_sink.h"
#include "platform/process_heap.h"
#include "platform/result_codes.h"

using platform::gpu::GpuAccess;
using namespace platform::gpu;

namespace {

// Frames a fixed-function program may go unused before it is deleted (ten seconds at 60
// frames a second): longer than any pause inside a scene, shorter than a session.
constexpr std::uint64_t kIdleProgramFrames = 600;
// The vertex ring's size grown to ahead of need: the batches of a cave floor's pieces take a
// megabyte.
constexpr std::size_t kRingAhead = std::size_t{1} << 20;

GLenum BlendFactor(DWORD b, bool alpha_slot) {
  switch (b) {
    case D3DBLEND_ZERO: return GL_ZERO;
    case D3DBLEND_ONE: return GL_ONE;
    case D3DBLEND_SRCCOLOR: return GL_SRC_COLOR;
    case D3DBLEND_INVSRCCOLOR: return GL_ONE_MINUS_SRC_COLOR;
    case D3DBLEND_SRCALPHA: return GL_SRC_ALPHA;
    case D3DBLEND_INVSRCALPHA: return GL_ONE_MINUS_SRC_ALPHA;
    case D3DBLEND_DESTALPHA: return GL_DST_ALPHA;
    case D3DBLEND_INVDESTALPHA: return GL_ONE_MINUS_DST_ALPHA;
    case D3DBLEND_DESTCOLOR: return GL_DST_COLOR;
    case D3DBLEND_INVDESTCOLOR: return GL_ONE_MINUS_DST_COLOR;
    case D3DBLEND_SRCALPHASAT: return alpha_slot ? GL_ONE : GL_SRC_ALPHA_SATURATE;
    case D3DBLEND_BLENDFACTOR: return GL_CONSTANT_COLOR;
    case D3DBLEND_INVBLENDFACTOR: return GL_ONE_MINUS_CONSTANT_COLOR;
    default: return GL_ONE;
  }
}

// BOTHSRCALPHA and BOTHINVSRCALPHA set both factors from the source factor.
void BlendPair(DWORD src, DWORD dst, bool alpha_slot, GLenum* s, GLenum* d) {
  if (src == D3DBLEND_BOTHSRCALPHA) {
    *s = GL_SRC_ALPHA, *d = GL_ONE_MINUS_SRC_ALPHA;
  } else if (src == D3DBLEND_BOTHINVSRCALPHA) {
    *s = GL_ONE_MINUS_SRC_ALPHA, *d = GL_SRC_ALPHA;
  } else {
    *s = BlendFactor(src, alpha_slot), *d = BlendFactor(dst, alpha_slot);
  }
}

GLenum BlendOp(DWORD op) {
  switch (op) {
    case D3DBLENDOP_SUBTRACT: return GL_FUNC_SUBTRACT;
    case D3DBLENDOP_REVSUBTRACT: return GL_FUNC_REVERSE_SUBTRACT;
    case D3DBLENDOP_MIN: return GL_MIN;
    case D3DBLENDOP_MAX: return GL_MAX;
    default: return GL_FUNC_ADD;
  }
}

GLenum Compare(DWORD f) {
  switch (f) {
    case D3DCMP_NEVER: return GL_NEVER;
    case D3DCMP_LESS: return GL_LESS;
    case D3DCMP_EQUAL: return GL_EQUAL;
    case D3DCMP_LESSEQUAL: return GL_LEQUAL;
    case D3DCMP_GREATER: return GL_GREATER;
    case D3DCMP_NOTEQUAL: return GL_NOTEQUAL;
    case D3DCMP_GREATEREQUAL: return GL_GEQUAL;
    default: return GL_ALWAYS;
  }
}

GLenum StencilOp(DWORD op) {
  switch (op) {
    case D3DSTENCILOP_ZERO: return GL_ZERO;
    case D3DSTENCILOP_REPLACE: return GL_REPLACE;
    case D3DSTENCILOP_INCRSAT: return GL_INCR;
    case D3DSTENCILOP_DECRSAT: return GL_DECR;
    case D3DSTENCILOP_INVERT: return GL_INVERT;
    case D3DSTENCILOP_INCR: return GL_INCR_WRAP;
    case D3DSTENCILOP_DECR: return GL_DECR_WRAP;
    default: return GL_KEEP;
  }
}

GLenum Address(DWORD a) {
  switch (a) {
    case D3DTADDRESS_MIRROR: return GL_MIRRORED_REPEAT;
    case D3DTADDRESS_CLAMP: return GL_CLAMP_TO_EDGE;
    case D3DTADDRESS_BORDER: return GL_CLAMP_TO_BORDER;
    case D3DTADDRESS_MIRRORONCE: return GL_MIRROR_CLAMP_TO_EDGE;
    default: return GL_REPEAT;
  }
}

GLenum PrimitiveMode(D3DPRIMITIVETYPE type) {
  switch (type) {
    case D3DPT_POINTLIST: return GL_POINTS;
    case D3DPT_LINELIST: return GL_LINES;
    case D3DPT_LINESTRIP: return GL_LINE_STRIP;
    case D3DPT_TRIANGLELIST: return GL_TRIANGLES;
    case D3DPT_TRIANGLESTRIP: return GL_TRIANGLE_STRIP;
    default: return GL_TRIANGLE_FAN;
  }
}

// Gives a sampler object a stage's sampler states.
void ConfigureSampler(GLuint sm, const std::array<DWORD, kSamplerStateCount>& ss) {
  glSamplerParameteri(sm, GL_TEXTURE_WRAP_S, static_cast<GLint>(Address(ss[D3DSAMP_ADDRESSU])));
  glSamplerParameteri(sm, GL_TEXTURE_WRAP_T, static_cast<GLint>(Address(ss[D3DSAMP_ADDRESSV])));
  D3DCOLOR bc = ss[D3DSAMP_BORDERCOLOR];
  float border[4] = {((bc >> 16) & 0xFF) / 255.0f, ((bc >> 8) & 0xFF) / 255.0f, (bc & 0xFF) / 255.0f,
                     ((bc >> 24) & 0xFF) / 255.0f};
  glSamplerParameterfv(sm, GL_TEXTURE_BORDER_COLOR, border);
  bool mag_linear = ss[D3DSAMP_MAGFILTER] >= D3DTEXF_LINEAR, min_linear = ss[D3DSAMP_MINFILTER] >= D3DTEXF_LINEAR;
  DWORD mip = ss[D3DSAMP_MIPFILTER];
  GLenum min = min_linear ? (mip == D3DTEXF_NONE ? GL_LINEAR : mip == D3DTEXF_POINT ? GL_LINEAR_MIPMAP_NEAREST
                                                                                    : GL_LINEAR_MIPMAP_LINEAR)
                          : (mip == D3DTEXF_NONE ? GL_NEAREST : mip == D3DTEXF_POINT ? GL_NEAREST_MIPMAP_NEAREST
                                                                                     : GL_NEAREST_MIPMAP_LINEAR);
  glSamplerParameteri(sm, GL_TEXTURE_MAG_FILTER, mag_linear ? GL_LINEAR : GL_NEAREST);
  glSamplerParameteri(sm, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(min));
  glSamplerParameterf(sm, GL_TEXTURE_LOD_BIAS, std::bit_cast<float>(ss[D3DSAMP_MIPMAPLODBIAS]));
  glSamplerParameterf(sm, GL_TEXTURE_MIN_LOD, static_cast<float>(ss[D3DSAMP_MAXMIPLEVEL]));
}

struct AttribType {
  GLint size;
  GLenum type;
  GLboolean normalized;
};

AttribType AttribOf(BYTE type) {
  switch (type) {
    case D3DDECLTYPE_FLOAT1: return {1, GL_FLOAT, GL_FALSE};
    case D3DDECLTYPE_FLOAT2: return {2, GL_FLOAT, GL_FALSE};
    case D3DDECLTYPE_FLOAT3: return {3, GL_FLOAT, GL_FALSE};
    case D3DDECLTYPE_FLOAT4: return {4, GL_FLOAT, GL_FALSE};
    case D3DDECLTYPE_D3DCOLOR: return {GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE};
    case D3DDECLTYPE_UBYTE4: return {4, GL_UNSIGNED_BYTE, GL_FALSE};
    case D3DDECLTYPE_SHORT2: return {2, GL_SHORT, GL_FALSE};
    case D3DDECLTYPE_SHORT4: return {4, GL_SHORT, GL_FALSE};
    case D3DDECLTYPE_UBYTE4N: return {4, GL_UNSIGNED_BYTE, GL_TRUE};
    case D3DDECLTYPE_SHORT2N: return {2, GL_SHORT, GL_TRUE};
    case D3DDECLTYPE_SHORT4N: return {4, GL_SHORT, GL_TRUE};
    case D3DDECLTYPE_USHORT2N: return {2, GL_UNSIGNED_SHORT, GL_TRUE};
    case D3DDECLTYPE_USHORT4N: return {4, GL_UNSIGNED_SHORT, GL_TRUE};
    case D3DDECLTYPE_UDEC3: return {4, GL_UNSIGNED_INT_2_10_10_10_REV, GL_FALSE};
    case D3DDECLTYPE_DEC3N: return {4, GL_INT_2_10_10_10_REV, GL_TRUE};
    case D3DDECLTYPE_FLOAT16_2: return {2, GL_HALF_FLOAT, GL_FALSE};
    default: return {4, GL_HALF_FLOAT, GL_FALSE};
  }
}

int LocationOf(const D3DVERTEXELEMENT9& e) {
  switch (e.Usage) {
    case D3DDECLUSAGE_POSITION: case D3DDECLUSAGE_POSITIONT: return e.UsageIndex == 0 ? kAttribPosition : -1;
    case D3DDECLUSAGE_NORMAL: return e.UsageIndex == 0 ? kAttribNormal : -1;
    case D3DDECLUSAGE_COLOR: return e.UsageIndex == 0 ? kAttribDiffuse : e.UsageIndex == 1 ? kAttribSpecular : -1;
    case D3DDECLUSAGE_TEXCOORD: return e.UsageIndex < 8 ? kAttribTexCoord0 + e.UsageIndex : -1;
    case D3DDECLUSAGE_BLENDWEIGHT: return kAttribBlendWeight;
    case D3DDECLUSAGE_BLENDINDICES: return kAttribBlendIndices;
    case D3DDECLUSAGE_TANGENT: return kAttribTangent;
    case D3DDECLUSAGE_BINORMAL: return kAttribBinormal;
    default: return -1;
  }
}

// Sends the attribute pointers of every stream (skipped when nothing changed).
void BindAttributes(GpuBackend& b, const GLuint vbo[4], const std::size_t offset[4], const UINT stride[4]) {
  bool same = b.bound_serial == b.layout_serial;
  for (int i = 0; i < 4 && same; ++i)
    same = b.bound_vbo[i] == vbo[i] && b.bound_offset[i] == offset[i] && b.bound_stride[i] == stride[i];
  if (same) return;
  bool used[16] = {};
  for (const auto& e : b.layout.elements) {
    int loc = LocationOf(e);
    if (loc < 0 || used[loc] || !vbo[e.Stream]) continue;
    used[loc] = true;
    AttribType a = AttribOf(e.Type);
    glBindBuffer(GL_ARRAY_BUFFER, vbo[e.Stream]);
    glEnableVertexAttribArray(static_cast<GLuint>(loc));
    glVertexAttribPointer(static_cast<GLuint>(loc), a.size, a.type, a.normalized,
                          static_cast<GLsizei>(stride[e.Stream]),
                          reinterpret_cast<const void*>(offset[e.Stream] + e.Offset));
  }
  for (int loc = 0; loc < 16; ++loc)
    if (!used[loc]) glDisableVertexAttribArray(static_cast<GLuint>(loc));
  b.bound_serial = b.layout_serial;
  for (int i = 0; i < 4; ++i) b.bound_vbo[i] = vbo[i], b.bound_offset[i] = offset[i], b.bound_stride[i] = stride[i];
}

}  // namespace

namespace platform::gpu {

std::array<DWORD, kSamplerStateCount> SamplingOf(IDirect3DTexture9* t,
                                                 const std::array<DWORD, kSamplerStateCount>& sampler) {
  std::array<DWORD, kSamplerStateCount> ss = sampler;
  const bool one_filter = (ss[D3DSAMP_MAGFILTER] >= D3DTEXF_LINEAR) == (ss[D3DSAMP_MINFILTER] >= D3DTEXF_LINEAR);
  if (t && one_filter && GpuAccess::SingleLevel(t))
    ss[D3DSAMP_MIPFILTER] = D3DTEXF_NONE, ss[D3DSAMP_MIPMAPLODBIAS] = 0, ss[D3DSAMP_MAXMIPLEVEL] = 0;
  return ss;
}

PictureKind PictureKindOf(IDirect3DTexture9* t, const std::array<DWORD, kSamplerStateCount>& sampler) {
  const GlStorageShape shape = GpuAccess::StorageShape(t);
  const std::array<DWORD, kSamplerStateCount> ss = SamplingOf(t, sampler);
  return {static_cast<DWORD>(GpuAccess::FormatOf(t)),
          std::has_single_bit(shape.width),
          std::has_single_bit(shape.height),
          shape.levels > 1,
          ss[D3DSAMP_ADDRESSU],
          ss[D3DSAMP_ADDRESSV],
          ss[D3DSAMP_MAGFILTER] >= D3DTEXF_LINEAR,
          ss[D3DSAMP_MINFILTER] >= D3DTEXF_LINEAR,
          ss[D3DSAMP_MIPFILTER],
          ss[D3DSAMP_MIPMAPLODBIAS] != 0,
          ss[D3DSAMP_MAXMIPLEVEL] != 0};
}

// The GL side of a draw: targets, fixed state, samplers, textures and the program.
struct DrawSetup {
  static bool Apply(IDirect3DDevice9* device, GpuDeviceState& s, GpuBackend& b) {
    const auto& rs = s.render;
    unsigned dirty = s.dirty;
    if (dirty & kDirtyViewport) {
      glViewport(static_cast<GLint>(s.viewport.X), static_cast<GLint>(s.viewport.Y),
                 static_cast<GLsizei>(s.viewport.Width), static_cast<GLsizei>(s.viewport.Height));
    }
    if (dirty & kDirtyBlend) {
      if (rs[D3DRS_ALPHABLENDENABLE]) glEnable(GL_BLEND); else glDisable(GL_BLEND);
      GLenum sc, dc, sa, da;
      BlendPair(rs[D3DRS_SRCBLEND], rs[D3DRS_DESTBLEND], false, &sc, &dc);
      if (rs[D3DRS_SEPARATEALPHABLENDENABLE]) {
        BlendPair(rs[D3DRS_SRCBLENDALPHA], rs[D3DRS_DESTBLENDALPHA], true, &sa, &da);
        glBlendEquationSeparate(BlendOp(rs[D3DRS_BLENDOP]), BlendOp(rs[D3DRS_BLENDOPALPHA]));
      } else {
        BlendPair(rs[D3DRS_SRCBLEND], rs[D3DRS_DESTBLEND], true, &sa, &da);
        glBlendEquation(BlendOp(rs[D3DRS_BLENDOP]));
      }
      glBlendFuncSeparate(sc, dc, sa, da);
      D3DCOLOR f = rs[D3DRS_BLENDFACTOR];
      glBlendColor(((f >> 16) & 0xFF) / 255.0f, ((f >> 8) & 0xFF) / 255.0f, (f & 0xFF) / 255.0f,
                   ((f >> 24) & 0xFF) / 255.0f);
      DWORD mask = rs[D3DRS_COLORWRITEENABLE];
      glColorMask(mask & 1, (mask >> 1) & 1, (mask >> 2) & 1, (mask >> 3) & 1);
    }
    if (dirty & kDirtyDepthStencil) {
      if (rs[D3DRS_ZENABLE] && s.depth_stencil) {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(Compare(rs[D3DRS_ZFUNC]));
      } else {
        glDisable(GL_DEPTH_TEST);
      }
      glDepthMask(rs[D3DRS_ZWRITEENABLE] ? GL_TRUE : GL_FALSE);
      if (rs[D3DRS_STENCILENABLE] && s.depth_stencil) {
        glEnable(GL_STENCIL_TEST);
        GLint ref = static_cast<GLint>(rs[D3DRS_STENCILREF] & 0xFF);
        GLuint mask = rs[D3DRS_STENCILMASK] & 0xFF;
        // Clockwise triangles in Direct3D's sense are GL's front faces here (see gl_device.h).
        glStencilFuncSeparate(GL_FRONT, Compare(rs[D3DRS_STENCILFUNC]), ref, mask);
        glStencilOpSeparate(GL_FRONT, StencilOp(rs[D3DRS_STENCILFAIL]), StencilOp(rs[D3DRS_STENCILZFAIL]),
                            StencilOp(rs[D3DRS_STENCILPASS]));
        bool two = rs[D3DRS_TWOSIDEDSTENCILMODE] != 0;
        glStencilFuncSeparate(GL_BACK, Compare(rs[two ? D3DRS_CCW_STENCILFUNC : D3DRS_STENCILFUNC]), ref, mask);
        glStencilOpSeparate(GL_BACK, StencilOp(rs[two ? D3DRS_CCW_STENCILFAIL : D3DRS_STENCILFAIL]),
                            StencilOp(rs[two ? D3DRS_CCW_STENCILZFAIL : D3DRS_STENCILZFAIL]),
                            StencilOp(rs[two ? D3DRS_CCW_STENCILPASS : D3DRS_STENCILPASS]));
        glStencilMask(rs[D3DRS_STENCILWRITEMASK] & 0xFF);
      } else {
        glDisable(GL_STENCIL_TEST);
      }
      float bias = std::bit_cast<float>(rs[D3DRS_DEPTHBIAS]);
      float slope = std::bit_cast<float>(rs[D3DRS_SLOPESCALEDEPTHBIAS]);
      if (bias != 0.0f || slope != 0.0f) {
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(slope, bias * 16777216.0f);
      } else {
        glDisable(GL_POLYGON_OFFSET_FILL);
      }
    }
    if (dirty & kDirtyRaster) {
      DWORD cull = rs[D3DRS_CULLMODE];
      if (cull == D3DCULL_NONE) {
        glDisable(GL_CULL_FACE);
      } else {
        glEnable(GL_CULL_FACE);
        glCullFace(cull == D3DCULL_CCW ? GL_BACK : GL_FRONT);
      }
      DWORD fill = rs[D3DRS_FILLMODE];
      glPolygonMode(GL_FRONT_AND_BACK, fill == D3DFILL_POINT ? GL_POINT : fill == D3DFILL_WIREFRAME ? GL_LINE : GL_FILL);
      if (rs[D3DRS_SCISSORTESTENABLE]) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(s.scissor.left, s.scissor.top, std::max(0, s.scissor.right - s.scissor.left),
                  std::max(0, s.scissor.bottom - s.scissor.top));
      } else {
        glDisable(GL_SCISSOR_TEST);
      }
    }
    if (dirty & kDirtyClipPlanes) {
      for (int i = 0; i < 6; ++i) {
        if (!s.program && (rs[D3DRS_CLIPPLANEENABLE] >> i) & 1)
          glEnable(GL_CLIP_DISTANCE0 + i);
        else
          glDisable(GL_CLIP_DISTANCE0 + i);
      }
    }
    if (dirty & (kDirtySamplers | kDirtyStages)) {
      for (DWORD i = 0; i < 8; ++i) {
        glActiveTexture(GL_TEXTURE0 + i);
        IDirect3DTexture9* t = s.textures[i];
        b.bound_texture[i] = t ? GpuAccess::TextureObject(t) : 0;
        glBindTexture(GL_TEXTURE_2D, b.bound_texture[i]);
        glBindSampler(i, b.samplers[i]);
        ConfigureSampler(b.samplers[i], SamplingOf(t, s.sampler[i]));
      }
      glActiveTexture(GL_TEXTURE0);
    } else {
      // Textures whose memory copy changed since they were bound (uploads keep the name,
      // but a texture made on another thread gets its name now).
      for (DWORD i = 0; i < 8; ++i) {
        IDirect3DTexture9* t = s.textures[i];
        if (!t) continue;
        GLuint name = GpuAccess::TextureObject(t);
        if (name == b.bound_texture[i]) continue;
        glActiveTexture(GL_TEXTURE0 + i);
        glBindTexture(GL_TEXTURE_2D, name);
        glActiveTexture(GL_TEXTURE0);
        b.bound_texture[i] = name;
      }
    }
    // Last: binding textures may create render-target textures, which uses the scratch framebuffer.
    if (s.dirty & kDirtyTargets) {
      glBindFramebuffer(GL_DRAW_FRAMEBUFFER, b.draw_fbo);
      GLint level = 0;
      GLuint colour = s.render_target ? GpuAccess::ColourObject(s.render_target, &level) : 0;
      glBindFramebuffer(GL_DRAW_FRAMEBUFFER, b.draw_fbo);
      glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour, level);
      GpuAccess::AttachDepthStencil(GL_DRAW_FRAMEBUFFER, s.depth_stencil);
      if (glCheckFramebufferStatus(GL_DRAW_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) return false;
      GpuAccess::Gl(device)->DrawInto(colour);
    }
    return true;
  }
};

}  // namespace platform::gpu

namespace {

// Everything a draw needs before its vertex data: GL state, program and uniforms. What was
// batched goes out first, under the state it was batched with.
bool Prepare(IDirect3DDevice9* device, GpuDeviceState& s, GpuBackend& b) {
  device->FlushBatch();
  if (!b.layout.valid && !s.program) return false;
  b.DeleteBuried();
  // Pre-transformed vertices ignore the viewport's depth range, and are clamped rather than
  // clipped in depth: 2D quads turned about x or y (mirrored pictures) get depths a hair
  // below 0 from the rotation's rounding and must still draw whole.
  bool pre = b.layout.pretransformed;
  if (pre != b.depth_range_pretransformed || (s.dirty & kDirtyViewport)) {
    if (pre) {
      glDepthRange(0.0, 1.0);
      glEnable(GL_DEPTH_CLAMP);
    } else {
      glDepthRange(s.viewport.MinZ, s.viewport.MaxZ);
      glDisable(GL_DEPTH_CLAMP);
    }
    b.depth_range_pretransformed = pre;
  }
  if (!DrawSetup::Apply(device, s, b)) return false;
  bool layout_changed = b.last_pretransformed != pre || b.bound_serial != b.layout_serial;
  if (s.program) {
    glUseProgram(s.program);
  } else {
    if (!b.ff.Use(s, b.layout, s.dirty, layout_changed || s.dirty == kDirtyAll)) return false;
  }
  b.last_pretransformed = pre;
  s.dirty = 0;
  return true;
}

// The user-pointer draws leave stream 0 (and the indexed one the index buffer) unset, as
// Direct3D 9 does: a later buffer draw that forgot its SetStreamSource fails.
[[gnu::always_inline]] inline void UnbindUserPointerStreams(GpuDeviceState& s, bool indices) {
  if (s.streams[0].buffer) s.streams[0].buffer->Release();
  s.streams[0] = {};
  if (indices && s.indices) s.indices->Release(), s.indices = nullptr;
}

bool Batchable(D3DPRIMITIVETYPE type) {
  return type == D3DPT_TRIANGLELIST || type == D3DPT_TRIANGLESTRIP || type == D3DPT_TRIANGLEFAN;
}

// The slots a batch begun by this draw may take stage 0's texture from: a textured first
// stage under the fixed-function program, on a context with the units for them (0: none).
// The batch begins under the program of one texture; the flush of a batch that took up more
// slots draws it under the program with slots (see SlotProgramSize).
bool SlotInputFree(const GpuDeviceState& s, const GpuBackend& b) {
  if (s.program || !b.batch_slot_limit) return false;
  for (const auto& e : b.layout.elements)
    if (LocationOf(e) == kAttribSlot) return false;
  return true;
}
int SlotsFor(const GpuDeviceState& s, const GpuBackend& b) {
  const bool textured = s.textures[0] && s.stage[0][D3DTSS_COLOROP] != D3DTOP_DISABLE;
  return textured && SlotInputFree(s, b) ? b.batch_slot_limit : 0;
}

// The world transforms a batch begun by this draw may take per vertex: untransformed
// vertices under the fixed-function program (0: none).
int WorldsFor(const GpuDeviceState& s, const GpuBackend& b) {
  return !b.layout.pretransformed && SlotInputFree(s, b) ? kMaxBatchWorlds : 0;
}

// True for a batch that sends each vertex's slots.
bool Slotted(const GpuBackend& b) { return !b.batch_slots.empty() || !b.batch_worlds.empty(); }

// The bytes a batch of `bytes` vertex bytes sends: the vertices and, with slots, two slot
// bytes per vertex after them (texture, world).
std::size_t SentBytes(std::size_t bytes, UINT stride, bool slotted) {
  return bytes + (slotted ? 2 * (bytes / stride) : 0);
}

// Starts a batch under the state just sent to GL (after Prepare).
void BeginBatch(GpuBackend& b, const GpuDeviceState& s, UINT stride, bool slotted, bool worlds, double area) {
  b.batch_stride = stride;
  b.batch_area = area;
  b.batch_layout = b.layout_serial;
  b.batch_state = s;
  for (DWORD i = 0; i < kMaxSamplers; ++i) b.batch_names[i] = s.textures[i] ? b.bound_texture[i] : 0;
  b.batch_slots.clear();
  b.batch_worlds.clear();
  b.batch_slot.clear();
  b.batch_slot_hit.slot = -1;
  if (slotted) b.batch_slots.push_back({s.textures[0], b.bound_texture[0], SamplingOf(s.textures[0], s.sampler[0])});
  if (worlds) b.batch_worlds.push_back(s.world[0]);
}

bool SameLights(const GpuDeviceState& s, const GpuDeviceState& o) {
  if (s.lights.size() != o.lights.size()) return false;
  for (auto i = s.lights.begin(), j = o.lights.begin(); i != s.lights.end(); ++i, ++j)
    if (i->first != j->first || i->second.enabled != j->second.enabled ||
        std::memcmp(&i->second.light, &j->second.light, sizeof(D3DLIGHT9)) != 0)
      return false;
  return true;
}

template <class T>
bool SameBytes(const T& a, const T& b) {
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// A draw of a mirrored world (the model turned inside out, its triangles culled the other
// way) culls clockwise where the batch culls anticlockwise, or the other way round: with
// its triangles' turn reversed it culls as the batch does. Two-sided stencil tells the
// sides apart, so it keeps the draw out.
bool MirroredCulling(const GpuDeviceState& s, const GpuDeviceState& o) {
  const DWORD a = s.render[D3DRS_CULLMODE], c = o.render[D3DRS_CULLMODE];
  const bool two_sided = s.render[D3DRS_STENCILENABLE] && s.render[D3DRS_TWOSIDEDSTENCILMODE];
  return a != c && a != D3DCULL_NONE && c != D3DCULL_NONE && !two_sided;
}

bool SameButCulling(std::array<DWORD, kRenderStateCount> a, const std::array<DWORD, kRenderStateCount>& b) {
  a[D3DRS_CULLMODE] = b[D3DRS_CULLMODE];
  return a == b;
}

// State marked changed since the batch began that holds, value for value, what GL has: the
// states set and set back (a filter guard, a transform restored). In a batch with slots
// stage 0's texture and sampler states may differ, and in one with worlds the world
// transform: each draw's slots keep its own.
bool SameAsBatch(const GpuDeviceState& s, const GpuBackend& b) {
  const bool slotted = !b.batch_slots.empty(), worlds = !b.batch_worlds.empty();
  const GpuDeviceState& o = b.batch_state;
  if ((worlds && MirroredCulling(s, o) ? !SameButCulling(s.render, o.render) : s.render != o.render) ||
      s.stage != o.stage || s.render_target != o.render_target ||
      s.depth_stencil != o.depth_stencil)
    return false;
  for (DWORD i = slotted ? 1 : 0; i < kMaxSamplers; ++i) {
    if (s.sampler[i] != o.sampler[i] || s.textures[i] != o.textures[i]) return false;
    if (s.textures[i] && GpuAccess::NameOf(s.textures[i]) != b.batch_names[i]) return false;
  }
  const bool same_world = worlds ? std::memcmp(&s.world[1], &o.world[1], 3 * sizeof(D3DMATRIX)) == 0
                                 : SameBytes(s.world, o.world);
  return same_world && SameBytes(s.view, o.view) && SameBytes(s.projection, o.projection) &&
         SameBytes(s.texture, o.texture) && SameBytes(s.viewport, o.viewport) && SameBytes(s.material, o.material) &&
         SameBytes(s.clip_planes, o.clip_planes) && SameBytes(s.scissor, o.scissor) && SameLights(s, o);
}

// SlotOf's search of the batch's slots, taking up a new one where it can.
int SlotLookup(const GpuDeviceState& s, GpuBackend& b, IDirect3DTexture9* t, GLuint name, bool batch_filters) {
  std::array<DWORD, kSamplerStateCount> drawn = s.sampler[0];
  if (batch_filters) {
    drawn[D3DSAMP_MAGFILTER] = b.batch_slots[0].sampler[D3DSAMP_MAGFILTER];
    drawn[D3DSAMP_MINFILTER] = b.batch_slots[0].sampler[D3DSAMP_MINFILTER];
  }
  const std::array<DWORD, kSamplerStateCount> sampler = SamplingOf(t, drawn);
  auto& slots = b.batch_slots;
  for (std::size_t k = 0; k < slots.size(); ++k)
    if (slots[k].texture == t && slots[k].name == name && slots[k].sampler == sampler) return static_cast<int>(k);
  if (slots.size() >= static_cast<std::size_t>(b.batch_slot_limit)) return -1;
  if (PictureKindOf(t, sampler) != PictureKindOf(slots[0].texture, slots[0].sampler)) return -1;
  const auto k = static_cast<GLuint>(slots.size());
  const GLuint unit = kFirstSlotUnit + k - 1;
  glActiveTexture(GL_TEXTURE0 + unit);
  glBindTexture(GL_TEXTURE_2D, name);
  glActiveTexture(GL_TEXTURE0);
  ConfigureSampler(b.slot_samplers[k], sampler);
  glBindSampler(unit, b.slot_samplers[k]);
  slots.push_back({t, name, sampler});
  return static_cast<int>(k);
}

// The slot of the draw's stage 0 texture and sampler states in the batch, taken up when the
// batch has none yet and a unit is free (its texture and sampler go to that unit now: the
// batch's draw reads them there); -1 when every slot is taken, or when the picture is of
// another kind than the batch's first. The driver compiles a program with slots for the kind
// of picture on each of its units: batches that mixed kinds, in whatever order and number
// their draws came, made new code for the program many times a scene, and anew in every run
// (the mix on screen moves with the frames' timing); batches of one kind share it. A draw that
// shows the same pixels under the batch's filters (`batch_filters`) takes them for its picture.
// `unchanged`: no state was set since the draw before joined the batch (which found its slot,
// with these sampler states).
int SlotOf(const GpuDeviceState& s, GpuBackend& b, bool batch_filters, bool unchanged) {
  IDirect3DTexture9* t = s.textures[0];
  if (!t) return -1;
  const GLuint name = GpuAccess::NameOf(t);
  // The same picture as the draw before, sampled as it was, has the same slot (the sampler
  // states it is drawn with follow from those, the texture and the batch's first slot).
  GpuBackend::SlotHit& hit = b.batch_slot_hit;
  if (hit.slot >= 0 && static_cast<std::size_t>(hit.slot) < b.batch_slots.size() && hit.texture == t &&
      hit.name == name && hit.batch_filters == batch_filters && (unchanged || hit.sampler == s.sampler[0]))
    return hit.slot;
  const int slot = SlotLookup(s, b, t, name, batch_filters);
  if (slot >= 0) hit = {slot, t, name, batch_filters, s.sampler[0]};
  return slot;
}

// The world slot of the draw's world transform in the batch, taken up when the batch has
// none yet and one is free (the program gets its matrices when the batch is drawn); -1 when
// every world slot is taken.
int WorldSlotOf(const GpuDeviceState& s, GpuBackend& b) {
  auto& worlds = b.batch_worlds;
  for (std::size_t k = 0; k < worlds.size(); ++k)
    if (SameBytes(worlds[k], s.world[0])) return static_cast<int>(k);
  if (worlds.size() >= static_cast<std::size_t>(kMaxBatchWorlds)) return -1;
  worlds.push_back(s.world[0]);
  return static_cast<int>(worlds.size() - 1);
}

struct Slots {
  int texture = 0, world = 0;
  bool reversed = false;  // the triangles' turn reversed (see MirroredCulling)
};

// The slots a draw joins the batch with (0 in a batch without them), or false when it cannot:
// a draw joins when nothing it depends on differs from the batch: the fixed-function
// program, the same layout and stride, no texture of its stages waiting for an upload (the
// batched triangles must sample the old content), the same state by value, and, in a batch
// with slots, a slot for its stage 0 texture and its world. GL then holds the draw's state
// but for the stage 0 sampler and the world of another slot, which the next draw that does
// not join sends again.
// The most screen area a batch of several pictures covers. Each fragment of such a batch
// tests every slot of its program, which a software rasteriser pays in full: a large picture
// (a background, a stand) is drawn under the program of its own texture instead.
constexpr double kSlotBatchArea = 512.0 * 256.0;

// The area of the bounding box of a pre-transformed draw's vertices, in pixels (0 for
// untransformed vertices: their area is not known before the transform).
template <class VertexOf>
double ScreenArea(const VertexLayout& layout, UINT n, VertexOf vertex) {
  if (!layout.pretransformed) return 0;
  const std::size_t at = layout.positiont_offset;
  float xy[2] = {};
  if (n) std::memcpy(xy, vertex(0) + at, sizeof xy);
  float x0 = xy[0], y0 = xy[1], x1 = xy[0], y1 = xy[1];
  for (UINT k = 1; k < n; ++k) {
    std::memcpy(xy, vertex(k) + at, sizeof xy);
    // std::min and std::max keep the first unless the second is below (above) it.
    x0 = std::min(x0, xy[0]), x1 = std::max(x1, xy[0]);
    y0 = std::min(y0, xy[1]), y1 = std::max(y1, xy[1]);
  }
  return static_cast<double>(x1 - x0) * static_cast<double>(y1 - y0);
}

// A draw may take the batch's filters for its picture when it shows the same pixels under
// either: a picture of one level whose texels every triangle of the draw maps onto pixels one
// to one (see TexelsOneToOne). Such a draw's picture is of the batch's kind where only its
// filters made it another (a banner drawn point-sampled among filtered panels). The texels
// are looked at only where that could let the draw join.
[[gnu::always_inline]] inline bool MayTakeBatchFilters(const GpuDeviceState& s, const GpuBackend& b) {
  if (b.batch_slots.empty() || !b.layout.pretransformed || b.layout.texcoord_size[0] != 2) return false;
  IDirect3DTexture9* t = s.textures[0];
  const auto& mine = s.sampler[0];
  const auto& theirs = b.batch_slots[0].sampler;
  // The filters first: most draws of a batch have its own.
  const bool own_filters =
      mine[D3DSAMP_MAGFILTER] != theirs[D3DSAMP_MAGFILTER] || mine[D3DSAMP_MINFILTER] != theirs[D3DSAMP_MINFILTER];
  return own_filters && t && GpuAccess::SingleLevel(t) && s.stage[0][D3DTSS_TEXCOORDINDEX] == 0 &&
         s.stage[0][D3DTSS_TEXTURETRANSFORMFLAGS] == D3DTTFF_DISABLE;
}

// True when every triangle of a pre-transformed draw maps the texels of stage 0's picture onto
// pixels one to one: each vertex's texel coordinates are its position moved by the same
// offset, a whole number of texels and a half (under the half-pixel rule every pixel's centre
// then falls on a texel's centre), its vertices share one reciprocal w (no perspective), and
// every texel it reads lies inside the picture. Nearest and linear filtering read that texel
// alone, so the filters cannot change a pixel.
template <class VertexOf>
bool TexelsOneToOne(const VertexLayout& layout, IDirect3DTexture9* t, D3DPRIMITIVETYPE type, UINT count,
                    VertexOf vertex) {
  std::size_t at = 0, uv = 0;
  bool has_position = false, has_uv = false;
  for (const auto& e : layout.elements) {
    if (e.Stream != 0) continue;
    if (e.Usage == D3DDECLUSAGE_POSITIONT) at = e.Offset, has_position = true;
    if (e.Usage == D3DDECLUSAGE_TEXCOORD && e.UsageIndex == 0) uv = e.Offset, has_uv = true;
  }
  if (!has_position || !has_uv) return false;
  const GlStorageShape shape = GpuAccess::StorageShape(t);
  const float w = static_cast<float>(shape.width), h = static_cast<float>(shape.height);
  for (UINT n = 0; n < count; ++n) {
    const UINT k[3] = {type == D3DPT_TRIANGLELIST ? 3 * n : type == D3DPT_TRIANGLEFAN ? 0 : n,
                       type == D3DPT_TRIANGLELIST ? 3 * n + 1 : n + 1,
                       type == D3DPT_TRIANGLELIST ? 3 * n + 2 : n + 2};
    float first[3] = {};
    for (int c = 0; c < 3; ++c) {
      float xyzw[4], st[2];
      std::memcpy(xyzw, vertex(k[c]) + at, sizeof xyzw);
      std::memcpy(st, vertex(k[c]) + uv, sizeof st);
      const float u = st[0] * w, v = st[1] * h;
      if (!(u >= 0 && u <= w && v >= 0 && v <= h)) return false;
      const float dx = u - xyzw[0], dy = v - xyzw[1];
      if (c == 0) {
        if (dx - std::floor(dx) != 0.5f || dy - std::floor(dy) != 0.5f) return false;
        first[0] = dx, first[1] = dy, first[2] = xyzw[3];
      } else if (dx != first[0] || dy != first[1] || xyzw[3] != first[2]) {
        return false;
      }
    }
  }
  return true;
}

// Whether any of these stages has a texture, in one test of all their pointers.
template <std::size_t... Stage>
bool AnyTextureOn(const GpuDeviceState& s, std::index_sequence<Stage...>) {
  return (reinterpret_cast<std::uintptr_t>(s.textures[Stage]) | ...) != 0;
}

// A stage's texture must be created or uploaded before the draw. Most draws have a texture
// on stage 0 alone: the other stages are looked at one by one only when one has a texture.
[[gnu::always_inline]] inline bool StagesNeedUpload(const GpuDeviceState& s) {
  static_assert(kMaxTextureStages == 8);
  if (s.textures[0] && GpuAccess::NeedsUpload(s.textures[0])) return true;
  if (!AnyTextureOn(s, std::index_sequence<1, 2, 3, 4, 5, 6, 7>{})) return false;
  for (DWORD i = 1; i < kMaxTextureStages; ++i)
    if (s.textures[i] && GpuAccess::NeedsUpload(s.textures[i])) return true;
  return false;
}

// `batch_filters`: the draw shows the same pixels under the batch's filters (see
// MayTakeBatchFilters), and its picture takes them.
bool JoinSlots(GpuDeviceState& s, GpuBackend& b, UINT stride, std::size_t bytes, double area, bool batch_filters,
               Slots* slots) {
  if (!b.batch_vertices || s.program || stride != b.batch_stride || b.layout_serial != b.batch_layout) return false;
  if (SentBytes(b.batch_bytes + bytes, stride, Slotted(b)) > b.ring_vbo.Capacity()) return false;
  if (StagesNeedUpload(s)) return false;
  // Unchanged state since the last draw, which left nothing to send again (see the end).
  const bool unchanged = !s.dirty;
  if (!unchanged && !SameAsBatch(s, b)) return false;
  // A world slot is taken up only once the texture has its slot: a draw that cannot join
  // leaves the batch as it was.
  const std::size_t worlds_before = b.batch_worlds.size();
  slots->world = b.batch_worlds.empty() ? 0 : WorldSlotOf(s, b);
  if (slots->world < 0) return false;
  const std::size_t slots_before = b.batch_slots.size();
  slots->texture = b.batch_slots.empty() ? 0 : SlotOf(s, b, batch_filters, unchanged);
  // Until the first picture is presented a batch keeps to one texture and one world: a program
  // with slots would be one more for the driver to compile before that picture shows, where
  // drawing the batch's parts one after the other needs none.
  const bool first_picture_slots = !b.presented && (b.batch_slots.size() > 1 || b.batch_worlds.size() > 1);
  if (slots->texture < 0 || first_picture_slots ||
      (b.batch_slots.size() > 1 && b.batch_area + area > kSlotBatchArea)) {
    b.batch_worlds.resize(worlds_before);
    b.batch_slots.resize(slots_before);
    if (b.batch_slot_hit.slot >= static_cast<int>(slots_before)) b.batch_slot_hit.slot = -1;
    return false;
  }
  b.batch_area += area;
  slots->reversed = s.render[D3DRS_CULLMODE] != b.batch_state.render[D3DRS_CULLMODE];
  // What GL must be given again by the next draw that does not join. Every change of state
  // marks it dirty: unchanged state still holds the batch's sampler and world, as the draw
  // that began the batch or the last that joined it left them.
  s.dirty = 0;
  if (!unchanged && s.sampler[0] != b.batch_state.sampler[0]) s.dirty |= kDirtySamplers;
  if (!unchanged && !SameBytes(s.world[0], b.batch_state.world[0])) s.dirty |= kDirtyTransforms;
  if (slots->reversed) s.dirty |= kDirtyRaster;
  return true;
}

// Appends `count` triangles in list order. Odd triangles of a strip take the vertex order
// GL gives them inside a strip under the first-vertex convention the device uses (first,
// third, second), and a fan's triangles start at their first outer vertex (second, third,
// centre: the same turn, and the vertex that flat shading takes), so facing, the provoking
// vertex and every rasterised pixel stay as an unbatched draw would make them. `reversed`
// swaps each triangle's last two vertices (the first, which flat shading takes, stays).
template <std::size_t Stride, class VertexOf>
std::uint8_t* CopyTriangles(std::uint8_t* out, D3DPRIMITIVETYPE type, UINT count, UINT stride, bool reversed,
                            VertexOf vertex) {
  // A fixed stride copies with a fixed size (inlined moves) rather than through memmove.
  const std::size_t size = Stride ? Stride : stride;
  if (type == D3DPT_TRIANGLESTRIP && count == 2 && !reversed) {  // a quad, the common case
    const std::uint8_t* const corner[4] = {vertex(0), vertex(1), vertex(2), vertex(3)};
    if (corner[1] == corner[0] + size && corner[2] == corner[1] + size) {
      // The first triangle is the first three vertices as they lie in memory.
      std::memcpy(out, corner[0], 3 * (Stride ? Stride : size));
    } else {
      std::memcpy(out, corner[0], Stride ? Stride : size);
      std::memcpy(out + size, corner[1], Stride ? Stride : size);
      std::memcpy(out + 2 * size, corner[2], Stride ? Stride : size);
    }
    std::memcpy(out + 3 * size, corner[1], Stride ? Stride : size);
    std::memcpy(out + 4 * size, corner[3], Stride ? Stride : size);
    std::memcpy(out + 5 * size, corner[2], Stride ? Stride : size);
    return out + 6 * size;
  }
  for (UINT t = 0; t < count; ++t) {
    UINT k[3];
    if (type == D3DPT_TRIANGLEFAN) {
      k[0] = t + 1, k[1] = t + 2, k[2] = 0;
    } else if (type == D3DPT_TRIANGLESTRIP) {
      k[0] = t, k[1] = (t & 1) ? t + 2 : t + 1, k[2] = (t & 1) ? t + 1 : t + 2;
    } else {
      k[0] = 3 * t, k[1] = 3 * t + 1, k[2] = 3 * t + 2;
    }
    if (reversed) std::swap(k[1], k[2]);
    for (UINT c = 0; c < 3; ++c, out += size) std::memcpy(out, vertex(k[c]), Stride ? Stride : size);
  }
  return out;
}

// The staging memory grown to hold `need` bytes: it doubles from 64 KiB.
[[gnu::noinline]] void GrowBatch(GpuBackend& b, std::size_t need) {
  std::size_t capacity = b.batch_capacity ? b.batch_capacity : std::size_t{64} << 10;
  while (capacity < need) capacity *= 2;
  capacity = std::max(need, std::min(capacity, b.ring_vbo.Capacity()));
  auto grown = std::make_unique_for_overwrite<std::uint8_t[]>(capacity);
  if (b.batch_bytes) std::memcpy(grown.get(), b.batch.get(), b.batch_bytes);
  b.batch = std::move(grown);
  b.batch_capacity = capacity;
}

// Makes room for `more` bytes after the batched ones (the batch never outgrows the ring's
// capacity: a draw that would flushes it first).
[[gnu::always_inline]] inline void ReserveBatch(GpuBackend& b, std::size_t more) {
  const std::size_t need = b.batch_bytes + more;
  if (need > b.batch_capacity) GrowBatch(b, need);
}

template <class VertexOf>
void AppendTriangles(GpuBackend& b, D3DPRIMITIVETYPE type, UINT count, UINT stride, Slots slots, VertexOf vertex) {
  const std::size_t bytes = static_cast<std::size_t>(count) * 3 * stride;
  ReserveBatch(b, bytes);
  std::uint8_t* out = b.batch.get() + b.batch_bytes;
  b.batch_bytes += bytes;
  switch (stride) {
    case 28: CopyTriangles<28>(out, type, count, stride, slots.reversed, vertex); break;
    case 32: CopyTriangles<32>(out, type, count, stride, slots.reversed, vertex); break;
    case 24: CopyTriangles<24>(out, type, count, stride, slots.reversed, vertex); break;
    default: CopyTriangles<0>(out, type, count, stride, slots.reversed, vertex);
  }
  const std::size_t first = b.batch_vertices;
  b.batch_vertices += count * 3;
  // Vertices of slot 0 of both are left out of batch_slot until one of another slot follows.
  if (Slotted(b) && (slots.texture || slots.world)) {
    const std::size_t from = 2 * first, to = 2 * static_cast<std::size_t>(b.batch_vertices);
    b.batch_slot.resize(to);  // the vertices before the draw's that were left out take zeros
    for (std::size_t k = from; k < to; k += 2) {
      b.batch_slot[k] = static_cast<std::uint8_t>(slots.texture);
      b.batch_slot[k + 1] = static_cast<std::uint8_t>(slots.world);
    }
  }
}

// The slots of the program a batch of `used` slots draws under: none for one texture, else
// the next power of two (a few programs serve every count). Each slot the program has costs
// its comparison for every fragment, so the smallest that holds them is used.
int SlotProgramSize(std::size_t used) {
  return used <= 1 ? 0 : static_cast<int>(std::bit_ceil(used));
}

// The software rasteriser compiles a program's code for the formats and sampler states of
// every unit the program reads, the program's slots past the batch's among them, which held
// whatever an earlier batch left there: they read the batch's last picture again, so a batch
// of N pictures of one kind draws with the code of every other batch of that kind and size.
void PadSlots(GpuBackend& b, int program_slots) {
  const std::size_t n = b.batch_slots.size();
  if (n >= static_cast<std::size_t>(program_slots)) return;
  for (std::size_t k = n; k < static_cast<std::size_t>(program_slots); ++k) {
    const GLuint unit = kFirstSlotUnit + static_cast<GLuint>(k) - 1;
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(GL_TEXTURE_2D, b.batch_slots[n - 1].name);
    glBindSampler(unit, b.slot_samplers[n - 1]);
  }
  glActiveTexture(GL_TEXTURE0);
}

}  // namespace

void IDirect3DDevice9::FlushBatch() {
  DeviceLockGuard lock(mutex_);
  GpuBackend& b = *backend_;
  if (!b.batch_vertices || !OnRenderThread()) return;
  const std::size_t bytes = b.batch_bytes;
  const UINT stride = b.batch_stride;
  const bool slotted = Slotted(b);
  const int program_slots = SlotProgramSize(b.batch_slots.size());
  const int program_worlds = SlotProgramSize(b.batch_worlds.size());
  if (program_slots) PadSlots(b, program_slots);
  if (program_slots || program_worlds) {
    // The program with slots, given every value of the state the batch began under (world
    // slot 0 among them) and the other worlds.
    if (!b.ff.Use(b.batch_state, b.layout, kDirtyAll, true, program_slots, program_worlds)) {
      b.batch_bytes = 0, b.batch_vertices = 0;
      b.batch_slots.clear(), b.batch_worlds.clear(), b.batch_slot.clear();
      b.batch_slot_hit.slot = -1;
      return;
    }
    for (std::size_t k = 1; k < b.batch_worlds.size(); ++k)
      b.ff.SetWorld(static_cast<int>(k), b.batch_state, b.batch_worlds[k]);
  }
  if (slotted) {  // the slots go out behind the vertices, in the same put
    const std::size_t slot_bytes = 2 * static_cast<std::size_t>(b.batch_vertices), written = b.batch_slot.size();
    ReserveBatch(b, slot_bytes);
    std::uint8_t* to = b.batch.get() + bytes;
    if (written) std::memcpy(to, b.batch_slot.data(), written);
    std::memset(to + written, 0, slot_bytes - written);
  }
  std::size_t offset = b.ring_vbo.Put(b.batch.get(), SentBytes(bytes, stride, slotted), stride);
  GLuint vbo[4] = {b.ring_vbo.Buffer()};
  std::size_t offsets[4] = {};
  UINT strides[4] = {stride};
  BindAttributes(b, vbo, offsets, strides);
  const std::size_t first = offset / stride;
  if (slotted) {
    glBindBuffer(GL_ARRAY_BUFFER, b.ring_vbo.Buffer());
    glEnableVertexAttribArray(kAttribSlot);
    glVertexAttribIPointer(kAttribSlot, 2, GL_UNSIGNED_BYTE, 2,
                           reinterpret_cast<const void*>(offset + bytes - 2 * first));
  }
  b.warmer.NoteDraw(b.batch_state, b.layout, stride, program_slots, program_worlds);
  ++platform::gpu::g_glDrawCount;
  glDrawArrays(GL_TRIANGLES, static_cast<GLint>(first), static_cast<GLsizei>(b.batch_vertices));
  if (slotted) glDisableVertexAttribArray(kAttribSlot);
  b.batch_bytes = 0;
  b.batch_vertices = 0;
  b.batch_slots.clear();
  b.batch_worlds.clear();
  b.batch_slot.clear();
  b.batch_slot_hit.slot = -1;
}

// A draw that had to upload a texture goes to GL at once, and GL starts on it: a texture
// uploaded once is often written again soon (glyph caches, text layers), and its next
// upload must wait until the draws reading the old content are done. Sent now, they are
// drawn while the caller prepares what comes next, and the next upload finds them finished.
void IDirect3DDevice9::SendAfterUpload() {
  FlushBatch();
  glFlush();
}

HRESULT IDirect3DDevice9::BeginScene() {
  DeviceLockGuard lock(mutex_);
  if (in_scene_) return D3DERR_INVALIDCALL;
  in_scene_ = true;
  return D3D_OK;
}

HRESULT IDirect3DDevice9::EndScene() {
  DeviceLockGuard lock(mutex_);
  if (!in_scene_) return D3DERR_INVALIDCALL;
  in_scene_ = false;
  return D3D_OK;
}

HRESULT IDirect3DDevice9::DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT count, const void* vertices, UINT stride) {
  DeviceLockGuard lock(mutex_);
  UINT n = VertexCountOf(type, count);
  if (!n || !vertices || !stride || !OnRenderThread()) return D3DERR_INVALIDCALL;
  CopyBackBufferBefore(state_->render_target);
  GpuBackend& b = *backend_;
  std::size_t bytes = static_cast<std::size_t>(n) * stride;
  if (bytes > b.ring_vbo.Capacity()) return D3DERR_INVALIDCALL;
  ++platform::gpu::g_deviceDrawCalls;
  const auto* v = static_cast<const std::uint8_t*>(vertices);
  auto vertex = [&](UINT k) { return v + static_cast<std::size_t>(k) * stride; };
  const std::size_t listBytes = static_cast<std::size_t>(count) * 3 * stride;
  const double area = Batchable(type) ? ScreenArea(b.layout, n, vertex) : 0;
  const bool batch_filters = Batchable(type) && b.batch_vertices && MayTakeBatchFilters(*state_, b) &&
                             TexelsOneToOne(b.layout, state_->textures[0], type, count, vertex);
  if (Slots joined; Batchable(type) && JoinSlots(*state_, b, stride, listBytes, area, batch_filters, &joined)) {
    AppendTriangles(b, type, count, stride, joined, vertex);
    UnbindUserPointerStreams(*state_, false);
    return D3D_OK;
  }
  const bool uploads = StagesNeedUpload(*state_);
  const int slots = SlotsFor(*state_, b), worlds = WorldsFor(*state_, b);
  const bool batch =
      Batchable(type) && !state_->program && SentBytes(listBytes, stride, slots || worlds) <= b.ring_vbo.Capacity();
  if (!Prepare(this, *state_, b)) return D3DERR_INVALIDCALL;
  if (batch) {
    BeginBatch(b, *state_, stride, slots > 0, worlds > 0, area);
    AppendTriangles(b, type, count, stride, Slots{}, vertex);
    UnbindUserPointerStreams(*state_, false);
    if (uploads) SendAfterUpload();
    return D3D_OK;
  }
  std::size_t offset = b.ring_vbo.Put(vertices, bytes, stride);
  GLuint vbo[4] = {b.ring_vbo.Buffer()};
  std::size_t offsets[4] = {};
  UINT strides[4] = {stride};
  BindAttributes(b, vbo, offsets, strides);
  if (Batchable(type)) b.warmer.NoteDraw(*state_, b.layout, stride);
  ++platform::gpu::g_glDrawCount;
  glDrawArrays(PrimitiveMode(type), static_cast<GLint>(offset / stride), static_cast<GLsizei>(n));
  UnbindUserPointerStreams(*state_, false);
  return D3D_OK;
}

HRESULT IDirect3DDevice9::DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT min_index, UINT vertex_count,
                                                 UINT count, const void* indices, D3DFORMAT index_format,
                                                 const void* vertices, UINT stride) {
  DeviceLockGuard lock(mutex_);
  UINT n = VertexCountOf(type, count);
  if (!n || !indices || !vertices || !stride || !vertex_count || !OnRenderThread() ||
      (index_format != D3DFMT_INDEX16 && index_format != D3DFMT_INDEX32))
    return D3DERR_INVALIDCALL;
  CopyBackBufferBefore(state_->render_target);
  ++platform::gpu::g_deviceDrawCalls;
  GpuBackend& b = *backend_;
  std::size_t isize = index_format == D3DFMT_INDEX16 ? 2 : 4;
  if (type == D3DPT_TRIANGLELIST) {
    // Indexed triangle lists join the batch as the vertices their indices name.
    const auto* v = static_cast<const std::uint8_t*>(vertices);
    auto index = [&](UINT k) -> UINT {
      return isize == 2 ? static_cast<const std::uint16_t*>(indices)[k] : static_cast<const std::uint32_t*>(indices)[k];
    };
    bool inside = true;
    for (UINT k = 0; k < n && inside; ++k) inside = index(k) < min_index + vertex_count;
    auto vertex = [&](UINT k) { return v + static_cast<std::size_t>(index(k)) * stride; };
    const std::size_t listBytes = static_cast<std::size_t>(n) * stride;
    if (inside) {
      const double area = ScreenArea(b.layout, n, vertex);
      const bool batch_filters = b.batch_vertices && MayTakeBatchFilters(*state_, b) &&
                                 TexelsOneToOne(b.layout, state_->textures[0], type, count, vertex);
      if (Slots joined; JoinSlots(*state_, b, stride, listBytes, area, batch_filters, &joined)) {
        AppendTriangles(b, type, count, stride, joined, vertex);
        UnbindUserPointerStreams(*state_, true);
        return D3D_OK;
      }
      const int slots = SlotsFor(*state_, b), worlds = WorldsFor(*state_, b);
      if (!state_->program && SentBytes(listBytes, stride, slots || worlds) <= b.ring_vbo.Capacity()) {
        const bool uploads = StagesNeedUpload(*state_);
        if (!Prepare(this, *state_, b)) return D3DERR_INVALIDCALL;
        BeginBatch(b, *state_, stride, slots > 0, worlds > 0, area);
        AppendTriangles(b, type, count, stride, Slots{}, vertex);
        UnbindUserPointerStreams(*state_, true);
        if (uploads) SendAfterUpload();
        return D3D_OK;
      }
    }
  }
  if (!Prepare(this, *state_, b)) return D3DERR_INVALIDCALL;
  std::size_t vbytes = static_cast<std::size_t>(min_index + vertex_count) * stride;
  if (vbytes > b.ring_vbo.Capacity() || n * isize > b.ring_ibo.Capacity()) return D3DERR_INVALIDCALL;
  std::size_t voffset = b.ring_vbo.Put(vertices, vbytes, stride);
  GLuint vbo[4] = {b.ring_vbo.Buffer()};
  std::size_t offsets[4] = {};
  UINT strides[4] = {stride};
  BindAttributes(b, vbo, offsets, strides);
  std::size_t ioffset = b.ring_ibo.Put(indices, n * isize, isize);
  if (Batchable(type)) b.warmer.NoteDraw(*state_, b.layout, stride);
  ++platform::gpu::g_glDrawCount;
  glDrawElementsBaseVertex(PrimitiveMode(type), static_cast<GLsizei>(n),
                           isize == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT, reinterpret_cast<const void*>(ioffset),
                           static_cast<GLint>(voffset / stride));
  UnbindUserPointerStreams(*state_, true);
  return D3D_OK;
}

namespace {

bool BindStreams(GpuDeviceState& s, GpuBackend& b) {
  GLuint vbo[4] = {};
  std::size_t offsets[4] = {};
  UINT strides[4] = {};
  for (int i = 0; i < 4; ++i) {
    if (!s.streams[i].buffer) continue;
    vbo[i] = GpuAccess::BufferObject(s.streams[i].buffer);
    offsets[i] = s.streams[i].offset;
    strides[i] = s.streams[i].stride;
  }
  if (!vbo[0]) return false;
  BindAttributes(b, vbo, offsets, strides);
  return true;
}

}  // namespace

HRESULT IDirect3DDevice9::DrawPrimitive(D3DPRIMITIVETYPE type, UINT start_vertex, UINT count) {
  DeviceLockGuard lock(mutex_);
  UINT n = VertexCountOf(type, count);
  if (!n || !OnRenderThread()) return D3DERR_INVALIDCALL;
  CopyBackBufferBefore(state_->render_target);
  GpuBackend& b = *backend_;
  if (!Prepare(this, *state_, b) || !BindStreams(*state_, b)) return D3DERR_INVALIDCALL;
  if (Batchable(type)) b.warmer.NoteDraw(*state_, b.layout, state_->streams[0].stride);
  ++platform::gpu::g_deviceDrawCalls;
  ++platform::gpu::g_glDrawCount;
  glDrawArrays(PrimitiveMode(type), static_cast<GLint>(start_vertex), static_cast<GLsizei>(n));
  return D3D_OK;
}

HRESULT IDirect3DDevice9::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT base_vertex, UINT, UINT, UINT start_index,
                                               UINT count) {
  DeviceLockGuard lock(mutex_);
  UINT n = VertexCountOf(type, count);
  if (!n || !state_->indices || !OnRenderThread()) return D3DERR_INVALIDCALL;
  CopyBackBufferBefore(state_->render_target);
  GpuBackend& b = *backend_;
  if (!Prepare(this, *state_, b) || !BindStreams(*state_, b)) return D3DERR_INVALIDCALL;
  GpuAccess::BufferObject(state_->indices);
  std::size_t isize = GpuAccess::IndexFormat(state_->indices) == D3DFMT_INDEX16 ? 2 : 4;
  if (Batchable(type)) b.warmer.NoteDraw(*state_, b.layout, state_->streams[0].stride);
  ++platform::gpu::g_deviceDrawCalls;
  ++platform::gpu::g_glDrawCount;
  glDrawElementsBaseVertex(PrimitiveMode(type), static_cast<GLsizei>(n),
                           isize == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT,
                           reinterpret_cast<const void*>(start_index * isize), base_vertex);
  return D3D_OK;
}

HRESULT IDirect3DDevice9::Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR colour, float z,
                                DWORD stencil) {
  DeviceLockGuard lock(mutex_);
  if (!OnRenderThread()) return D3DERR_INVALIDCALL;
  CopyBackBufferBefore(state_->render_target);
  GpuDeviceState& s = *state_;
  GpuBackend& b = *backend_;
  if ((flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) && !s.depth_stencil) return D3DERR_INVALIDCALL;
  FlushBatch();
  if ((s.dirty & kDirtyTargets) || (s.dirty & kDirtyViewport)) {
    unsigned keep = s.dirty;
    s.dirty = kDirtyTargets | kDirtyViewport;
    if (!DrawSetup::Apply(this, s, b)) {
      s.dirty = keep;
      return D3DERR_INVALIDCALL;
    }
    s.dirty = keep & ~(kDirtyTargets | kDirtyViewport);
  }
  GLbitfield mask = 0;
  if (flags & D3DCLEAR_TARGET) {
    glClearColor(((colour >> 16) & 0xFF) / 255.0f, ((colour >> 8) & 0xFF) / 255.0f, (colour & 0xFF) / 255.0f,
                 ((colour >> 24) & 0xFF) / 255.0f);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    mask |= GL_COLOR_BUFFER_BIT;
  }
  if (flags & D3DCLEAR_ZBUFFER) {
    glClearDepth(z);
    glDepthMask(GL_TRUE);
    mask |= GL_DEPTH_BUFFER_BIT;
  }
  if (flags & D3DCLEAR_STENCIL) {
    glClearStencil(static_cast<GLint>(stencil & 0xFF));
    glStencilMask(0xFF);
    mask |= GL_STENCIL_BUFFER_BIT;
  }
  // Clear covers the viewport, or the given rectangles inside it, cut to the scissor
  // rectangle while the scissor test is on.
  const D3DVIEWPORT9& vp = s.viewport;
  LONG vl = static_cast<LONG>(vp.X), vt = static_cast<LONG>(vp.Y);
  LONG vr = vl + static_cast<LONG>(vp.Width), vb = vt + static_cast<LONG>(vp.Height);
  if (s.render[D3DRS_SCISSORTESTENABLE]) {
    vl = std::max(vl, s.scissor.left), vt = std::max(vt, s.scissor.top);
    vr = std::min(vr, s.scissor.right), vb = std::min(vb, s.scissor.bottom);
  }
  glEnable(GL_SCISSOR_TEST);
  auto clear_rect = [&](LONG l, LONG t, LONG r, LONG bo) {
    l = std::max(l, vl), t = std::max(t, vt), r = std::min(r, vr), bo = std::min(bo, vb);
    if (l >= r || t >= bo) return;
    glScissor(l, t, r - l, bo - t);
    glClear(mask);
    if (mask & GL_COLOR_BUFFER_BIT) platform::gpu::g_glClearedPixels += static_cast<std::uint64_t>(r - l) * (bo - t);
  };
  if (mask) {
    if (count && rects) {
      for (DWORD i = 0; i < count; ++i) clear_rect(rects[i].x1, rects[i].y1, rects[i].x2, rects[i].y2);
    } else {
      clear_rect(vl, vt, vr, vb);
    }
  }
  s.dirty |= kDirtyBlend | kDirtyDepthStencil | kDirtyRaster;
  return D3D_OK;
}

HRESULT IDirect3DDevice9::Present(const RECT*, const RECT*, HWND, const void*) {
  DeviceLockGuard lock(mutex_);
  if (!OnRenderThread()) return D3DERR_INVALIDCALL;
  FlushBatch();
  const bool warmed = backend_->presented && backend_->warmer.WarmAhead(this);
  // The vertex ring grows ahead of the scenes that need it, a doubling in a frame that left
  // room, to kRingAhead: a cave floor's first frame would otherwise both load the floor and
  // make (the driver fills it with zeros) the megabyte of buffer its batches take.
  if (backend_->presented && !warmed && backend_->warmer.FrameLeftRoom())
    backend_->ring_vbo.GrowToward(kRingAhead);
  platform::gpu::g_glDrawsOfPresentedFrame = platform::gpu::g_glDrawCount - platform::gpu::g_glDrawCountAtPresent;
  platform::gpu::g_glDrawCountAtPresent = platform::gpu::g_glDrawCount;
  backend_->DeleteBuried();
  const bool effects_gone = backend_->AgeSpares();
  // The start-up's burst of allocation is over with the first frame; later, what a scene's
  // programs held goes back to the system once the last of them is deleted.
  if (!backend_->presented) platform::MapLargeBlocksApart();
  backend_->presented = true;
  const bool idle_gone = backend_->ff.EndFrame(kIdleProgramFrames);
  // The compiler's working memory, freed in the heap once a program was compiled from source
  // (on a first run, with no program cache) or states were drawn ahead, stays resident until
  // it is given back.
  const bool compiled = platform::gpu::g_glProgramsCompiled != backend_->programs_compiled_at_present;
  backend_->programs_compiled_at_present = platform::gpu::g_glProgramsCompiled;
  if (idle_gone || compiled || effects_gone || warmed) platform::ReturnFreeHeapPages();
  if (!gl_->Present()) return D3DERR_DRIVERINTERNALERROR;
  gl_->FollowFillPolicy();
  platform::gpu::g_glClearedPixelsOfPresentedFrame =
      platform::gpu::g_glClearedPixels - platform::gpu::g_glClearedPixelsAtPresent;
  platform::gpu::g_glClearedPixelsAtPresent = platform::gpu::g_glClearedPixels;
  state_->dirty |= kDirtyTargets | kDirtyViewport | kDirtyBlend | kDirtyRaster;
  backend_->warmer.EndFrame();
  return D3D_OK;
}

HRESULT IDirect3DDevice9::PresentAgain() {
  DeviceLockGuard lock(mutex_);
  if (!OnRenderThread() || !backend_->presented) return D3DERR_INVALIDCALL;
  FlushBatch();
  if (!gl_->Present()) return D3DERR_DRIVERINTERNALERROR;
  // The blit to the window bound its own framebuffers, viewport and masks.
  state_->dirty |= kDirtyTargets | kDirtyViewport | kDirtyBlend | kDirtyRaster;
  return D3D_OK;
}

HRESULT IDirect3DDevice9::KeepPaceWithoutPresent() {
  // Only the render thread replaces the GL side, and nothing of the frame's state is touched:
  // the wait holds no lock that other threads' texture work takes.
  if (!OnRenderThread()) return D3DERR_INVALIDCALL;
  gl_->KeepPaceWithoutPresent();
  return D3D_OK;
}

bool IDirect3DDevice9::ReadRenderTarget(std::vector<std::uint32_t>& pixels, int* width, int* height) {
  DeviceLockGuard lock(mutex_);
  if (!OnRenderThread() || !state_->render_target) return false;
  FlushBatch();
  const D3DSURFACE_DESC& d = GpuAccess::Desc(state_->render_target);
  GLint level = 0;
  GLuint tex = GpuAccess::ColourObject(state_->render_target, &level);
  if (!tex || level != 0) return false;
  *width = static_cast<int>(d.Width);
  *height = static_cast<int>(d.Height);
  FinishQueuedDrawing();
  bool ok = platform::gpu::GlDevice::ReadTexture(tex, *width, *height, pixels);
  if (ok && (d.Format == D3DFMT_X8R8G8B8 || d.Format == D3DFMT_X8B8G8R8))
    for (auto& p : pixels) p |= 0xFF000000u;
  state_->dirty |= kDirtyTargets;
  return ok;
}
