// The device's OpenGL objects and the bridge from its state cache to GL: targets,
// streaming buffers for the user-pointer draws, vertex attribute setup, sampler
// objects, the fixed-function emulation program, and deferred deletion of objects
// released on other threads. Used only inside the device's implementation.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include "platform/gpu/d3d9_device.h"
#include "platform/gpu/device_state.h"
#include "platform/gpu/draw_state_warmer.h"
#include "platform/gpu/ff_program.h"
#include "platform/gpu/gl_formats.h"
#include "platform/gpu/ff_state_key.h"
#include "platform/gpu/gl_api.h"
#include "platform/gpu/gl_stream_ring.h"

namespace platform::gpu {

// The vertex inputs of the current FVF or declaration.
struct VertexLayout {
  std::vector<D3DVERTEXELEMENT9> elements;
  bool valid = false;
  bool pretransformed = false;
  bool has_normal = false, has_diffuse = false, has_specular = false;
  int texcoord_size[8] = {};
  UINT stride0 = 0;
  // Where stream 0's pre-transformed position lies in a vertex (its last such element).
  std::size_t positiont_offset = 0;
};
VertexLayout LayoutOf(const std::vector<D3DVERTEXELEMENT9>& elements);

// Texture work outside a draw binds on a unit of its own, so the draw's bindings stay valid.
class ScratchTextureUnit {
 public:
  // The unit that was active comes back afterwards: callers bind right after the helper.
  ScratchTextureUnit() {
    glGetIntegerv(GL_ACTIVE_TEXTURE, &previous_);
    glActiveTexture(GL_TEXTURE15);
  }
  ~ScratchTextureUnit() { glActiveTexture(static_cast<GLenum>(previous_)); }
  ScratchTextureUnit(const ScratchTextureUnit&) = delete;
  ScratchTextureUnit& operator=(const ScratchTextureUnit&) = delete;

