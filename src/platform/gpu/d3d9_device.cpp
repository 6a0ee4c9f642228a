// The device's state cache (Set/Get of every state), resource creation and life.
#include <algorithm>
#include <cstring>

#include "platform/gpu/d3dx_math.h"
#include "platform/gpu/gl_backend.h"
#include "platform/gpu/gl_device.h"
#include "platform/gpu/gl_formats.h"
#include "platform/gpu/pixel_format.h"
#include "platform/gpu/vertex_format.h"
#include "platform/log_sink.h"
#include "platform/result_codes.h"

using platform::gpu::GpuAccess;
using namespace platform::gpu;

namespace {

// Replaces a counted reference. The new object gains its reference before the old one loses its
// own, so putting the same object into its slot again cannot drop the count to zero in between. A
// null value just empties the slot.
template <typename T>
void Swap(T*& slot, T* value) {
  if (value) value->AddRef();
  if (slot) slot->Release();
  slot = value;
}

}  // namespace

IDirect3DDevice9::IDirect3DDevice9() : state_(std::make_unique<GpuDeviceState>()), backend_(std::make_unique<GpuBackend>()) {}

IDirect3DDevice9::~IDirect3DDevice9() {
  // Leaves the device list first, so that OnThisThread on another thread cannot find a device that
  // is already being taken apart.
  Register(this, false);
  DeviceLockGuard lock(mutex_);
  if (cursor_shown_) ShowCursor(FALSE);
  backend_->warmer.Stop();
  GpuDeviceState& s = *state_;
  // The state holds a reference to each bound object. They are given back while the backend still
  // exists, since a release may be the last one and destroy the object.
  for (auto& t : s.textures) Swap(t, static_cast<IDirect3DTexture9*>(nullptr));
  for (auto& st : s.streams) Swap(st.buffer, static_cast<IDirect3DVertexBuffer9*>(nullptr));
  Swap(s.indices, static_cast<IDirect3DIndexBuffer9*>(nullptr));
  Swap(s.declaration, static_cast<IDirect3DVertexDeclaration9*>(nullptr));
  Swap(s.render_target, static_cast<IDirect3DSurface9*>(nullptr));
  Swap(s.depth_stencil, static_cast<IDirect3DSurface9*>(nullptr));
  DropBackBufferCopy();
  // These are the device's own references, apart from those that the render target and depth slots
  // gave back above.
  if (back_buffer_) back_buffer_->Release();
  if (auto_depth_) auto_depth_->Release();
  // Objects still held elsewhere outlive the context: they keep their memory copies only.
  for (IDirect3DResource9* r : std::vector<IDirect3DResource9*>(backend_->live.begin(), backend_->live.end()))
    GpuAccess::ForgetGl(r);
  backend_->live.clear();
  backend_->batch_vertices = 0;  // the context goes: what was batched is dropped
  backend_->batch_bytes = 0;
  // Comes last, after the remaining resources have been told to forget their GL objects.
  backend_->Destroy();
}

ULONG IDirect3DDevice9::AddRef() { return static_cast<ULONG>(++refs_); }

ULONG IDirect3DDevice9::Release() {
  // The count is kept in a local because the object, refs_ included, is gone after the delete. The
  // result is clamped so that an extra release does not return a huge unsigned number.
  int left = --refs_;
  if (left == 0) delete this;
  return static_cast<ULONG>(std::max(left, 0));
}

// False as long as gl_ is not set, so code that needs the context refuses the call instead of
// reaching through a null pointer.
bool IDirect3DDevice9::OnRenderThread() const { return gl_ && gl_->OnOwnerThread(); }

namespace {
// Guards only the list below. It is separate from each device's own mutex_, which covers that
// device's state.
std::mutex g_devices_mutex;
std::vector<IDirect3DDevice9*> g_devices;
}  // namespace

// Removing a device that is not in the list does nothing.
void IDirect3DDevice9::Register(IDirect3DDevice9* device, bool add) {
  std::lock_guard lock(g_devices_mutex);
  if (add) g_devices.push_back(device);
  else g_devices.erase(std::remove(g_devices.begin(), g_devices.end(), device), g_devices.end());
}

