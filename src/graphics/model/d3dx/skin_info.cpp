/*
 * Holds the bones of a skin, each with a name, an offset matrix and weighted vertices, and blends
 * vertices on the CPU with matrices the caller supplies. Influences are set per bone but skinning
 * goes vertex by vertex, so an update first regroups them by vertex if they have changed. The
 * declaration fixes the stride and the offsets at which the update finds positions and normals.
 */
#include "graphics/model/d3dx/skin_info.h"

#include <cstring>

#include "platform/result_codes.h"

namespace d3dx {

// The per-vertex tables, their built flag and the mutex are left out: a mutex and an atomic cannot
// be copied, and the tables can be rebuilt from bones_.
SkinInfo::SkinInfo(const SkinInfo& o)
    : vertexCount_(o.vertexCount_),
      fvf_(o.fvf_),
      decl_(o.decl_),
      stride_(o.stride_),
      positionOffset_(o.positionOffset_),
      normalOffset_(o.normalOffset_),
      bones_(o.bones_) {}

// out is cleared first and filled only on success, so a failed call leaves it empty. Bones start
// with an identity offset, no name and no influences.
HRESULT SkinInfo::Create(DWORD vertices, const VertexElement* decl, DWORD bones, std::shared_ptr<SkinInfo>* out) {
  out->reset();
  if (bones > 0xFFFF) return E_OUTOFMEMORY;
  auto s = std::make_shared<SkinInfo>();
  s->vertexCount_ = vertices;
  s->bones_.resize(bones);
  for (Bone& b : s->bones_) b.offset = MatrixIdentity();
  HRESULT hr = s->SetDeclaration(decl);
  if (FAILED(hr)) return hr;
  *out = std::move(s);
  return S_OK;
}

HRESULT SkinInfo::CreateFVF(DWORD vertices, DWORD fvf, DWORD bones, std::shared_ptr<SkinInfo>* out) {
  std::vector<VertexElement> decl;
  if (!DeclFromFvf(fvf, &decl)) return D3DERR_INVALIDCALL;
  return Create(vertices, decl.data(), bones, out);
}

// The pointer refers to the bone's own string, so renaming the bone can invalidate it.
const char* SkinInfo::GetBoneName(DWORD bone) const {
  return bone < bones_.size() ? bones_[bone].name.c_str() : nullptr;
}

const Matrix* SkinInfo::GetBoneOffsetMatrix(DWORD bone) const {
  return bone < bones_.size() ? &bones_[bone].offset : nullptr;
}

DWORD SkinInfo::GetNumBoneInfluences(DWORD bone) const {
  return bone < bones_.size() ? static_cast<DWORD>(bones_[bone].vertices.size()) : 0;
}

HRESULT SkinInfo::SetBoneName(DWORD bone, const char* name) {
  if (bone >= bones_.size() || !name) return D3DERR_INVALIDCALL;
  bones_[bone].name = name;
  return S_OK;
}

HRESULT SkinInfo::SetBoneOffsetMatrix(DWORD bone, const Matrix& m) {
  if (bone >= bones_.size()) return D3DERR_INVALIDCALL;
  bones_[bone].offset = m;
  return S_OK;
}

// Replaces the bone's whole list rather than adding to it; a count of 0 clears it. All vertices
// are checked before anything changes, because BuildInfluences uses them as indices without a
// check.
HRESULT SkinInfo::SetBoneInfluence(DWORD bone, DWORD count, const DWORD* vertices, const float* weights) {
  if (bone >= bones_.size() || (count && (!vertices || !weights))) return D3DERR_INVALIDCALL;
  for (DWORD i = 0; i < count; ++i)
    if (vertices[i] >= vertexCount_) return D3DERR_INVALIDCALL;
  bones_[bone].vertices.assign(vertices, vertices + count);
  bones_[bone].weights.assign(weights, weights + count);
  // Marks the per-vertex tables stale so that the next update rebuilds them.
  influencesBuilt_.store(false, std::memory_order_release);
  return S_OK;
}

HRESULT SkinInfo::SetFVF(DWORD fvf) {
  std::vector<VertexElement> decl;
  if (!DeclFromFvf(fvf, &decl)) return D3DERR_INVALIDCALL;
  return SetDeclaration(decl.data());
}

HRESULT SkinInfo::SetDeclaration(const VertexElement* decl) {
  if (!decl) return D3DERR_INVALIDCALL;
  std::vector<VertexElement> copy;
  for (unsigned i = 0; i < kMaxDeclLength; ++i) {
    copy.push_back(decl[i]);
    if (IsDeclEnd(decl[i])) break;
  }
  // No end marker turned up within kMaxDeclLength entries, so the declaration is refused before
  // any member changes.
  if (!IsDeclEnd(copy.back())) return D3DERR_INVALIDCALL;
  const VertexElement* position = FindElement(copy.data(), D3DDECLUSAGE_POSITION, 0);
  if (!position || position->Type < D3DDECLTYPE_FLOAT3 || position->Type > D3DDECLTYPE_FLOAT4)
    return D3DERR_INVALIDCALL;
  const VertexElement* normal = FindElement(copy.data(), D3DDECLUSAGE_NORMAL, 0);
  // Moving the vector hands over its storage, so position and normal still point at valid
  // elements, now owned by decl_.
  decl_ = std::move(copy);
  fvf_ = FvfFromDecl(decl_.data());
  stride_ = DeclVertexSize(decl_.data());
  positionOffset_ = position->Offset;
  // A normal of another type counts as absent: the update then copies its bytes unchanged.
  normalOffset_ = normal && normal->Type == D3DDECLTYPE_FLOAT3 ? normal->Offset : -1;
  return S_OK;
}

// Regroups the influences by vertex with a counting sort. The flag is tested again under the
// mutex, so threads that arrive together build the tables once.
void SkinInfo::BuildInfluences() const {
  if (influencesBuilt_.load(std::memory_order_acquire)) return;
  std::lock_guard<std::mutex> lock(buildMutex_);
  if (influencesBuilt_.load(std::memory_order_relaxed)) return;
  std::vector<DWORD> counts(vertexCount_ + 1, 0);
  for (const Bone& b : bones_)
    for (DWORD v : b.vertices) ++counts[v + 1];
  first_.assign(vertexCount_ + 1, 0);
  // Running totals give each vertex its range: counts of 2, 0 and 3 make first_ 0, 2, 2, 5, so
  // vertex 1 is empty and vertex 2 owns entries 2 to 4.
  for (DWORD v = 0; v < vertexCount_; ++v) first_[v + 1] = first_[v] + counts[v + 1];
  influences_.assign(first_[vertexCount_], {});
  // These are the next free slots per vertex, kept apart so that first_ still marks where the
  // ranges begin.
  std::vector<DWORD> fill(first_.begin(), first_.end() - 1);
  for (DWORD b = 0; b < bones_.size(); ++b)
    for (std::size_t i = 0; i < bones_[b].vertices.size(); ++i)
      influences_[fill[bones_[b].vertices[i]]++] = {b, bones_[b].weights[i]};
  influencesBuilt_.store(true, std::memory_order_release);
}

HRESULT SkinInfo::UpdateSkinnedMesh(const Matrix* bones, const Matrix* inverseTranspose, const void* source,
                                    void* destination) const {
  return UpdateSkinnedMesh(bones, inverseTranspose, source, destination, 0, vertexCount_);
}

HRESULT SkinInfo::UpdateSkinnedMesh(const Matrix* bones, const Matrix* inverseTranspose, const void* source,
                                    void* destination, DWORD first, DWORD count) const {
  // Subtracting first from vertexCount_ avoids the overflow that first + count could cause. The
  // order matters, as first must already be known to be in range.
  if (!bones || !source || !destination || inverseTranspose || first > vertexCount_ || count > vertexCount_ - first)
    return D3DERR_INVALIDCALL;
  const auto* src = static_cast<const std::uint8_t*>(source);
  auto* dst = static_cast<std::uint8_t*>(destination);
  // Copying whole vertices first carries over the other elements, and vertices without influences
  // keep their source position. memcpy requires that the two ranges do not overlap.
  std::memcpy(dst + std::size_t{first} * stride_, src + std::size_t{first} * stride_, std::size_t{count} * stride_);
  BuildInfluences();
  for (DWORD v = first; v < first + count; ++v) {
    const DWORD begin = first_[v], end = first_[v + 1];
    if (begin == end) continue;
    const std::uint8_t* in = src + std::size_t{v} * stride_;
    std::uint8_t* out = dst + std::size_t{v} * stride_;
    Vector3 p, n, sumP{}, sumN{};
    std::memcpy(&p, in + positionOffset_, sizeof p);
    if (normalOffset_ >= 0) std::memcpy(&n, in + normalOffset_, sizeof n);
    for (DWORD i = begin; i < end; ++i) {
      // bones is indexed by bone number, so it needs a matrix for each bone that has influences.
      const Matrix& m = bones[influences_[i].bone];
      const float w = influences_[i].weight;
      const Vector3 tp = Vec3TransformAffine(p, m);
      // Adds each bone's result by weight: x values of 4 and 8 with weights 0.75 and 0.25 give 5.
      sumP.x += tp.x * w, sumP.y += tp.y * w, sumP.z += tp.z * w;
      if (normalOffset_ >= 0) {
        const Vector3 tn = Vec3TransformNormal(n, m);
        sumN.x += tn.x * w, sumN.y += tn.y * w, sumN.z += tn.z * w;
      }
    }
    std::memcpy(out + positionOffset_, &sumP, sizeof sumP);
    if (normalOffset_ >= 0) std::memcpy(out + normalOffset_, &sumN, sizeof sumN);
  }
  return S_OK;
}

}  // namespace d3dx
