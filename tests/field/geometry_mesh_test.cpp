// Mesh routines on small hand-made meshes: subset vertex lists, boxes, ray tests against
// subsets, and normals and tangents computed from the faces.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>

#include "field/geometry_mesh.h"
#include "graphics/model/d3dx/mesh_geometry.h"
#include "platform/result_codes.h"

namespace {

// Builds small meshes in memory and checks the geometry routines against results that can be
// worked out by hand. MakeMesh fills the vertex, index and attribute buffers and then sets the
// attribute table, which tells the subset routines which faces belong to a subset. ThreeQuads uses
// it for a mesh whose subset 0 lies in two separate runs, shared by the vertex list and box tests.
// The ray and normal tests bring their own vertices. Vertex must keep the layout of the position,
// normal and texture format, because it is copied into the buffer and read back as raw bytes.
struct Vertex {
  float x, y, z, nx, ny, nz, u, v;
};

// A mesh of position, normal and one texture set, with the attribute table made from runs
// of equal attributes (or the given table).
std::shared_ptr<d3dx::Mesh> MakeMesh(const std::vector<Vertex>& vertices, const std::vector<DWORD>& indices,
                                     const std::vector<DWORD>& attributes, bool wide = false,
                                     std::vector<d3dx::AttributeRange> table = {}) {
  std::shared_ptr<d3dx::Mesh> mesh;
  const DWORD faces = static_cast<DWORD>(attributes.size());
  EXPECT_EQ(d3dx::Mesh::CreateFVF(faces, static_cast<DWORD>(vertices.size()), wide ? d3dx::MESH_32BIT : 0,
                                  D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1, &mesh),
            S_OK);
  void* bytes = nullptr;
  mesh->LockVertexBuffer(0, &bytes);
  std::memcpy(bytes, vertices.data(), vertices.size() * sizeof(Vertex));
  mesh->UnlockVertexBuffer();
  mesh->LockIndexBuffer(0, &bytes);
  for (std::size_t i = 0; i < indices.size(); ++i) {
    // The index width must match the flag given at creation: 32 bits for a wide mesh, 16
    // otherwise.
    if (wide)
      static_cast<DWORD*>(bytes)[i] = indices[i];
    else
      static_cast<WORD*>(bytes)[i] = static_cast<WORD>(indices[i]);
  }
  mesh->UnlockIndexBuffer();
  DWORD* attr = nullptr;
  mesh->LockAttributeBuffer(0, &attr);
  std::copy(attributes.begin(), attributes.end(), attr);
  mesh->UnlockAttributeBuffer();
  if (table.empty())
    for (DWORD f = 0; f < faces; ++f) {
      // A new range starts wherever the attribute changes, so a subset can own several. Attributes
      // 0, 0, 1, 1, 0, 0 give subset 0 from face 0, subset 1 from face 2 and subset 0 again from
      // face 4, two faces each. The vertex start and count stay 0.
      if (table.empty() || table.back().AttribId != attributes[f]) table.push_back({attributes[f], f, 0, 0, 0});
      ++table.back().FaceCount;
    }
  mesh->SetAttributeTable(table.data(), static_cast<DWORD>(table.size()));
  return mesh;
}

// Three unit quads facing -z along x (x = 0, 2, 4), subsets 0, 1, 0, each two faces.
std::shared_ptr<d3dx::Mesh> ThreeQuads(bool wide = false) {
  std::vector<Vertex> v;
  std::vector<DWORD> idx;
  for (DWORD q = 0; q < 3; ++q) {
    const float x = 2.0f * static_cast<float>(q);
    // Quads share no vertices: quad q owns 4q to 4q + 3, so a vertex number in a result tells
    // which quad it came from.
    const DWORD b = q * 4;
    v.push_back({x, 0, 0, 0, 0, 0, 0, 1});
    v.push_back({x, 1, 0, 0, 0, 0, 0, 0});
    v.push_back({x + 1, 1, 0, 0, 0, 0, 1, 0});
    v.push_back({x + 1, 0, 0, 0, 0, 0, 1, 1});
    idx.insert(idx.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
  }
  return MakeMesh(v, idx, {0, 0, 1, 1, 0, 0}, wide);
}

void ExpectVector(const D3DXVECTOR3& v, const D3DXVECTOR3& want, float tolerance = 1e-5f) {
  EXPECT_NEAR(v.x, want.x, tolerance);
  EXPECT_NEAR(v.y, want.y, tolerance);
  EXPECT_NEAR(v.z, want.z, tolerance);
}

}  // namespace

TEST(FieldMeshGeometry, SubsetVerticesGatherEveryRangeOfTheSubset) {
  struct Case {
    const char* name;
    bool wide;
    DWORD subset;
    std::vector<DWORD> want;
  };
  const Case cases[] = {
      {"two ranges, ascending and distinct", false, 0, {0, 1, 2, 3, 8, 9, 10, 11}},
      {"one range", false, 1, {4, 5, 6, 7}},
      {"no range names it", false, 7, {}},
      {"32-bit indices", true, 0, {0, 1, 2, 3, 8, 9, 10, 11}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    D3DMesh container;
    container.MeshData.pMesh = ThreeQuads(c.wide);
    // The stale 99 shows that the call replaces the list's content instead of adding to it.
    std::vector<DWORD> list{99};
    ASSERT_EQ(CollectSubsetVertices(&list, &container, c.subset), S_OK);
    EXPECT_EQ(list, c.want);
  }
  // The container's own table wins over the mesh's; a damaged range stops at the last face.
  D3DMesh container;
  container.MeshData.pMesh = ThreeQuads();
  // Both entries run past the mesh's six faces. The first starts at face 4 and yields only faces 4
  // and 5, which is the third quad with vertices 8 to 11; the second starts beyond the end and
  // yields nothing. The mesh's own table would have given 4 to 7 for subset 1.
  container.attributeTable = {{1, 4, 100, 0, 0}, {1, 900, 2, 0, 0}};
  std::vector<DWORD> list;
  ASSERT_EQ(CollectSubsetVertices(&list, &container, 1), S_OK);
  EXPECT_EQ(list, (std::vector<DWORD>{8, 9, 10, 11}));
  D3DMesh empty;
  // Without a mesh the call fails, and it still clears the vertices left from the call before.
  EXPECT_EQ(CollectSubsetVertices(&list, &empty, 0), D3DERR_INVALIDCALL);
  EXPECT_TRUE(list.empty());
}

TEST(FieldMeshGeometry, BoxesOfMeshesAndSubsets) {
  std::shared_ptr<d3dx::Mesh> mesh = ThreeQuads();
  D3DXVECTOR3 lo, hi, lo2, hi2;
  // A null matrix means no transform, so it must agree with the identity below.
  ASSERT_EQ(ComputeBoundingBoxInWorld(mesh.get(), &lo, &hi, nullptr), S_OK);
  ExpectVector(lo, {0, 0, 0});
  ExpectVector(hi, {5, 1, 0});
  D3DXMATRIX m;
  D3DXMatrixIdentity(&m);
  ASSERT_EQ(ComputeBoundingBoxInWorld(mesh.get(), &lo2, &hi2, &m), S_OK);
  ExpectVector(lo2, lo);
  ExpectVector(hi2, hi);
  D3DXMatrixRotationY(&m, D3DX_PI / 2);
  // The quarter turn about y sends x to -z, so the x range 0 to 5 becomes z from -5 to 0, and the
  // translation lifts y by 3. The corners must be sorted anew after the turn, since the largest x
  // now gives the smallest z.
  m._42 = 3;
  ASSERT_EQ(ComputeBoundingBoxInWorld(mesh.get(), &lo2, &hi2, &m), S_OK);
  ExpectVector(lo2, {0, 3, -5});
  ExpectVector(hi2, {0, 4, 0});

  D3DMesh container;
  container.MeshData.pMesh = mesh;
  struct Case {
    std::vector<DWORD> list;
    HRESULT result;
    D3DXVECTOR3 lo, hi, centre;
  };
  // Vertices 0 and 11 are the outer bottom corners, so their box is flat with its centre at x 2.5.
  // An empty list succeeds with an inverted box, whose lower corner lies above its upper one;
  // callers must expect that.
  const Case cases[] = {
      {{4, 5, 6, 7}, S_OK, {2, 0, 0}, {3, 1, 0}, {2.5f, 0.5f, 0}},
      {{0, 11}, S_OK, {0, 0, 0}, {5, 0, 0}, {2.5f, 0, 0}},
      {{}, S_OK, {FLT_MAX, FLT_MAX, FLT_MAX}, {-FLT_MAX, -FLT_MAX, -FLT_MAX}, {0, 0, 0}},
      {{1, 12}, D3DERR_INVALIDCALL, {0, 1, 0}, {0, 1, 0}, {0, 0, 0}},  // 12 lies past the last vertex
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GetSubsetBounds(c.list, &lo, &hi, &container), c.result);
    // After a failure the box is not compared, so the corners given for that case play no part.
    if (c.result == S_OK) {
      ExpectVector(lo, c.lo);
      ExpectVector(hi, c.hi);
    }
    // Starting from (9, 9, 9) shows that the centre is written in each case: zero for the empty
    // list and also when the call fails.
    D3DXVECTOR3 centre(9, 9, 9);
    EXPECT_EQ(GetSubsetCentre(&container, c.list, &centre), c.result);
    ExpectVector(centre, c.centre);
  }
}

TEST(FieldMeshGeometry, RayMeetsTheNearestFaceOfTheSubsetOnly) {
  // A second layer of subset 1 behind the first quad, at z = 4.
  std::vector<Vertex> v = {{0, 0, 0, 0, 0, 0, 0, 0}, {0, 1, 0, 0, 0, 0, 0, 0}, {1, 1, 0, 0, 0, 0, 0, 0},
                           {0, 0, 4, 0, 0, 0, 0, 0}, {0, 1, 4, 0, 0, 0, 0, 0}, {1, 1, 4, 0, 0, 0, 0, 0},
                           {0, 0, 2, 0, 0, 0, 0, 0}, {0, 1, 2, 0, 0, 0, 0, 0}, {1, 1, 2, 0, 0, 0, 0, 0}};
  // Face 0 is subset 0 at z = 0; faces 1 and 2 are subset 1 at z = 4 and z = 2. The nearer face
  // comes later, so a search that stopped at its first hit would fail.
  std::shared_ptr<d3dx::Mesh> mesh = MakeMesh(v, {0, 1, 2, 3, 4, 5, 6, 7, 8}, {0, 1, 1});
  struct Case {
    const char* name;
    DWORD subset;
    D3DXVECTOR3 origin, direction;
    bool hit;
    DWORD face;
    float distance;
  };
  // Distance counts lengths of the direction vector, not units: from z = -1 to z = 2 with
  // direction (0, 0, 2) is 3 / 2 = 1.5. The triangles cover only y >= x of the unit square, so
  // (0.9, 0.1) passes beside them.
  const Case cases[] = {
      {"front face of subset 0", 0, {0.25f, 0.5f, -1}, {0, 0, 1}, true, 0, 1},
      {"nearest of two faces of subset 1", 1, {0.25f, 0.5f, -1}, {0, 0, 2}, true, 2, 1.5f},
      {"from between the faces", 1, {0.25f, 0.5f, 3}, {0, 0, 1}, true, 1, 1},
      {"pointing away", 0, {0.25f, 0.5f, -1}, {0, 0, -1}, false, 0, 0},
      {"beside the triangle", 0, {0.9f, 0.1f, -1}, {0, 0, 1}, false, 0, 0},
      {"parallel to the faces", 0, {-1, 0.5f, 0}, {1, 0, 0}, false, 0, 0},
      {"a subset without faces", 5, {0.25f, 0.5f, -1}, {0, 0, 1}, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starting with the opposite answer proves that the call sets the flag on a hit and on a miss.
    // A miss still returns S_OK.
    bool hit = !c.hit;
    d3dx::IntersectInfo info{};
    ASSERT_EQ(d3dx::IntersectSubset(mesh.get(), c.subset, c.origin, c.direction, &hit, &info), S_OK);
    EXPECT_EQ(hit, c.hit);
    if (c.hit) {
      // The face number counts from the start of the mesh, not of the subset.
      EXPECT_EQ(info.face, c.face);
      EXPECT_NEAR(info.distance, c.distance, 1e-5f);
    }
  }
}

TEST(FieldMeshGeometry, BoxProbe) {
  const D3DXVECTOR3 lo(-1, -1, -1), hi(1, 1, 1);
  struct Case {
    D3DXVECTOR3 origin, direction;
    bool hit;
  };
  // A start inside the box is a hit, and a box behind the origin is not. A ray running along the
  // side at x = 1 still hits, while one at 1.01 misses.
  const Case cases[] = {
      {{0, 0, -5}, {0, 0, 1}, true},    {{0, 0, -5}, {0, 0, -1}, false}, {{0, 0, 0}, {1, 2, 3}, true},
      {{0, 3, -5}, {0, 0, 1}, false},   {{2, 2, -5}, {-1, -1, 2}, true}, {{1, 5, 0}, {0, -1, 0}, true},
      {{1.01f, 5, 0}, {0, -1, 0}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(d3dx::BoxBoundProbe(lo, hi, c.origin, c.direction), c.hit);
}

TEST(FieldMeshGeometry, NormalsAndTangentsFromTheFaces) {
  // A roof of two quads meeting at a ridge along z: the ridge vertices are shared.
  std::vector<Vertex> v = {{-1, 0, 0, 0, 0, 0, 0, 0}, {0, 1, 0, 0, 0, 0, 0.5f, 0}, {1, 0, 0, 0, 0, 0, 1, 0},
                           {-1, 0, 1, 0, 0, 0, 0, 1}, {0, 1, 1, 0, 0, 0, 0.5f, 1}, {1, 0, 1, 0, 0, 0, 1, 1}};
  // Clockwise seen from above.
  std::shared_ptr<d3dx::Mesh> mesh = MakeMesh(v, {0, 3, 4, 0, 4, 1, 1, 4, 5, 1, 5, 2}, {0, 0, 0, 0});
  ASSERT_EQ(d3dx::ComputeNormals(mesh.get()), S_OK);
  const auto* out = reinterpret_cast<const Vertex*>(mesh->VertexBytes());
  const float s = std::sqrt(0.5f);
  // Only faces of the left slope use vertex 0, so it keeps that slope's normal.
  ExpectVector({out[0].nx, out[0].ny, out[0].nz}, {-s, s, 0});
  // A ridge vertex used by one face of the left slope and two of the right one.
  const float r = 1.0f / std::sqrt(10.0f);
  // Each face counts equally here: (-s, s) + 2 (s, s) = (s, 3s), which normalizes to (1, 3) /
  // sqrt(10). Weighting by corner angle would give (0, 1, 0) instead, as the angles on both sides
  // add up to 90 degrees.
  ExpectVector({out[1].nx, out[1].ny, out[1].nz}, {r, 3 * r, 0});
  ExpectVector({out[5].nx, out[5].ny, out[5].nz}, {s, s, 0});

  // Tangents need their elements; without them the call is refused.
  EXPECT_EQ(d3dx::ComputeTangent(mesh.get(), 0, true), D3DERR_INVALIDCALL);
  std::vector<d3dx::VertexElement> decl = {
      {0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0}, {0, 12, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_NORMAL, 0},
      {0, 24, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 0}, {0, 32, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_TANGENT, 0},
      {0, 44, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_BINORMAL, 0}, D3DDECL_END()};
  // u runs along x over both slopes, v along z; the right slope's u crosses the texture's
  // edge (0.9 to 0.15), which only wrapping reads as going on in the same direction.
  const float u[6] = {0.65f, 0.9f, 0.15f, 0.65f, 0.9f, 0.15f}, vv[6] = {0, 0, 0, 0.25f, 0.25f, 0.25f};
  struct Case {
    bool wrap;
    D3DXVECTOR3 rightTangent;
  };
  // On the right slope u goes from 0.9 to 0.15. Taken plainly that is -0.75, so the tangent points
  // back up the slope; with wrapping it is +0.25, the same step as on the left slope, and the
  // tangent points down it.
  for (const Case& c : {Case{true, {s, -s, 0}}, Case{false, {-s, s, 0}}}) {
    SCOPED_TRACE(c.wrap);
    std::shared_ptr<d3dx::Mesh> framed;
    ASSERT_EQ(mesh->CloneMesh(0, decl.data(), &framed), S_OK);
    std::uint8_t* bytes = nullptr;
    framed->LockVertexBuffer(0, reinterpret_cast<void**>(&bytes));
    const DWORD stride = framed->GetNumBytesPerVertex();
    for (DWORD i = 0; i < 6; ++i) {
      // Byte 24 holds u and byte 28 holds v, as the declaration above places them.
      std::memcpy(bytes + i * stride + 24, &u[i], 4);
      std::memcpy(bytes + i * stride + 28, &vv[i], 4);
    }
    framed->UnlockVertexBuffer();
    ASSERT_EQ(d3dx::ComputeTangent(framed.get(), 0, c.wrap), S_OK);
    auto at = [&](DWORD vertex, int offset) {
      D3DXVECTOR3 r3;
      std::memcpy(&r3.x, bytes + vertex * stride + offset, 12);
      return r3;
    };
    // Vertices 0 and 3 belong only to the left slope and vertex 5 only to the right, so no
    // averaging across the ridge blurs the expected values. Offset 32 is the tangent and 44 the
    // binormal.
    ExpectVector(at(0, 32), {s, s, 0});
    ExpectVector(at(5, 32), c.rightTangent);
    ExpectVector(at(3, 44), {0, 0, 1});
  }
  // A face spanning the whole texture keeps its tangents when wrapping (v runs 0 to 1 here).
  std::shared_ptr<d3dx::Mesh> whole;
  ASSERT_EQ(mesh->CloneMesh(0, decl.data(), &whole), S_OK);
  ASSERT_EQ(d3dx::ComputeTangent(whole.get(), 0, true), S_OK);
  D3DXVECTOR3 binormal;
  std::memcpy(&binormal.x, whole->VertexBytes() + 3 * whole->GetNumBytesPerVertex() + 44, 12);
  // The step in v is a full 1 here. Wrapping it to 0 would leave no v direction to build the
  // binormal from.
  ExpectVector(binormal, {0, 0, 1});

  // A mesh without normals cannot take computed normals.
  std::shared_ptr<d3dx::Mesh> bare;
  ASSERT_EQ(d3dx::Mesh::CreateFVF(1, 3, 0, D3DFVF_XYZ, &bare), S_OK);
  EXPECT_EQ(d3dx::ComputeNormals(bare.get()), D3DERR_INVALIDCALL);
}