// Finds the device whose context belongs to the calling thread, or null. No reference is added for
// the caller. The list mutex is held during the walk, and a device unregisters as the first step
// of its destructor, so each device asked here still has its members.
IDirect3DDevice9* IDirect3DDevice9::OnThisThread() {
  std::lock_guard lock(g_devices_mutex);
  for (IDirect3DDevice9* d : g_devices)
    if (d->OnRenderThread()) return d;
  return nullptr;
}

// States.

HRESULT IDirect3DDevice9::SetRenderState(D3DRENDERSTATETYPE state, DWORD value) {
  DeviceLockGuard lock(mutex_);
  if (state >= kRenderStateCount) return D3DERR_INVALIDCALL;
  // Writing the value that is already cached marks nothing, so repeated sets cost no later GL
  // work. A real change marks just the groups that depend on this state.
  if (state_->render[state] != value) {
    state_->render[state] = value;
    state_->dirty |= DirtyBitsOfRenderState(state);
  }
  return D3D_OK;
}

HRESULT IDirect3DDevice9::GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) const {
  DeviceLockGuard lock(mutex_);
  if (state >= kRenderStateCount || !value) return D3DERR_INVALIDCALL;
  *value = state_->render[state];
  return D3D_OK;
}

HRESULT IDirect3DDevice9::SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) {
  DeviceLockGuard lock(mutex_);
  if (sampler >= kMaxSamplers || type >= kSamplerStateCount) return D3DERR_INVALIDCALL;
  if (state_->sampler[sampler][type] == value) return D3D_OK;
  state_->sampler[sampler][type] = value;
  // One bit stands for all samplers; which sampler or which setting changed is not recorded.
  state_->dirty |= kDirtySamplers;
  return D3D_OK;
}

HRESULT IDirect3DDevice9::GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value) const {
  DeviceLockGuard lock(mutex_);
  if (sampler >= kMaxSamplers || type >= kSamplerStateCount || !value) return D3DERR_INVALIDCALL;
  *value = state_->sampler[sampler][type];
  return D3D_OK;
}

HRESULT IDirect3DDevice9::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) {
  DeviceLockGuard lock(mutex_);
  if (stage >= kMaxTextureStages || type >= kTextureStageStateCount) return D3DERR_INVALIDCALL;
  if (state_->stage[stage][type] == value) return D3D_OK;
  state_->stage[stage][type] = value;
  state_->dirty |= kDirtyStages;
  return D3D_OK;
}

HRESULT IDirect3DDevice9::GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) const {
  DeviceLockGuard lock(mutex_);
  if (stage >= kMaxTextureStages || type >= kTextureStageStateCount || !value) return D3DERR_INVALIDCALL;
  *value = state_->stage[stage][type];
  return D3D_OK;
}

HRESULT IDirect3DDevice9::SetTexture(DWORD stage, IDirect3DTexture9* texture) {
  DeviceLockGuard lock(mutex_);
  // The limit is the sampler count, not kMaxTextureStages, so a texture can be bound to a slot
  // that has no stage states if there are more samplers than stages.
  if (stage >= kMaxSamplers) return D3DERR_INVALIDCALL;
  if (state_->textures[stage] == texture) return D3D_OK;
  Swap(state_->textures[stage], texture);
  // Both groups are marked, as a change of texture touches the stage setup as well as the
  // sampling. A null texture unbinds the slot and takes the same path.
  state_->dirty |= kDirtyStages | kDirtySamplers;
  return D3D_OK;
}

HRESULT IDirect3DDevice9::GetTexture(DWORD stage, IDirect3DTexture9** texture) const {
  DeviceLockGuard lock(mutex_);
  if (stage >= kMaxSamplers || !texture) return D3DERR_INVALIDCALL;
  *texture = state_->textures[stage];
  // The caller gets a reference of its own and must release it. An empty slot gives null and still
  // succeeds.
  if (*texture) (*texture)->AddRef();
  return D3D_OK;
}