 private:
  GLint previous_ = GL_TEXTURE0;
};

// Waits until GL has carried out every command sent so far. The software rasteriser draws on
// tile threads, frames behind the calling thread when the game outpaces it, and it does not
// always order a read-back or a same-size copy of a texture after the queued draws into it:
// unless the texture is the framebuffer being drawn to at that moment, the read may see the
// picture of an earlier frame. Every read of a render target's pixels on the CPU side
// (captures, locks, snapshot and thumbnail copies) comes after this.
inline void FinishQueuedDrawing() { glFinish(); }

// The shape of a texture's or a depth buffer's GL storage: what spare storage must match to
// take a new resource's place.
struct GlStorageShape {
  bool depth = false;  // a depth renderbuffer (internal: its format)
  GLenum internal = 0;
  UINT width = 0, height = 0, levels = 0;
  bool operator==(const GlStorageShape&) const = default;
};

// What of a picture the driver's code for a program depends on: the texture's format,
// whether its sides are powers of two and whether it has mipmaps, and the sampler's wrap,
// filters and level clamps (not its border colour, which is a value the code reads).
using PictureKind = std::array<DWORD, 11>;
PictureKind PictureKindOf(IDirect3DTexture9* texture, const std::array<DWORD, kSamplerStateCount>& sampler);
// A picture's sampler states as far as they can change what it shows, the ones GL samples it
// with: on a texture of one level (and no levels made for it) whose magnification and
// minification filters agree, the mip filter, the level bias and the lowest level have no
// level to pick and no filter to switch to, and read as their start values. A picture drawn
// with a mip filter and the same picture drawn without one are then of one kind.
std::array<DWORD, kSamplerStateCount> SamplingOf(IDirect3DTexture9* texture,
                                                 const std::array<DWORD, kSamplerStateCount>& sampler);

struct GpuAccess {
  // Creates the GL texture when needed and uploads changed memory copies.
  static GLuint TextureObject(IDirect3DTexture9* texture);
  // The shape and a bound of the size of a texture's GL storage.
  static GlStorageShape StorageShape(const IDirect3DTexture9* texture);
  static std::size_t StorageBytes(const IDirect3DTexture9* texture);
  static bool IsRenderTarget(IDirect3DTexture9* texture) { return texture->render_target_; }
  // True when a draw would first have to create or upload the texture's GL copy.
  // The texture's GL name as it stands (0 before its first upload).
  static GLuint NameOf(const IDirect3DTexture9* texture) { return texture->gl_texture_; }
  static bool NeedsUpload(const IDirect3DTexture9* texture) {
    return !texture->gl_texture_ || (texture->dirty_ && !texture->render_target_);
  }
  static D3DFORMAT FormatOf(IDirect3DTexture9* texture) { return texture->format_; }
  // One level in GL too: none made for it by the driver.
  static bool SingleLevel(const IDirect3DTexture9* texture) {
    return texture->levels_.size() == 1 && !(texture->usage_ & D3DUSAGE_AUTOGENMIPMAP);
  }
  // The GL texture and level that hold a colour surface (0 when it has none).
  static GLuint ColourObject(IDirect3DSurface9* surface, GLint* level);
  static GLuint DepthObject(IDirect3DSurface9* surface) { return surface->gl_renderbuffer_; }
  // Attaches a depth surface (null: none) to the bound framebuffer `target`, as its stencil
  // too when its format has one.
  static void AttachDepthStencil(GLenum target, IDirect3DSurface9* surface);
  static bool OnGpu(const IDirect3DSurface9* surface) { return surface->gpu_; }
  static bool IsDepth(const IDirect3DSurface9* surface) { return (surface->desc_.Usage & D3DUSAGE_DEPTHSTENCIL) != 0; }
  static const D3DSURFACE_DESC& Desc(const IDirect3DSurface9* surface) { return surface->desc_; }
  // The memory copy of a surface that lives in memory, for writing; null for GPU surfaces
  // and for a released copy that cannot be read back here (off the device's thread).
  static std::uint8_t* Bits(IDirect3DSurface9* surface, UINT* pitch);
  // A managed texture's level copies after their upload: released for the pool's plain 8-bit
  // formats (kept for the rest, for textures written again, dynamic ones and render targets).
  static bool HoldsMemoryCopy(const IDirect3DSurface9* surface) { return surface->bits_.data() != nullptr; }
  // Lets go of a managed texture's memory copies right after its first upload, when it
  // holds a picture (see the .cpp for which ones).
  static void ReleaseMemoryOfPicture(IDirect3DTexture9* texture);
  // The first upload of a texture written only in part sends that part and clears the rest;
  // false (nothing done) where it cannot tell or the driver cannot clear.
  static bool UploadWrittenPart(IDirect3DTexture9* texture, const GlFormat& format);
  // Reads a released texture's levels back into memory copies, which it keeps from then on;
  // on the device's thread with its context current. False when GL cannot give them back.
  static bool RestoreMemory(IDirect3DTexture9* texture);
  static bool MemoryReleased(const IDirect3DSurface9* surface) {
    return surface->container_ && surface->container_->memory_released_;
  }
  // True while a memory surface's copy was never written since it was made (all zero).
  static bool Untouched(const IDirect3DSurface9* surface) { return !surface->gpu_ && surface->untouched_; }
  // Gives a memory surface never written since it was made the bytes of its whole level,
  // prepared elsewhere (a picture resampled on a worker), as a write of its `written` part
  // would (the rest of `bytes` is zero); `bytes` gets the surface's zero block. False
  // (nothing changes) when the surface is not such a surface, the sizes differ or `written`
  // lies outside the level.
  static bool AdoptBits(IDirect3DSurface9* surface, ZeroedBytes& bytes, const RECT& written);
  // A rectangle of a texture level changed (null: all of it).
  static void MarkChanged(IDirect3DSurface9* surface, const RECT* rect = nullptr);
  // Whether LockRectToOverwrite stages the texture's rectangles rather than writing them
  // into a memory copy (see IDirect3DTexture9::LockRectToOverwrite).
  static bool StagesWrites(const IDirect3DTexture9* texture);
  // Memory for a rectangle of level 0 that waits for the next upload, rows *pitch bytes
  // apart; null when the texture does not stage its writes (or there is no memory). The
  // first stage lets go of the memory copy, all zero until then.
  static std::uint8_t* StageRect(IDirect3DTexture9* texture, const RECT& rect, UINT* pitch);
  // A staged rectangle was written.
  static void MarkStaged(IDirect3DTexture9* texture);
  // Sends the staged rectangles to the bound GL texture, in the order they were written;
  // false (nothing sent) while one is still locked.
  static bool SendStaged(IDirect3DTexture9* texture, const GlFormat& format);
  static bool HoldsStagedWrites(const IDirect3DTexture9* texture) { return !texture->staged_bands_.empty(); }
  // Reads/writes a GPU colour surface in its own format, whole rows of `rect`.
  static bool ReadGpu(IDirect3DSurface9* surface, const RECT& rect, std::uint8_t* out, UINT pitch);
  static bool WriteGpu(IDirect3DSurface9* surface, const RECT& rect, const std::uint8_t* data, UINT pitch);
  // Reads a rectangle of a GPU colour surface of a 32-bit format straight into 0xAARRGGBB
  // pixels (no copy of the whole surface on the way); false, with nothing read, when the
  // surface is not such a surface or this is not the device's thread.
  static bool ReadGpuArgb(IDirect3DSurface9* surface, const RECT& rect, std::vector<std::uint32_t>* out);
  static GLuint BufferObject(IDirect3DVertexBuffer9* buffer);
  static GLuint BufferObject(IDirect3DIndexBuffer9* buffer);
  static D3DFORMAT IndexFormat(IDirect3DIndexBuffer9* buffer) { return buffer->desc_.Format; }
  static std::uint8_t* Data(IDirect3DVertexBuffer9* buffer) { return buffer->data_.data(); }
  // Drops every GL object of a resource (device teardown; the context is current).
  static void ForgetGl(IDirect3DResource9* resource);
  // Surfaces made by the device itself.
  static IDirect3DSurface9* NewSurface(IDirect3DDevice9* device, const D3DSURFACE_DESC& desc, bool gpu);
  static void SetObjects(IDirect3DSurface9* surface, GLuint texture, GLuint renderbuffer, bool external);
  static void SetSize(IDirect3DSurface9* surface, UINT width, UINT height);
  static GpuBackend* Backend(IDirect3DDevice9* device) { return device->backend_.get(); }
  // A default-pool resource that something besides the device's own state still holds
  // (Reset refuses to run while one lives, as Direct3D 9 does).
  static bool HeldInDefaultPool(IDirect3DResource9* resource, const GpuDeviceState& state);
  static GpuDeviceState* State(IDirect3DDevice9* device) { return device->state_.get(); }
  static GlDevice* Gl(IDirect3DDevice9* device) { return device->gl_.get(); }
};

}  // namespace platform::gpu

