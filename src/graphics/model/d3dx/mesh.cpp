/*
 * Keeps a triangle mesh in plain byte vectors that are sized once in Create and then filled by
 * callers through lock pointers. Locking neither copies nor blocks; the vertex lock merely
 * remembers whether writing was allowed, so that the unlock can raise the version. Cloning creates
 * a second mesh and carries over the vertex elements that match by usage, then the indices,
 * attributes and table.
 */
#include "graphics/model/d3dx/mesh.h"

#include <cstring>

#include "platform/gpu/vertex_format.h"
#include "platform/result_codes.h"

namespace d3dx {

namespace {

// Far above any model of the game; keeps sizes from files well inside memory and 32 bits.
constexpr DWORD kMaxVertices = 1u << 24;
// At this limit 32-bit indices take 16,777,216 * 3 * 4 = 201,326,592 bytes.
constexpr DWORD kMaxFaces = 1u << 24;

}  // namespace

HRESULT Mesh::Create(DWORD faces, DWORD vertices, DWORD options, const VertexElement* decl,
                     std::shared_ptr<Mesh>* out) {
  // Cleared first, so a failed call leaves null. CloneMesh passes its own out here, so that
  // pointer must not be the last owner of the mesh being cloned.
  out->reset();
  if (!decl) return D3DERR_INVALIDCALL;
  if (faces == 0 || vertices == 0) return D3DERR_INVALIDCALL;
  if (faces > kMaxFaces || vertices > kMaxVertices) return E_OUTOFMEMORY;
  // With 65,535 vertices the highest index is 0xFFFE, which still fits 16 bits.
  if (vertices > 0xFFFF && !(options & MESH_32BIT)) return D3DERR_INVALIDCALL;
  std::shared_ptr<Mesh> m(new Mesh);
  // Copies up to and including the end marker and reads nothing past it; the check after the loop
  // refuses a declaration that has no marker within kMaxDeclLength.
  for (unsigned i = 0; i < kMaxDeclLength; ++i) {
    m->decl_.push_back(decl[i]);
    if (IsDeclEnd(decl[i])) break;
    if (platform::gpu::DeclTypeSize(decl[i].Type) == 0 || decl[i].Stream != 0) return D3DERR_INVALIDCALL;
  }
  if (!IsDeclEnd(m->decl_.back())) return D3DERR_INVALIDCALL;
  m->stride_ = DeclVertexSize(decl);
  if (m->stride_ == 0) return D3DERR_INVALIDCALL;
  m->options_ = options;
  m->fvf_ = FvfFromDecl(decl);
  m->vertexCount_ = vertices;
  m->faceCount_ = faces;
  // CloneMesh relies on this zero fill for elements the source mesh lacks.
  m->vertices_.assign(std::size_t{vertices} * m->stride_, 0);
  m->indices_.assign(std::size_t{faces} * 3 * ((options & MESH_32BIT) ? 4 : 2), 0);
  m->attributes_.assign(faces, 0);
  *out = std::move(m);
  return S_OK;
}

HRESULT Mesh::CreateFVF(DWORD faces, DWORD vertices, DWORD options, DWORD fvf, std::shared_ptr<Mesh>* out) {
  std::vector<VertexElement> decl;
  if (!DeclFromFvf(fvf, &decl)) {
    out->reset();
    return D3DERR_INVALIDCALL;
  }
  return Create(faces, vertices, options, decl.data(), out);
}

HRESULT Mesh::GetDeclaration(VertexElement* out) const {
  if (!out) return D3DERR_INVALIDCALL;
  std::memcpy(out, decl_.data(), decl_.size() * sizeof(VertexElement));
  return S_OK;
}

// There is a single write flag, so vertex locks must not be nested: the latest lock decides
// whether the unlock raises the version.
HRESULT Mesh::LockVertexBuffer(DWORD flags, void** data) {
  if (!data) return D3DERR_INVALIDCALL;
  *data = vertices_.data();
  vertexWriteLock_ = !(flags & D3DLOCK_READONLY);
  return S_OK;
}

HRESULT Mesh::UnlockVertexBuffer() {
  // The release order pairs with the acquire in VertexVersion: a reader that sees the new number
  // also sees the bytes written before it.
  if (vertexWriteLock_) vertexVersion_.fetch_add(1, std::memory_order_release);
  vertexWriteLock_ = false;
  return S_OK;
}

HRESULT Mesh::LockIndexBuffer(DWORD, void** data) {
  if (!data) return D3DERR_INVALIDCALL;
  *data = indices_.data();
  return S_OK;
}

HRESULT Mesh::UnlockIndexBuffer() { return S_OK; }

HRESULT Mesh::LockAttributeBuffer(DWORD, DWORD** data) {
  if (!data) return D3DERR_INVALIDCALL;
  *data = attributes_.data();
  return S_OK;
}

HRESULT Mesh::UnlockAttributeBuffer() { return S_OK; }

// The size of the caller's array is not checked, so ask for the count with a null table first.
HRESULT Mesh::GetAttributeTable(AttributeRange* table, DWORD* count) const {
  if (!count) return D3DERR_INVALIDCALL;
  if (table) std::memcpy(table, table_.data(), table_.size() * sizeof(AttributeRange));
  *count = static_cast<DWORD>(table_.size());
  return S_OK;
}

HRESULT Mesh::SetAttributeTable(const AttributeRange* table, DWORD count) {
  if (count && !table) return D3DERR_INVALIDCALL;
  for (DWORD i = 0; i < count; ++i) {
    const AttributeRange& r = table[i];
    // Comparing against the remainder avoids overflow: with 100 faces, start 10 and count
    // 0xFFFFFFFF would add up to 9, but the count exceeds 90 and is refused. The old table
    // survives a refusal.
    if (r.FaceStart > faceCount_ || r.FaceCount > faceCount_ - r.FaceStart || r.VertexStart > vertexCount_ ||
        r.VertexCount > vertexCount_ - r.VertexStart)
      return D3DERR_INVALIDCALL;
  }
  table_.assign(table, table + count);
  return S_OK;
}

HRESULT Mesh::CloneMeshFVF(DWORD options, DWORD fvf, std::shared_ptr<Mesh>* out) const {
  std::vector<VertexElement> decl;
  if (!DeclFromFvf(fvf, &decl)) {
    out->reset();
    return D3DERR_INVALIDCALL;
  }
  return CloneMesh(options, decl.data(), out);
}

HRESULT Mesh::CloneMesh(DWORD options, const VertexElement* decl, std::shared_ptr<Mesh>* out) const {
  // The index size follows the vertex count, whatever the options say.
  if (vertexCount_ > 0xFFFF) options |= MESH_32BIT;
  HRESULT hr = Create(faceCount_, vertexCount_, options, decl, out);
  if (FAILED(hr)) return hr;
  Mesh& m = **out;
  for (const VertexElement& to : m.decl_) {
    if (IsDeclEnd(to)) break;
    const VertexElement* from = FindElement(decl_.data(), to.Usage, to.UsageIndex);
    if (!from) continue;
    const UINT fromSize = platform::gpu::DeclTypeSize(from->Type), toSize = platform::gpu::DeclTypeSize(to.Type);
    // Same type, or float vectors of another width (the common parts are kept).
    const bool floats = from->Type <= D3DDECLTYPE_FLOAT4 && to.Type <= D3DDECLTYPE_FLOAT4;
    // Other type changes are not converted, and the element stays zero.
    if (from->Type != to.Type && !floats) continue;
    // FLOAT3 to FLOAT2 copies 8 bytes and drops z; FLOAT2 to FLOAT3 also copies 8 and leaves z at
    // zero.
    const UINT n = fromSize < toSize ? fromSize : toSize;
    for (DWORD v = 0; v < vertexCount_; ++v)
      std::memcpy(&m.vertices_[std::size_t{v} * m.stride_ + to.Offset], &vertices_[std::size_t{v} * stride_ + from->Offset],
                  n);
  }
  // Indices are rewritten one by one because the two meshes may differ in index width.
  for (DWORD f = 0; f < faceCount_; ++f)
    for (int c = 0; c < 3; ++c) {
      const DWORD index = Index(f, c);
      const std::size_t at = std::size_t{f} * 3 + c;
      if (m.options_ & MESH_32BIT) {
        std::memcpy(&m.indices_[at * 4], &index, 4);
      } else {
        const WORD w = static_cast<WORD>(index);
        std::memcpy(&m.indices_[at * 2], &w, 2);
      }
    }
  // Still valid as they are, since faces and vertices keep their number and order.
  m.attributes_ = attributes_;
  m.table_ = table_;
  return S_OK;
}

// Neither argument is checked. Face 5, corner 2 is slot 17, at byte 34 with 16-bit indices and
// byte 68 with 32-bit ones.
DWORD Mesh::Index(DWORD face, int corner) const {
  const std::size_t at = std::size_t{face} * 3 + corner;
  if (options_ & MESH_32BIT) {
    DWORD v;
    std::memcpy(&v, &indices_[at * 4], 4);
    return v;
  }
  WORD w;
  std::memcpy(&w, &indices_[at * 2], 2);
  return w;
}

}  // namespace d3dx