namespace {

// Maps a transform state to its matrix inside `s`, so that set, get and multiply accept the same
// states. Texture and world matrices are picked by their distance from the first: D3DTS_WORLD + 3
// gives world[3], while D3DTS_WORLD + 4 gives null, which the callers turn into
// D3DERR_INVALIDCALL.
D3DMATRIX* TransformSlot(GpuDeviceState& s, D3DTRANSFORMSTATETYPE state) {
  if (state == D3DTS_VIEW) return &s.view;
  if (state == D3DTS_PROJECTION) return &s.projection;
  if (state >= D3DTS_TEXTURE0 && state < D3DTS_TEXTURE0 + kMaxTextureStages) return &s.texture[state - D3DTS_TEXTURE0];
  if (state >= D3DTS_WORLD && state < D3DTS_WORLD + 4) return &s.world[state - D3DTS_WORLD];
  return nullptr;
}

}  // namespace

HRESULT IDirect3DDevice9::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) {
  DeviceLockGuard lock(mutex_);
  D3DMATRIX* slot = TransformSlot(*state_, state);
  if (!slot || !matrix) return D3DERR_INVALIDCALL;
  // Compares bytes, not numbers: 0.0 and -0.0 count as a change, which only costs one more update,
  // and a matrix holding the same NaN bits counts as unchanged.
  if (std::memcmp(slot, matrix, sizeof *slot) == 0) return D3D_OK;
  *slot = *matrix;
  state_->dirty |= kDirtyTransforms;
  return D3D_OK;
}

HRESULT IDirect3DDevice9::GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) const {
  DeviceLockGuard lock(mutex_);
  D3DMATRIX* slot = TransformSlot(*state_, state);
  if (!slot || !matrix) return D3DERR_INVALIDCALL;
  *matrix = *slot;
  return D3D_OK;
}

HRESULT IDirect3DDevice9::MultiplyTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) {
  DeviceLockGuard lock(mutex_);
  D3DMATRIX* slot = TransformSlot(*state_, state);
  if (!slot || !matrix) return D3DERR_INVALIDCALL;
  // Both operands are copied first, so `matrix` may point at the stored matrix itself. The given
  // matrix goes on the left, and with Direct3D's row vectors it therefore acts first: a scale
  // multiplied onto a stored translation scales the vertex and then moves it.
  D3DXMATRIX a = *slot, b = *matrix;
  *slot = b * a;
  state_->dirty |= kDirtyTransforms;
  return D3D_OK;
}

HRESULT IDirect3DDevice9::SetViewport(const D3DVIEWPORT9* viewport) {
  DeviceLockGuard lock(mutex_);
  if (!viewport) return D3DERR_INVALIDCALL;
  if (std::memcmp(&state_->viewport, viewport, sizeof *viewport) == 0) return D3D_OK;
  state_->viewport = *viewport;
  state_->dirty |= kDirtyViewport;
  return D3D_OK;
}

HRESULT IDirect3DDevice9::GetViewport(D3DVIEWPORT9* viewport) const {
  DeviceLockGuard lock(mutex_);
  if (!viewport) return D3DERR_INVALIDCALL;
  *viewport = state_->viewport;
  return D3D_OK;
}

HRESULT IDirect3DDevice9::SetMaterial(const D3DMATERIAL9* material) {
  DeviceLockGuard lock(mutex_);
  if (!material) return D3DERR_INVALIDCALL;
  if (std::memcmp(&state_->material, material, sizeof *material) == 0) return D3D_OK;
  state_->material = *material;
  state_->dirty |= kDirtyMaterial;
  return D3D_OK;
}

HRESULT IDirect3DDevice9::GetMaterial(D3DMATERIAL9* material) const {
  DeviceLockGuard lock(mutex_);
  if (!material) return D3DERR_INVALIDCALL;
  *material = state_->material;
  return D3D_OK;
}

