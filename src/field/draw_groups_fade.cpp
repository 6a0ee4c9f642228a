// The see-through fade of subsets that hide the camera's focus, and the vertex edits the
// subset drawing makes (alpha, normals against the light).
#include <algorithm>
#include <cstring>

#include "field/draw_groups.h"
#include "field/field_map_material.h"
#include "field/field_model.h"
#include "field/field_render_state.h"
#include "graphics/d3d_application.h"
#include "graphics/model/d3dx/mesh_geometry.h"
#include "graphics/model/skinning_workers.h"

namespace {

// The mesh whose vertices an edit changes: a skinned container's bind-pose source.
d3dx::Mesh* EditedMesh(D3DMesh* c) {
  if (!c) return nullptr;
  return c->pSkinInfo && c->skinSource ? c->skinSource.get() : c->MeshData.pMesh.get();
}

// Locks the whole vertex buffer and passes edit a pointer to the wanted element of each vertex the
// subset lists. A mesh without that element is left alone, with no error reported.
template <typename Edit>
void EditVertices(D3DMesh* c, const SModelSubsetInfo* s, BYTE usage, Edit edit) {
  d3dx::Mesh* mesh = EditedMesh(c);
  const int at = mesh ? D3D_FindMeshVertexElementOffset(mesh, usage, 0) : -1;
  if (at < 0 || !s) return;
  // Pending skinning work has to finish before the source vertices of a skinned mesh are changed
  // under it.
  if (c->pSkinInfo && SkinningPending()) D3DMesh::WaitForSkinning();
  std::uint8_t* v = nullptr;
  if (FAILED(mesh->LockVertexBuffer(0, reinterpret_cast<void**>(&v)))) return;
  for (DWORD index : s->vertices)
    if (index < mesh->GetNumVertices()) edit(v + std::size_t{index} * mesh->GetNumBytesPerVertex() + at);
  mesh->UnlockVertexBuffer();
}

}  // namespace

void SetSubsetAlpha(D3DMesh* c, SModelSubsetInfo* s, float alpha) {
  // Clamping first keeps the product within one byte; the cast rounds down, so 0.5 gives 127.
  const std::uint32_t a = static_cast<std::uint32_t>(std::clamp(alpha, 0.0f, 1.0f) * 255.0f);
  EditVertices(c, s, D3DDECLUSAGE_COLOR, [a](std::uint8_t* colour) {
    std::uint32_t value;
    std::memcpy(&value, colour, 4);
    value = (value & 0x00FFFFFF) | a << 24;
    std::memcpy(colour, &value, 4);
  });
}

void PointSubsetNormalsAtLight(D3DMesh* c, SModelSubsetInfo* s) {
  IDirect3DDevice9* d = g_d3dApp ? g_d3dApp->device : nullptr;
  BOOL enabled = FALSE;
  if (!d || FAILED(d->GetLightEnable(0, &enabled)) || !enabled) return;
  D3DLIGHT9 light;
  d->GetLight(0, &light);
  // The light's direction points away from it, so the negated vector faces the light.
  const float normal[3] = {-light.Direction.x, -light.Direction.y, -light.Direction.z};
  EditVertices(c, s, D3DDECLUSAGE_NORMAL, [&](std::uint8_t* n) { std::memcpy(n, normal, 12); });
}

void UpdateSeeThroughFade(CModel*, D3DMesh* c, SModelSubsetInfo* s, double step) {
  SFieldMaterialExtend* x = s ? s->material.get() : nullptr;
  IDirect3DDevice9* d = g_d3dApp ? g_d3dApp->device : nullptr;
  if (!x || !d || !c || !c->MeshData.pMesh) return;
  const FieldRenderState& state = GetFieldRenderState();
  // A target x of kFieldFloatMax means that no target is set, and the camera's look-at point is
  // used instead.
  D3DXVECTOR3 start = state.seeThroughTarget.x == kFieldFloatMax ? g_d3dApp->lookAt : state.seeThroughTarget;
  D3DXVECTOR3 end = g_d3dApp->eye;
  D3DXMATRIX world, inverse;
  d->GetTransform(D3DTS_WORLD, &world);
  // The bounds and the mesh are in model space, so both ends of the line are moved there. With a
  // world matrix that can't be inverted they stay as they are.
  if (D3DXMatrixInverse(&inverse, nullptr, &world)) {
    D3DXVec3TransformCoord(&start, &start, &inverse);
    D3DXVec3TransformCoord(&end, &end, &inverse);
  }
  const D3DXVECTOR3 direction = end - start;
  // The box test is the cheap one; the triangles are tested only when the line meets the box.
  bool hit = d3dx::BoxBoundProbe(x->boundsMin, x->boundsMax, start, direction);
  if (hit) {
    d3dx::IntersectInfo info{};
    hit = false;
    if (FAILED(d3dx::IntersectSubset(c->MeshData.pMesh.get(), static_cast<DWORD>(s->subset), start, direction, &hit,
                                     &info)))
      hit = false;
  }
  const float before = x->currentAlpha;
  // Alpha moves by twice the step: a step of 0.05 changes it by 0.1, and going from 1 to 0 takes
  // steps adding up to 0.5.
  const float delta = static_cast<float>(2.0 * step);
  x->currentAlpha = hit ? std::max(x->minAlpha, before - delta) : std::min(1.0f, before + delta);
  // A faded subset moves to the sorted alpha group, and goes back to its own group once alpha is 1
  // again.
  s->drawGroup = x->currentAlpha < 1.0f ? field_group::kAlpha : x->baseGroup;
  // The vertex buffer is locked and rewritten only when the fade moved. The material's own alpha
  // scales the result, so a subset that is translucent by design stays so at full fade.
  if (x->currentAlpha != before) SetSubsetAlpha(c, s, x->currentAlpha * x->materialAlpha);
}
