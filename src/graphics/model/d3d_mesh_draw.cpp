// Drawing a container and changing its vertex alpha.
#include <algorithm>
#include <cstring>

#include "core/log.h"
#include "core/result_names.h"
#include "graphics/model/d3d_frame.h"
#include "graphics/model/d3d_mesh.h"
#include "graphics/model/model_services.h"
#include "graphics/model/skinning_workers.h"
#include "platform/result_codes.h"

HRESULT D3DMesh::Draw(D3DMesh* c, int key) {
  if (!c || !c->MeshData.pMesh) return D3DERR_INVALIDCALL;
  ModelServices& services = GetModelServices();
  // A skinned mesh is drawn by its attribute table, whose entries name the material; otherwise the
  // subset number is itself the material index.
  const bool skinned = c->pSkinInfo != nullptr;
  const DWORD subsets = skinned ? c->attributeRangeCount : c->NumMaterials;
  HRESULT hr = S_OK;
  for (DWORD i = 0; i < subsets && SUCCEEDED(hr); ++i) {
    const DWORD m = skinned ? c->attributeTable[i].AttribId : i;
    // The bound also covers the flag and texture lookups below, as SetupMaterials gives those
    // vectors the same length as Materials.
    if (m >= c->Materials.size()) continue;
    if (key != -1 && key != c->materialFlags[m]) continue;
    hr = services.SetMaterial(c->Materials[m].MatD3D);
    if (FAILED(hr)) break;
    hr = services.SetTexture(0, c->textures[m]);
    if (FAILED(hr)) {
      LogPrint("%s: %s", "D3D_SetTexture", ResultName(hr));
      break;
    }
    hr = services.DrawSubset(*c->MeshData.pMesh, m);
  }
  if (FAILED(hr)) LogPrint("%s: %s", "D3DMesh::Draw", ResultName(hr));
  return hr;
}

HRESULT D3DMesh::SetWorld(const D3DFrame* frame, const D3DMesh* c) {
  // Skinned vertices are already in model space.
  if ((c && c->pSkinInfo) || !frame) return GetModelServices().SetWorldTransform(d3dx::MatrixIdentity());
  return GetModelServices().SetWorldTransform(frame->combined);
}

namespace {

// Gives the mesh a colour element, every vertex white, when it has none.
HRESULT AddColorElement(D3DMesh* c, std::shared_ptr<d3dx::Mesh>* mesh) {
  // Queued jobs read the skin source and write the drawn mesh, and both may be replaced below.
  if (SkinningPending()) D3DMesh::WaitForSkinning();
  std::shared_ptr<d3dx::Mesh> colored;
  HRESULT hr;
  d3dx::VertexElement raw[d3dx::kMaxDeclLength];
  (*mesh)->GetDeclaration(raw);
  std::vector<d3dx::VertexElement> decl;
  // The array has a fixed size, so the copy stops just after the end marker. AddVertexElement
  // requires that marker to be the last entry.
  for (const d3dx::VertexElement& e : raw) {
    decl.push_back(e);
    if (d3dx::IsDeclEnd(e)) break;
  }
  // A mesh with an FVF code is extended through that code when shaders are unavailable, so the
  // clone can still be described by one. Otherwise the full declaration is used.
  if (GetModelServices().ShadersAvailable() || !(*mesh)->GetFVF()) {
    D3DMesh::AddVertexElement(&decl, {0, 0, D3DDECLTYPE_D3DCOLOR, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_COLOR, 0});
    hr = (*mesh)->CloneMesh((*mesh)->GetOptions(), decl.data(), &colored);
  } else {
    hr = (*mesh)->CloneMeshFVF((*mesh)->GetOptions(), (*mesh)->GetFVF() | D3DFVF_DIFFUSE, &colored);
  }
  if (FAILED(hr)) return hr;
  const int at = D3D_FindMeshVertexElementOffset(colored.get(), D3DDECLUSAGE_COLOR, 0);
  std::uint8_t* v = nullptr;
  colored->LockVertexBuffer(0, reinterpret_cast<void**>(&v));
  const std::uint32_t white = 0xFFFFFFFF;
  for (DWORD i = 0; i < colored->GetNumVertices(); ++i) std::memcpy(v + i * colored->GetNumBytesPerVertex() + at, &white, 4);
  colored->UnlockVertexBuffer();
  // The base colours are known here, so SetAlpha need not read them back from the buffer.
  c->baseColors.assign(colored->GetNumVertices(), white);
  if (c->pSkinInfo) {
    // The skin info must describe the new vertex layout. Source and target are separate meshes and
    // both need the colour element; the target keeps the options of the drawn mesh it replaces.
    hr = c->pSkinInfo->SetDeclaration(colored->Declaration());
    std::shared_ptr<d3dx::Mesh> target;
    if (SUCCEEDED(hr)) hr = colored->CloneMesh(c->MeshData.pMesh->GetOptions(), colored->Declaration(), &target);
    if (FAILED(hr)) return hr;
    c->skinSource = colored;
    c->MeshData.pMesh = target;
  } else {
    c->MeshData.pMesh = colored;
  }
  *mesh = colored;
  return S_OK;
}

}  // namespace