HRESULT IDirect3DDevice9::SetLight(DWORD index, const D3DLIGHT9* light) {
  DeviceLockGuard lock(mutex_);
  if (!light || light->Type < D3DLIGHT_POINT || light->Type > D3DLIGHT_DIRECTIONAL) return D3DERR_INVALIDCALL;
  // Lights are stored by index in a map, so indices may be sparse and a new one gets its slot
  // here. Only the light's description is replaced; a light that was enabled stays enabled.
  state_->lights[index].light = *light;
  state_->dirty |= kDirtyLights;
  return D3D_OK;
}

HRESULT IDirect3DDevice9::GetLight(DWORD index, D3DLIGHT9* light) const {
  DeviceLockGuard lock(mutex_);
  auto it = state_->lights.find(index);
  // Unlike LightEnable, the getters do not make a missing light: an index that was never set or
  // enabled is an error.
  if (!light || it == state_->lights.end()) return D3DERR_INVALIDCALL;
  *light = it->second.light;
  return D3D_OK;
}

HRESULT IDirect3DDevice9::LightEnable(DWORD index, BOOL enable) {
  DeviceLockGuard lock(mutex_);
  // Enabling a light that was never set gives it the default light, as the model does.
  auto it = state_->lights.find(index);
  if (it == state_->lights.end()) {
    platform::gpu::LightSlot slot;
    // The default is a white diffuse light shining along +Z. Disabling an unknown index also makes
    // this slot, after which GetLight and GetLightEnable succeed for it.
    slot.light.Diffuse = {1, 1, 1, 0};
    slot.light.Direction = {0, 0, 1};
    it = state_->lights.emplace(index, slot).first;
  }
  it->second.enabled = enable != FALSE;
  state_->dirty |= kDirtyLights;
  return D3D_OK;
}

// An enabled light reads back as 128 and not as TRUE, so callers must test for non-zero instead of
// comparing with TRUE.
HRESULT IDirect3DDevice9::GetLightEnable(DWORD index, BOOL* enable) const {
  DeviceLockGuard lock(mutex_);
  auto it = state_->lights.find(index);
  if (!enable || it == state_->lights.end()) return D3DERR_INVALIDCALL;
  *enable = it->second.enabled ? 128 : FALSE;
  return D3D_OK;
}

HRESULT IDirect3DDevice9::SetClipPlane(DWORD index, const float* plane) {
  DeviceLockGuard lock(mutex_);
  if (index >= 6 || !plane) return D3DERR_INVALIDCALL;
  // A plane is four floats, so the caller must pass at least that many. There is no comparison
  // with the old plane: each successful call marks the planes dirty.
  std::copy(plane, plane + 4, state_->clip_planes[index]);
  state_->dirty |= kDirtyClipPlanes;
  return D3D_OK;
}

HRESULT IDirect3DDevice9::GetClipPlane(DWORD index, float* plane) const {
  DeviceLockGuard lock(mutex_);
  if (index >= 6 || !plane) return D3DERR_INVALIDCALL;
  std::copy(state_->clip_planes[index], state_->clip_planes[index] + 4, plane);
  return D3D_OK;
}

HRESULT IDirect3DDevice9::SetScissorRect(const RECT* rect) {
  DeviceLockGuard lock(mutex_);
  if (!rect) return D3DERR_INVALIDCALL;
  if (std::memcmp(&state_->scissor, rect, sizeof *rect) == 0) return D3D_OK;
  state_->scissor = *rect;
  // The rectangle shares the raster group and has no dirty bit of its own.
  state_->dirty |= kDirtyRaster;
  return D3D_OK;
}

HRESULT IDirect3DDevice9::GetScissorRect(RECT* rect) const {
  DeviceLockGuard lock(mutex_);
  if (!rect) return D3DERR_INVALIDCALL;
  *rect = state_->scissor;
  return D3D_OK;
}

// Vertex input.