struct GpuBackend {
  GLuint draw_fbo = 0;
  GLuint read_fbo = 0;
  GLuint scratch_fbo = 0;
  GLuint vao = 0;
  platform::gpu::StreamRing ring_vbo;
  platform::gpu::StreamRing ring_ibo;
  std::array<GLuint, kMaxSamplers> samplers{};
  platform::gpu::FixedFunctionProgram ff;
  // A frame was presented (the start-up's allocations are behind).
  bool presented = false;
  // A reset failed, or the device was found lost: as in Direct3D 9, TestCooperativeLevel
  // reports D3DERR_DEVICENOTRESET (once the device is no longer lost) until a reset with
  // valid parameters succeeds.
  bool not_reset = false;
  // GL programs compiled from source as of the last Present (g_glProgramsCompiled).
  std::uint64_t programs_compiled_at_present = 0;
  platform::gpu::VertexLayout layout;
  // Attribute setup last sent to GL, to skip repeating it.
  GLuint bound_vbo[4] = {};
  std::size_t bound_offset[4] = {};
  UINT bound_stride[4] = {};
  const void* bound_layout = nullptr;
  unsigned layout_serial = 1, bound_serial = 0;
  bool last_pretransformed = false;
  GLuint bound_texture[8] = {};
  bool depth_range_pretransformed = false;
  // Triangles of user-pointer draws waiting to go out as one draw (list order, one stride,
  // the layout of `batch_layout`); GL state and uniforms are those set for the first.
  // The staging memory grows with the largest batch seen, up to ring_vbo.Capacity(): most
  // frames batch a few kilobytes, and memory set aside but never written still costs the
  // process its pages.
  std::unique_ptr<std::uint8_t[]> batch;
  std::size_t batch_capacity = 0;
  std::size_t batch_bytes = 0;
  UINT batch_stride = 0;
  UINT batch_vertices = 0;
  unsigned batch_layout = 0;
  // The state as it was when the batch began: a draw whose state was set again to the same
  // values (a guard that restores a filter, then the next panel's guard that sets it again;
  // a transform set and set back) still joins.
  GpuDeviceState batch_state;
  GLuint batch_names[kMaxSamplers] = {};  // the GL textures of its stages
  // A batch under a program with slots (see FfStateKey::slots) takes stage 0's texture per
  // vertex: each slot is a texture with the sampler state it is sampled with (SamplingOf),
  // bound to its own unit and sampler object.
  struct BatchSlot {
    IDirect3DTexture9* texture = nullptr;
    GLuint name = 0;
    std::array<DWORD, kSamplerStateCount> sampler{};
  };
  int batch_slot_limit = 0;  // 0 when the context has too few units or inputs for slots
  std::vector<BatchSlot> batch_slots;
  // The slot the batch last gave a draw, by what picked it: the texture, its GL name, the
  // stage 0 sampler states as set and whether the draw took the batch's filters (-1: none
  // yet). Draws of one picture after another find it without working out the slot again.
  struct SlotHit {
    int slot = -1;
    IDirect3DTexture9* texture = nullptr;
    GLuint name = 0;
    bool batch_filters = false;
    std::array<DWORD, kSamplerStateCount> sampler{};
  };
  SlotHit batch_slot_hit;
  // A batch of untransformed vertices takes their world transform per vertex in the same way.
  std::vector<D3DMATRIX> batch_worlds;
  // The screen area (pixels of the draws' bounding boxes) of the batch's pre-transformed
  // draws: a program with slots samples every slot for each fragment, so a batch of several
  // pictures is kept to a small area (see kSlotBatchArea).
  double batch_area = 0;
  // Each batched vertex's texture and world slot, when the batch has either: two bytes a
  // vertex for the first batch_slot.size() / 2 of them, the rest taking slot 0 of both.
  std::vector<std::uint8_t> batch_slot;
  std::array<GLuint, platform::gpu::kMaxBatchSlots> slot_samplers{};
  // Resources alive on this device, for teardown.
  std::set<IDirect3DResource9*> live;
  // GL names released off the render thread: textures, buffers, renderbuffers.
  std::mutex grave_mutex;
  std::vector<GLuint> dead_textures, dead_buffers, dead_renderbuffers;

