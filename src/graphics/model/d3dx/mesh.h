// A triangle mesh held in memory: vertices in one layout, 16- or 32-bit indices, one
// attribute (material number) per face and an attribute table of face and vertex ranges.
// The device draws from these bytes; the version count tells it when vertices changed.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "graphics/model/d3dx/vertex_layout.h"

namespace d3dx {

constexpr DWORD MESH_32BIT = 0x001;
constexpr DWORD MESH_VB_DYNAMIC = 0x080;
constexpr DWORD MESH_MANAGED = 0x220;
constexpr DWORD MESH_DYNAMIC = 0x880;
constexpr DWORD D3DLOCK_READONLY = 0x10;
constexpr DWORD D3DLOCK_DISCARD = 0x2000;

struct AttributeRange {
  DWORD AttribId;
  DWORD FaceStart;
  DWORD FaceCount;
  DWORD VertexStart;
  DWORD VertexCount;
};

class Mesh {
 public:
  // E_OUTOFMEMORY for sizes beyond what a mesh may hold; D3DERR_INVALIDCALL for bad layouts.
  static HRESULT Create(DWORD faces, DWORD vertices, DWORD options, const VertexElement* decl,
                        std::shared_ptr<Mesh>* out);
  static HRESULT CreateFVF(DWORD faces, DWORD vertices, DWORD options, DWORD fvf, std::shared_ptr<Mesh>* out);

  DWORD GetOptions() const { return options_; }
  DWORD GetFVF() const { return fvf_; }
  // Copies the declaration, end marker included, into kMaxDeclLength elements.
  HRESULT GetDeclaration(VertexElement* out) const;
  const VertexElement* Declaration() const { return decl_.data(); }
  DWORD GetNumBytesPerVertex() const { return stride_; }
  DWORD GetNumVertices() const { return vertexCount_; }
  DWORD GetNumFaces() const { return faceCount_; }

  HRESULT LockVertexBuffer(DWORD flags, void** data);
  HRESULT UnlockVertexBuffer();
  HRESULT LockIndexBuffer(DWORD flags, void** data);
  HRESULT UnlockIndexBuffer();
  HRESULT LockAttributeBuffer(DWORD flags, DWORD** data);
  HRESULT UnlockAttributeBuffer();

  // With a null table only the count is written.
  HRESULT GetAttributeTable(AttributeRange* table, DWORD* count) const;
  HRESULT SetAttributeTable(const AttributeRange* table, DWORD count);

  // Copies of the mesh in another vertex layout: elements present in both are copied,
  // new ones start at zero.
  HRESULT CloneMeshFVF(DWORD options, DWORD fvf, std::shared_ptr<Mesh>* out) const;
  HRESULT CloneMesh(DWORD options, const VertexElement* decl, std::shared_ptr<Mesh>* out) const;

  DWORD Index(DWORD face, int corner) const;
  const std::uint8_t* VertexBytes() const { return vertices_.data(); }
  // Raised whenever the vertices are unlocked after a writable lock.
  std::uint64_t VertexVersion() const { return vertexVersion_.load(std::memory_order_acquire); }

 private:
  Mesh() = default;

  DWORD options_ = 0;
  DWORD fvf_ = 0;
  std::vector<VertexElement> decl_;
  DWORD stride_ = 0;
  DWORD vertexCount_ = 0;
  DWORD faceCount_ = 0;
  std::vector<std::uint8_t> vertices_;
  std::vector<std::uint8_t> indices_;
  std::vector<DWORD> attributes_;
  std::vector<AttributeRange> table_;
  bool vertexWriteLock_ = false;
  std::atomic<std::uint64_t> vertexVersion_{0};
};

}  // namespace d3dx