HRESULT IDirect3DDevice9::SetFVF(DWORD fvf) {
  DeviceLockGuard lock(mutex_);
  // The same code alone is not enough to return early. SetVertexDeclaration also stores an FVF
  // derived from its elements, so a bound declaration must still be dropped, and an invalid layout
  // must still be built.
  if (state_->fvf == fvf && !state_->declaration && backend_->layout.valid) return D3D_OK;
  auto elements = ElementsFromFvf(fvf);
  // A non-zero code that yields no elements is refused before anything is changed. Zero is
  // accepted and gives an empty layout.
  if (fvf != 0 && elements.empty()) return D3DERR_INVALIDCALL;
  state_->fvf = fvf;
  Swap(state_->declaration, static_cast<IDirect3DVertexDeclaration9*>(nullptr));
  SetLayout(elements);
  return D3D_OK;
}

HRESULT IDirect3DDevice9::GetFVF(DWORD* fvf) const {
  DeviceLockGuard lock(mutex_);
  if (!fvf) return D3DERR_INVALIDCALL;
  *fvf = state_->fvf;
  return D3D_OK;
}

HRESULT IDirect3DDevice9::CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements,
                                                  IDirect3DVertexDeclaration9** decl) {
  if (!elements || !decl) return D3DERR_INVALIDCALL;
  auto* d = new IDirect3DVertexDeclaration9(this);
  // The list ends at the element whose stream is 0xFF, or after MAXD3DDECLLENGTH elements if that
  // end mark never comes. Until then each element must use stream 0 to 3 and a type of known size;
  // otherwise the half-built declaration is deleted and *decl is left untouched.
  for (UINT i = 0; i < MAXD3DDECLLENGTH && elements[i].Stream != 0xFF; ++i) {
    if (elements[i].Stream >= 4 || DeclTypeSize(elements[i].Type) == 0) {
      delete d;
      return D3DERR_INVALIDCALL;
    }
    d->elements_.push_back(elements[i]);
  }
  *decl = d;
  return D3D_OK;
}

HRESULT IDirect3DDevice9::SetVertexDeclaration(IDirect3DVertexDeclaration9* decl) {
  DeviceLockGuard lock(mutex_);
  if (decl == state_->declaration) return D3D_OK;
  Swap(state_->declaration, decl);
  // Keeps GetFVF in step with the declaration. When the declaration is taken away with null, the
  // stored code remains and the layout is built again from it.
  if (decl) state_->fvf = FvfFromElements(decl->Elements());
  SetLayout(decl ? decl->Elements() : ElementsFromFvf(state_->fvf));
  return D3D_OK;
}

// A layout with the same elements as the current one (a mesh that makes its declaration
// again for each subset, an FVF that spells out the declaration's elements) is the same
// vertex input: the batch and the attribute setup stay.
void IDirect3DDevice9::SetLayout(const std::vector<D3DVERTEXELEMENT9>& elements) {
  const auto& current = backend_->layout.elements;
  // The order of the elements counts, since the arrays are compared as raw bytes. An invalid
  // layout is rebuilt even if its elements match.
  if (backend_->layout.valid && current.size() == elements.size() &&
      std::memcmp(current.data(), elements.data(), elements.size() * sizeof(D3DVERTEXELEMENT9)) == 0)
    return;
  FlushBatch();  // the batched draws keep the layout they were made with
  backend_->layout = LayoutOf(elements);
  // Moves only when the layout is really replaced, so an unchanged number means an unchanged
  // layout.
  ++backend_->layout_serial;
}

HRESULT IDirect3DDevice9::GetVertexDeclaration(IDirect3DVertexDeclaration9** decl) const {
  DeviceLockGuard lock(mutex_);
  if (!decl) return D3DERR_INVALIDCALL;
  *decl = state_->declaration;
  if (*decl) (*decl)->AddRef();
  return D3D_OK;
}

HRESULT IDirect3DDevice9::SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset, UINT stride) {
  DeviceLockGuard lock(mutex_);
  if (stream >= state_->streams.size()) return D3DERR_INVALIDCALL;
  auto& st = state_->streams[stream];
  // No dirty bit is set and no batch is flushed here, so a draw has to read the stream slots
  // itself. A null buffer empties the slot, but the offset and stride are stored all the same.
  Swap(st.buffer, buffer);
  st.offset = offset;
  st.stride = stride;
  return D3D_OK;
}