// Scales the alpha of the remembered base colours and not of the current ones, so repeated calls
// do not build up: going to 128 and back to 255 restores the original alpha.
HRESULT D3DMesh::SetAlpha(D3DMesh* c, int alpha) {
  if (!c) return D3DERR_INVALIDCALL;
  // For a skinned container the source is changed, because skinning writes the drawn mesh from it.
  std::shared_ptr<d3dx::Mesh> mesh = c->pSkinInfo ? c->skinSource : c->MeshData.pMesh;
  if (!mesh) return D3DERR_INVALIDCALL;
  if (D3D_FindMeshVertexElementOffset(mesh.get(), D3DDECLUSAGE_COLOR, 0) < 0) {
    const HRESULT hr = AddColorElement(c, &mesh);
    if (FAILED(hr)) {
      LogPrint("%s: %s", "D3DMesh::SetAlpha", ResultName(hr));
      return hr;
    }
  }
  const std::uint32_t clamped = static_cast<std::uint32_t>(std::clamp(alpha, 0, 255));
  // Looked up again because the mesh may just have been replaced by one with a colour element.
  const int at = D3D_FindMeshVertexElementOffset(mesh.get(), D3DDECLUSAGE_COLOR, 0);
  // An unchanged alpha needs no buffer write. The field starts at 255, which means unscaled
  // colours, so a first call with 255 leaves the vertices as they are.
  if (clamped == c->alpha || at < 0) {
    c->alpha = clamped;
    return S_OK;
  }
  // The skin source is read by the workers.
  if (c->pSkinInfo && SkinningPending()) WaitForSkinning();
  std::uint8_t* v = nullptr;
  mesh->LockVertexBuffer(0, reinterpret_cast<void**>(&v));
  const DWORD n = mesh->GetNumVertices(), stride = mesh->GetNumBytesPerVertex();
  // Without a matching set of base colours they are taken from the buffer, which has to happen
  // before the loop below overwrites it with scaled values.
  if (c->baseColors.size() != n) {
    c->baseColors.resize(n);
    for (DWORD i = 0; i < n; ++i) std::memcpy(&c->baseColors[i], v + i * stride + at, 4);
  }
  for (DWORD i = 0; i < n; ++i) {
    const std::uint32_t base = c->baseColors[i];
    // Only the top byte changes. Base 0x80FFFFFF with alpha 128 gives 128 * 128 / 255 = 64, so
    // 0x40FFFFFF. The product is at most 65025 and cannot overflow.
    const std::uint32_t color = (((base >> 24) * clamped / 255) << 24) | (base & 0xFFFFFF);
    std::memcpy(v + i * stride + at, &color, 4);
  }
  mesh->UnlockVertexBuffer();
  c->alpha = clamped;
  return S_OK;
}