  // Storage of textures and depth buffers let go of lately, kept for a new one of the same
  // shape. The software driver clears every texture and renderbuffer it makes (and the system
  // faults the pages in as it does, at a high price under a hypervisor): at a scene change,
  // where the old scene's pictures go, the new scene's come and the screen is copied to a
  // layer, making storage anew took most of the frame. Spares are kept until taken, up to
  // kSpareBytes, the oldest going first: however long a scene lasts, the layers and pictures
  // of the scene before it (the message window's text layer, the screen's capture) wait for
  // the next scene change, which takes them. (Storage the rasteriser is still reading for a
  // frame queued before is written only once that frame is drawn: GL orders it.)
  struct SpareStorage {
    GLuint name = 0;
    platform::gpu::GlStorageShape shape;
    std::size_t bytes = 0;
    // Whether every texel outside `nonzero` (of level 0) is known to be zero.
    bool known = false;
    RECT nonzero{};
  };
  static constexpr std::size_t kSpareBytes = std::size_t{24} << 20;
  std::vector<SpareStorage> dead_storage;  // let go of, under grave_mutex
  std::vector<SpareStorage> spares;        // oldest first
  std::size_t spare_bytes = 0;
  std::uint64_t presented_frames = 0;

  // Effects let go of lately, kept a little while (kSpareEffectFrames presented frames) for a
  // new effect made from the same text: the driver builds the code it draws with for each
  // program object and draw state anew, so a scene that lets an effect go and the next that
  // makes it again (one field scene after another) would pay for its programs' binaries and
  // for every state's code again in their first frame. `programs` is the effect's own
  // record; releasing it deletes its GL programs (on this thread, with the context current).
  struct SpareEffect {
    std::string text;
    std::shared_ptr<void> programs;
    std::uint64_t until = 0;  // the presented frames after which it goes
  };
  std::vector<SpareEffect> spare_effects;  // oldest first
  // Short: one scene's effects are made again by the next scene at once, and a spare effect
  // holds the driver's code of every program and state it drew with (a battle begun after
  // the field scenes would otherwise hold them beside its own).
  static constexpr std::uint64_t kSpareEffectFrames = 30;