HRESULT IDirect3DDevice9::GetStreamSource(UINT stream, IDirect3DVertexBuffer9** buffer, UINT* offset,
                                          UINT* stride) const {
  DeviceLockGuard lock(mutex_);
  if (stream >= state_->streams.size() || !buffer || !offset || !stride) return D3DERR_INVALIDCALL;
  const auto& st = state_->streams[stream];
  *buffer = st.buffer;
  if (*buffer) (*buffer)->AddRef();
  *offset = st.offset;
  *stride = st.stride;
  return D3D_OK;
}

HRESULT IDirect3DDevice9::SetIndices(IDirect3DIndexBuffer9* buffer) {
  DeviceLockGuard lock(mutex_);
  // As with the streams, only the reference changes; no dirty bit marks a new index buffer.
  Swap(state_->indices, buffer);
  return D3D_OK;
}

HRESULT IDirect3DDevice9::GetIndices(IDirect3DIndexBuffer9** buffer) const {
  DeviceLockGuard lock(mutex_);
  if (!buffer) return D3DERR_INVALIDCALL;
  *buffer = state_->indices;
  if (*buffer) (*buffer)->AddRef();
  return D3D_OK;
}

void IDirect3DDevice9::SetProgram(unsigned program) {
  DeviceLockGuard lock(mutex_);
  FlushBatch();  // the effects bind their program and set its uniforms right after this
  // Must follow the flush, so that the draws batched so far still go out with the program they
  // were made for.
  state_->program = program;
  // In GL, uniform values belong to a program, so what was sent to the previous one does not carry
  // over. Everything is marked, even when the same program is set again.
  state_->dirty = kDirtyAll;
}

unsigned IDirect3DDevice9::Program() const {
  DeviceLockGuard lock(mutex_);
  return state_->program;
}

// Resources.

namespace {

// Counts the mip levels down to 1 by 1, halving each side but never below 1. For 256 by 64 the
// longer side takes 8 halvings, which gives 9 levels. Callers must refuse zero sizes beforehand.
UINT FullChain(UINT width, UINT height) {
  UINT levels = 1;
  while (width > 1 || height > 1) width = std::max(1u, width / 2), height = std::max(1u, height / 2), ++levels;
  return levels;
}

}  // namespace

HRESULT IDirect3DDevice9::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                                        D3DPOOL pool, IDirect3DTexture9** texture, void*) {
  if (!texture) return D3DERR_INVALIDCALL;
  *texture = nullptr;
  GlFormat gf;
  if (width == 0 || height == 0 || width > 16384 || height > 16384 || !GlFormatOf(format, &gf))
    return D3DERR_INVALIDCALL;
  bool render_target = (usage & D3DUSAGE_RENDERTARGET) != 0;
  // A render target must be in the default pool and have a format that is not flagged via_argb;
  // CreateRenderTarget makes the same format check.
  if (render_target && (pool != D3DPOOL_DEFAULT || gf.via_argb)) return D3DERR_INVALIDCALL;
  if (usage & D3DUSAGE_DEPTHSTENCIL) return D3DERR_INVALIDCALL;
  UINT chain = FullChain(width, height);
  // With automatic mipmaps the texture exposes one level only, whatever number was asked for.
  if (usage & D3DUSAGE_AUTOGENMIPMAP) levels = 1;
  // Zero asks for the full chain, and larger requests are cut to it: for 256 by 64, both 0 and 20
  // give 9 levels, while 3 stays 3.
  if (levels == 0 || levels > chain) levels = chain;
  DeviceLockGuard lock(mutex_);
  auto* t = new IDirect3DTexture9(this);
  t->usage_ = usage;
  t->format_ = format;
  t->pool_ = pool;
  t->render_target_ = render_target;
  for (UINT i = 0; i < levels; ++i) {
    D3DSURFACE_DESC d;
    d.Format = format;
    d.Type = D3DRTYPE_SURFACE;
    d.Usage = usage;
    d.Pool = pool;
    // The shorter side stops at 1 while the longer one goes on: level 7 of a 256 by 64 texture is
    // 2 by 1.
    d.Width = std::max(1u, width >> i);
    d.Height = std::max(1u, height >> i);
    IDirect3DSurface9* s = GpuAccess::NewSurface(this, d, render_target);
    // Ties the level to its texture, so that the surface knows which texture and which mip level
    // it stands for.
    s->container_ = t;
    s->level_ = i;
    t->levels_.emplace_back(s);
  }
  // Each resource made by the device is entered in this set; the destructor walks it to detach the
  // objects that outlive the context.
  backend_->live.insert(t);
  *texture = t;
  return D3D_OK;
}

