// The skin of a mesh: its bones (each a frame name, the vertices it moves with their
// weights, and the offset matrix from mesh space into the bone's space) and the vertex
// layout it reads and writes. Skinning itself is const and touches no shared state, so
// several threads may skin different meshes with one skin's copies at once.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "graphics/model/d3dx/vertex_layout.h"
#include "graphics/model/d3dx/xmath.h"

namespace d3dx {

class SkinInfo {
 public:
  SkinInfo() = default;
  SkinInfo(const SkinInfo& other);
  SkinInfo& operator=(const SkinInfo&) = delete;

  static HRESULT Create(DWORD vertices, const VertexElement* decl, DWORD bones, std::shared_ptr<SkinInfo>* out);
  static HRESULT CreateFVF(DWORD vertices, DWORD fvf, DWORD bones, std::shared_ptr<SkinInfo>* out);

  DWORD GetNumBones() const { return static_cast<DWORD>(bones_.size()); }
  DWORD GetNumVertices() const { return vertexCount_; }
  const char* GetBoneName(DWORD bone) const;
  const Matrix* GetBoneOffsetMatrix(DWORD bone) const;
  DWORD GetNumBoneInfluences(DWORD bone) const;
  HRESULT SetBoneName(DWORD bone, const char* name);
  HRESULT SetBoneOffsetMatrix(DWORD bone, const Matrix& m);
  // Vertices must be below the vertex count.
  HRESULT SetBoneInfluence(DWORD bone, DWORD count, const DWORD* vertices, const float* weights);

  DWORD GetFVF() const { return fvf_; }
  UINT VertexStride() const { return stride_; }
  HRESULT SetFVF(DWORD fvf);
  HRESULT SetDeclaration(const VertexElement* decl);

  std::shared_ptr<SkinInfo> Clone() const { return std::make_shared<SkinInfo>(*this); }

  // Every vertex of `source` is copied to `destination` (same layout); influenced vertices
  // get position and normal as the weighted sum over their bones of v × bones[b].
  // Inverse-transpose matrices for the normals are not supported (pass null).
  HRESULT UpdateSkinnedMesh(const Matrix* bones, const Matrix* inverseTranspose, const void* source,
                            void* destination) const;
  // The same for `count` vertices from `first` (both buffers are whole; the rest is untouched).
  HRESULT UpdateSkinnedMesh(const Matrix* bones, const Matrix* inverseTranspose, const void* source,
                            void* destination, DWORD first, DWORD count) const;

 private:
  struct Bone {
    std::string name;
    Matrix offset;
    std::vector<DWORD> vertices;
    std::vector<float> weights;
  };
  struct Influence {
    DWORD bone;
    float weight;
  };

  // The per-vertex lists are rebuilt on the first skinning after the bones changed, so
  // setting many bones one by one stays linear.
  void BuildInfluences() const;

  DWORD vertexCount_ = 0;
  DWORD fvf_ = 0;
  std::vector<VertexElement> decl_;
  UINT stride_ = 0;
  int positionOffset_ = -1;
  int normalOffset_ = -1;
  std::vector<Bone> bones_;
  // Influences of vertex v: influences_[first_[v]] .. influences_[first_[v + 1] - 1], in bone order.
  mutable std::mutex buildMutex_;
  mutable std::atomic<bool> influencesBuilt_{false};
  mutable std::vector<DWORD> first_;
  mutable std::vector<Influence> influences_;
};

}  // namespace d3dx