  // Stretching copies between 32-bit colour textures are drawn under a program of the
  // device's own: the software rasteriser keeps the code it compiles for an application's
  // program in its shader cache from one run to the next, while it compiles its own copy
  // programs afresh in every run (tens of milliseconds in the frame of the first save or the
  // first blurred battle frame). Made at the first such copy.
  // A program object for each kind of copy (`variant`: the formats and the filter, which make
  // the driver's code of a copy): the rasteriser's cache key of a program object's second
  // kind of copy follows whether the code of its first was built or found in the cache, and
  // would change from one run to the next.
  struct StretchProgram {
    GLuint program = 0;
    GLint to = -1, from = -1;
  };
  std::map<std::uint64_t, StretchProgram> stretch_programs;
  GLuint stretch_vao = 0, stretch_sampler = 0;
  bool stretch_unavailable = false;
  // The driver clears a part of a texture without data sent (GL 4.4 or ARB_clear_texture).
  bool clears_texture = false;

  bool Init();
  // Draws `from` of level 0 of `source` (source_w x source_h texels) into `to` of level 0 of
  // `target` (target_w x target_h), filtered or not, into the scratch framebuffer. Leaves the
  // GL state a draw sets up changed (the caller marks it dirty). False when the program
  // cannot be built.
  // `variant` tells apart the kinds of copy that the driver builds code of its own for (see
  // stretch_programs).
  bool DrawStretchCopy(GLuint source, int source_w, int source_h, const RECT& from, GLuint target, int target_w,
                       int target_h, const RECT& to, bool linear, std::uint64_t variant = 0);
  void Destroy();
  void Bury(GLuint texture, GLuint buffer, GLuint renderbuffer);
  // A texture's or depth buffer's storage let go of: kept as a spare (any thread).
  // `nonzero`, when given, holds every texel of the storage that is not zero.
  void BuryStorage(GLuint name, const platform::gpu::GlStorageShape& shape, std::size_t bytes,
                   const RECT* nonzero = nullptr);
  void DeleteBuried();
  // Spare storage of that shape, or 0; counts the storage made otherwise (the caller makes
  // it). `nonzero`, when given, gets the part of level 0 that may hold texels that are not
  // zero: all of it for storage of unknown content and for none found.
  GLuint TakeSpare(const platform::gpu::GlStorageShape& shape, RECT* nonzero = nullptr);
  // A frame was presented: spare effects kept too long go. True when some went (their
  // programs' memory is free in the heap).
  bool AgeSpares();
  // Every spare storage goes (spare effects stay). Done before a program is compiled from
  // source: on a player's first run the compiler's working memory comes on top of what the
  // new scene makes, in the scene's first frames, where the spares the scene did not take
  // (the last scene's screen-sized layers) are least likely to be taken; their memory is
  // worth more there than the storage they would spare later.
  void LetSpareStorageGo();
  // An effect's programs let go of, kept as a spare for its text.
  void KeepSpareEffect(std::string text, std::shared_ptr<void> programs);
  // The programs of a spare effect of that text (taken from the spares), or null.
  std::shared_ptr<void> TakeSpareEffect(const std::string& text);
  bool HasSpareEffect(const std::string& text) const;
  // The latest spare effect of that text stays for `frames` presented frames from now (an
  // effect drawn ahead of the scene that will make it).
  void HoldSpareEffect(const std::string& text, std::uint64_t frames);

  // The journal of draw states and the drawing of the next ones ahead.
  platform::gpu::DrawStateWarmer warmer;
};