HRESULT IDirect3DDevice9::CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                             IDirect3DVertexBuffer9** buffer, void*) {
  // The limit is 256 MiB. The usage, pool and FVF are only recorded in the description; none of
  // them is checked.
  if (!buffer || length == 0 || length > (256u << 20)) return D3DERR_INVALIDCALL;
  DeviceLockGuard lock(mutex_);
  auto* b = new IDirect3DVertexBuffer9(this, length);
  b->desc_.Usage = usage;
  b->desc_.Pool = pool;
  b->desc_.Size = length;
  b->desc_.FVF = fvf;
  backend_->live.insert(b);
  *buffer = b;
  return D3D_OK;
}

HRESULT IDirect3DDevice9::CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                            IDirect3DIndexBuffer9** buffer, void*) {
  // Same size limit as for vertex buffers, and only the two index formats are taken. The length is
  // in bytes, not in indices.
  if (!buffer || length == 0 || length > (256u << 20) || (format != D3DFMT_INDEX16 && format != D3DFMT_INDEX32))
    return D3DERR_INVALIDCALL;
  DeviceLockGuard lock(mutex_);
  auto* b = new IDirect3DIndexBuffer9(this, length);
  b->desc_.Format = format;
  b->desc_.Usage = usage;
  b->desc_.Pool = pool;
  b->desc_.Size = length;
  backend_->live.insert(b);
  *buffer = b;
  return D3D_OK;
}

HRESULT IDirect3DDevice9::CreateRenderTarget(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE,
                                             DWORD, BOOL, IDirect3DSurface9** surface, void*) {
  GlFormat gf;
  // On failure *surface is left as it was, whereas CreateTexture sets its result to null first.
  // The multisample and lockable arguments are ignored.
  if (!surface || !width || !height || width > 16384 || height > 16384 || !GlFormatOf(format, &gf) || gf.via_argb)
    return D3DERR_INVALIDCALL;
  DeviceLockGuard lock(mutex_);
  // The GL objects are made right here, which works only on the thread that owns the context.
  // CreateTexture and the buffer creators have no such check.
  if (!OnRenderThread()) return D3DERR_INVALIDCALL;
  D3DSURFACE_DESC d;
  d.Format = format;
  d.Type = D3DRTYPE_SURFACE;
  d.Usage = D3DUSAGE_RENDERTARGET;
  d.Pool = D3DPOOL_DEFAULT;
  d.Width = width;
  d.Height = height;
  IDirect3DSurface9* s = GpuAccess::NewSurface(this, d, true);
  ScratchTextureUnit unit;
  GLuint tex = 0;
  glGenTextures(1, &tex);
  glBindTexture(GL_TEXTURE_2D, tex);
  // The null data pointer reserves storage without filling it, so the content is undefined until
  // something is drawn or cleared.
  glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(gf.internal), static_cast<GLsizei>(width),
               static_cast<GLsizei>(height), 0, gf.format, gf.type, nullptr);
  // The texture has level 0 only. GL's default minifying filter expects a mip chain, and without
  // this limit the texture would count as incomplete when sampled with it.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, gf.swizzle);
  GpuAccess::SetObjects(s, tex, 0, false);
  backend_->live.insert(s);
  *surface = s;
  return D3D_OK;
}

