// The receivers' box of the shadow map, gathered from the map's model.
#include <cstring>

#include "field/field_model.h"
#include "field/shadow_map.h"

namespace {

constexpr std::uint32_t kBoundsReceiver = 0x2000;

struct Box {
  D3DXVECTOR3 lo, hi;
};

bool ReceivingGroup(int group) { return (group >= 1 && group <= 4) || group == 7; }

// Grows the box in `context` by one subset's vertices. Each path returns 1, so subsets that don't
// count or can't be locked are just passed over.
int GrowBy(void* context, CModel*, D3DFrame*, D3DMesh* c, SModelSubsetInfo* s) {
  if (!c || !s) return 1;  // frames and containers: go on to their subsets
  if (!ReceivingGroup(s->drawGroup) || !(s->flags & kBoundsReceiver) || !s->material || !c->MeshData.pMesh) return 1;
  d3dx::Mesh& mesh = *c->MeshData.pMesh;
  void* data = nullptr;
  if (FAILED(mesh.LockVertexBuffer(d3dx::D3DLOCK_READONLY, &data))) return 1;
  auto& box = *static_cast<Box*>(context);
  for (DWORD index : s->vertices) {
    if (index >= mesh.GetNumVertices()) continue;
    D3DXVECTOR3 p;
    // The position is the first 12 bytes of a vertex, taken as stored without a frame transform.
    std::memcpy(&p, static_cast<const std::uint8_t*>(data) + std::size_t{index} * mesh.GetNumBytesPerVertex(), 12);
    D3DXVec3Minimize(&box.lo, &box.lo, &p);
    D3DXVec3Maximize(&box.hi, &box.hi, &p);
  }
  mesh.UnlockVertexBuffer();
  return 1;
}

}  // namespace

void CShadowMap::GrowReceiverBounds(CModel* model) {
  // Starts inverted so that the first vertex sets both ends. Without receivers it stays inverted,
  // and merging the eye in Fit shrinks it to that one point.
  Box box{{3.4028235e38f, 3.4028235e38f, 3.4028235e38f}, {-3.4028235e38f, -3.4028235e38f, -3.4028235e38f}};
  if (model) model->ForEachSubset(&box, GrowBy);
  receiverMin = box.lo;
  receiverMax = box.hi;
}
