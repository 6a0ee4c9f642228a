/*
 * Collects the quads of an effect layer and draws them in batches. CBillboard::AddToVertexMgr puts
 * a quad into the batcher of its layer, creating that batcher on demand; Update advances the quads
 * and retires finished ones, while Draw builds vertices that Flush sends to the device. The vertex
 * buffer and its count are shared by all batchers, so Draw starts from a zero count and flushes
 * before it returns. A free slot holds null, which the walks over the slots must skip.
 */
#include "framework/effect/vertex_mgr.h"

#include <algorithm>
#include <new>
#include <stdexcept>

#include "core/log.h"
#include "core/result_names.h"
#include "framework/effect/billboard.h"
#include "framework/graphic/device_access.h"
#include "framework/graphic/shared_records.h"
#include "framework/graphic/state_guards.h"
#include "graphics/d3d_texture.h"

namespace {

CVertexMgr* g_vertexMgrs[kVertexMgrLayers] = {};
// The 0xFFFF in front marks the table as unfilled; filling replaces it with 0, so only the first
// batcher does the work.
std::uint16_t g_quadIndices[kBatchQuads * 6] = {0xFFFF};
// Room for 1024 vertices of 32 bytes, one full batch; a larger stride would overrun it.
alignas(16) unsigned char g_vertexBuffer[32768];
int g_vertexCount = 0;
std::uint64_t g_drawCalls = 0;

void FillQuadIndices() {
  for (int i = 0; i < kBatchQuads; ++i) {
    // Quad 1 yields 4, 5, 6 and 6, 5, 7, two triangles sharing an edge. The largest index is 4 *
    // 255 + 3 = 1023, well within 16 bits.
    const auto b = static_cast<std::uint16_t>(4 * i);
    std::uint16_t* q = g_quadIndices + 6 * i;
    q[0] = b;
    q[1] = static_cast<std::uint16_t>(b + 1);
    q[2] = static_cast<std::uint16_t>(b + 2);
    q[3] = static_cast<std::uint16_t>(b + 2);
    q[4] = static_cast<std::uint16_t>(b + 1);
    q[5] = static_cast<std::uint16_t>(b + 3);
  }
}

}  // namespace

// ---- CSlotList ----

int CSlotList::Add(CBillboard* p) {
  if (free_.empty()) return Append(p);
  const int slot = free_.back();
  free_.pop_back();
  slots_[static_cast<std::size_t>(slot)] = p;
  return slot;
}

int CSlotList::AddLowest(CBillboard* p) {
  if (free_.empty()) return Append(p);
  // Slot order is drawing order, so the smallest free slot puts the quad as early in the layer as
  // a free slot allows.
  auto lowest = std::min_element(free_.begin(), free_.end());
  const int slot = *lowest;
  free_.erase(lowest);
  slots_[static_cast<std::size_t>(slot)] = p;
  return slot;
}

void CSlotList::Release(int slot, CBillboard* value) {
  if (slot < 0 || slot >= Count()) return;
  // Checked before the slot is changed, so the throw leaves the list as it was.
  if (free_.size() >= free_.max_size()) throw std::length_error("list<T> too long");
  slots_[static_cast<std::size_t>(slot)] = value;
  free_.push_back(slot);
}

int CSlotList::Append(CBillboard* p) {
  slots_.push_back(p);
  return Count() - 1;
}

// ---- CVertexMgr ----

CVertexMgr::CVertexMgr(int layer_) : CEffect(layer_, 0.0, 0), batchLayer(layer_) {
  updateMask = 0xFFFFFFFFu;
  drawMask = 0xFFFFFFFFu;
  Register(layer_ == 1 || layer_ == 2 ? 3 : 1);
  if (layer_ >= 0 && layer_ < kVertexMgrLayers) g_vertexMgrs[layer_] = this;
  if (g_quadIndices[0] == 0xFFFF) FillQuadIndices();
}

CVertexMgr::~CVertexMgr() {
  for (int i = 0; i < quads.Count(); ++i) {
    CBillboard* q = quads.At(i);
    if (!q) continue;
    q->flags &= ~CBillboard::kBatched;
    // An owned quad outlives the batcher and goes back with kRunning set; the others are deleted
    // here.
    if (q->flags & CBillboard::kOwned) q->flags |= CBillboard::kRunning;
    else delete q;
  }
  // Clears the table entry only if it still points here, so another batcher registered for the
  // layer keeps its place.
  if (batchLayer >= 0 && batchLayer < kVertexMgrLayers && g_vertexMgrs[batchLayer] == this)
    g_vertexMgrs[batchLayer] = nullptr;
}

CVertexMgr* CVertexMgr::Of(int layer) {
  return layer >= 0 && layer < kVertexMgrLayers ? g_vertexMgrs[layer] : nullptr;
}

std::uint64_t CVertexMgr::DrawCalls() { return g_drawCalls; }

bool CVertexMgr::AnyLeft() const {
  // Slots are never removed from the vector, so the batcher is empty once every slot is in the
  // free list.
  return quads.Count() != 0 && static_cast<std::size_t>(quads.Count()) != quads.FreeCount();
}

void CVertexMgr::EndQuad(int slot, CBillboard* q) {
  q->flags &= ~CBillboard::kBatched;
  quads.Release(slot, nullptr);
  if (q->flags & CBillboard::kOwned) q->flags |= CBillboard::kRunning;
  else delete q;
}