HRESULT IDirect3DDevice9::CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE,
                                                    DWORD, BOOL, IDirect3DSurface9** surface, void*) {
  if (!surface || !width || !height || width > 16384 || height > 16384 || !IsDepthFormat(format))
    return D3DERR_INVALIDCALL;
  DeviceLockGuard lock(mutex_);
  if (!OnRenderThread()) return D3DERR_INVALIDCALL;
  D3DSURFACE_DESC d;
  d.Format = format;
  d.Type = D3DRTYPE_SURFACE;
  d.Usage = D3DUSAGE_DEPTHSTENCIL;
  d.Pool = D3DPOOL_DEFAULT;
  d.Width = width;
  d.Height = height;
  IDirect3DSurface9* s = GpuAccess::NewSurface(this, d, true);
  // A depth buffer's content is undefined until it is cleared: spare storage will do. A
  // 16-bit one without stencil is kept in 16 bits (a shadow map's depth is half the memory).
  const GLenum internal = GlDepthFormatOf(format);
  // A spare has to match in internal format and size, because its storage is used as it is. Zero
  // means that none was found.
  GLuint rb = backend_->TakeSpare({true, internal, width, height, 1});
  // Only a new renderbuffer needs storage; a spare already has it, and allocating again would
  // defeat the reuse.
  if (!rb) {
    glGenRenderbuffers(1, &rb);
    glBindRenderbuffer(GL_RENDERBUFFER, rb);
    glRenderbufferStorage(GL_RENDERBUFFER, internal, static_cast<GLsizei>(width), static_cast<GLsizei>(height));
  }
  GpuAccess::SetObjects(s, 0, rb, false);
  backend_->live.insert(s);
  *surface = s;
  return D3D_OK;
}

HRESULT IDirect3DDevice9::CreateOffscreenPlainSurface(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool,
                                                      IDirect3DSurface9** surface, void*) {
  // A plain surface gets no GL object here, so the format needs only a known pixel size, not a GL
  // counterpart, and the call is allowed on any thread.
  if (!surface || !width || !height || width > 16384 || height > 16384 || BitsPerPixel(format) == 0 ||
      IsDepthFormat(format))
    return D3DERR_INVALIDCALL;
  DeviceLockGuard lock(mutex_);
  D3DSURFACE_DESC d;
  d.Format = format;
  d.Type = D3DRTYPE_SURFACE;
  d.Pool = pool;
  d.Width = width;
  d.Height = height;
  IDirect3DSurface9* s = GpuAccess::NewSurface(this, d, false);
  backend_->live.insert(s);
  *surface = s;
  return D3D_OK;
}

HRESULT IDirect3DDevice9::GetDeviceCaps(D3DCAPS9* caps) const {
  if (!caps) return D3DERR_INVALIDCALL;
  *caps = caps_;
  return D3D_OK;
}

// A fixed 512 MiB, not a measurement: the answer does not fall as textures are created.
UINT IDirect3DDevice9::GetAvailableTextureMem() const { return 512u << 20; }

std::size_t IDirect3DDevice9::FixedFunctionProgramCount() const {
  DeviceLockGuard lock(mutex_);
  return backend_->ff.ProgramCount();
}

HRESULT IDirect3DDevice9::TestCooperativeLevel() const {
  // While the device is lost the answer is D3DERR_DEVICELOST, and not_reset is remembered. Once
  // lost_ turns false, the answer becomes D3DERR_DEVICENOTRESET and stays so until not_reset is
  // cleared, which this method never does. It can be const because the flag lives behind the
  // backend pointer.
  if (lost_) {
    backend_->not_reset = true;  // what was lost comes back only through a reset
    return D3DERR_DEVICELOST;
  }
  return backend_->not_reset ? D3DERR_DEVICENOTRESET : D3D_OK;
}

// Accepts either value and changes nothing, so callers that switch the mode around a dialog see
// success.
HRESULT IDirect3DDevice9::SetDialogBoxMode(BOOL) { return D3D_OK; }