bool CVertexMgr::Update(double step) {
  // Walks by index and rereads the count, so quads appended during an Update call are reached in
  // this same pass and growth of the vector does no harm.
  for (int i = 0; i < quads.Count(); ++i) {
    CBillboard* q = quads.At(i);
    if (!q) continue;
    double s = (q->updateMask & g_effectUpdateMask) ? step * q->timeRate : 0.0;
    if (q->time < 0) {
      q->time += s;
      if (q->time < 0) continue;
      // Negative time is a remaining delay. The overshoot is dropped, then a running quad gets the
      // whole step: from -0.01 a step of 0.03 ends at 0.03, not 0.02.
      q->time = 0;
    }
    // A quad that is not running yet gets a zero step for its first update, and kRunning is set
    // once that returns true.
    if (!(q->flags & CBillboard::kRunning)) s = 0;
    q->time += s;
    if (q->Update(s)) q->flags |= CBillboard::kRunning;
    else EndQuad(i, q);
  }
  return AnyLeft();
}

void CVertexMgr::Flush() {
  IDirect3DDevice9* device = velmora::graphic::device();
  if (g_vertexCount == 0 || !device) {
    // Without a device the collected vertices are discarded, so they cannot leak into the next
    // batch.
    g_vertexCount = 0;
    return;
  }
  device->SetFVF(batchFormat_);
  const HRESULT hr = device->SetTexture(0, batchTexture_ ? batchTexture_->texture : nullptr);
  if (FAILED(hr)) LogPrint("%s: %s", "D3D_SetTexture", ResultName(hr));
  device->SetRenderState(D3DRS_ZENABLE, batchDepth_ ? D3DZB_TRUE : D3DZB_FALSE);
  // Four vertices make two triangles, hence half the vertex count: 1024 vertices give 512
  // triangles.
  device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, static_cast<UINT>(g_vertexCount),
                                 static_cast<UINT>(g_vertexCount / 2), g_quadIndices, D3DFMT_INDEX16,
                                 g_vertexBuffer, static_cast<UINT>(batchStride_));
  ++g_drawCalls;
  g_vertexCount = 0;
}

bool CVertexMgr::Draw() {
  if (!AnyLeft()) return false;
  CSamplerStateGuard addressU(D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
  CSamplerStateGuard addressV(D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
  CRenderStateGuard depth(D3DRS_ZENABLE, D3DZB_FALSE);
  CRenderStateGuard lighting(D3DRS_LIGHTING, FALSE);
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  velmora::graphic::write_transform(D3DTS_WORLD, identity);

  g_vertexCount = 0;
  // The first drawable quad sets the batch state, so the loop does not start with a change of
  // state.
  int first = 0;
  while (first < quads.Count() && (!quads.At(first) || !(quads.At(first)->drawMask & g_effectDrawMask))) ++first;
  if (first < quads.Count()) {
    CBillboard* q = quads.At(first);
    batchTexture_ = q->texture;
    batchDepth_ = q->depthTest;
    batchFormat_ = q->GetFVF();
    batchStride_ = q->GetStride();
  }
  for (int i = first; i < quads.Count(); ++i) {
    CBillboard* q = quads.At(i);
    if (!q || q->time < 0 || !(q->drawMask & g_effectDrawMask)) continue;
    // A quad added since the last update pass is updated with a zero step before it is built.
    // kRunning is not set here, so the next update pass still treats it as new.
    if (!(q->flags & CBillboard::kRunning) && !q->Update(0.0)) {
      EndQuad(i, q);
      continue;
    }
    // Flush reads the batch fields, so it must run before they take the new quad's values. The
    // full-buffer test is an equality and relies on the count landing exactly on 1024, as steps of
    // four do.
    if (q->texture != batchTexture_ || q->depthTest != batchDepth_ || q->GetFVF() != batchFormat_ ||
        g_vertexCount == kBatchVertices) {
      Flush();
      batchTexture_ = q->texture;
      batchDepth_ = q->depthTest;
      batchFormat_ = q->GetFVF();
      batchStride_ = q->GetStride();
    }
    const int written = q->Build(g_vertexBuffer + static_cast<std::size_t>(batchStride_) * g_vertexCount);
    g_vertexCount += written;
  }
  Flush();
  batchTexture_ = nullptr;
  return AnyLeft();
}

// ---- CBillboard::AddToVertexMgr ----

CBillboard* CBillboard::AddToVertexMgr(CBillboard* quad, bool lowest) {
  // Takes over the quad: on failure it is deleted and null returned, so callers must go on with
  // the result and not with their own pointer.
  if (!quad) return nullptr;
  if (quad->layer < 0 || quad->layer >= kVertexMgrLayers) {
    LogPrint("Effect quad on layer %d has no batcher", quad->layer);
    delete quad;
    return nullptr;
  }
  CVertexMgr* mgr = g_vertexMgrs[quad->layer];
  if (!mgr) {
    mgr = new (std::nothrow) CVertexMgr(quad->layer);
    if (!mgr) {
      delete quad;
      return nullptr;
    }
  }
  // A quad already in a batcher keeps its slot; adding it again would have it updated and drawn
  // twice.
  if (quad->flags & kBatched) return quad;
  quad->slot = lowest ? mgr->quads.AddLowest(quad) : mgr->quads.Add(quad);
  quad->flags |= kBatched;
  return quad;
}
