/*
 * Builds a drawable mesh, its materials, adjacency and optional skin from one Mesh object of an X
 * file. The object and its children are first read into a Source that is indexed by file position.
 * BuildVertices then splits positions that need several normals and cuts polygons into triangles,
 * and FillMesh writes the vertex layout, the faces sorted by material and the attribute table.
 * BuildSkin comes last, because bone weights name file positions and must be spread over the split
 * copies. Problems in normals, texture coordinates or colours drop that data, while problems in
 * faces, materials, DeclData or skin weights fail the mesh.
 */
#include "graphics/model/d3dx/mesh_from_x.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <unordered_map>

#include "graphics/model/d3dx/x_data_reader.h"
#include "graphics/model/d3dx/x_guids.h"
#include "platform/gpu/vertex_format.h"
#include "platform/result_codes.h"

namespace d3dx {

namespace {

// Marks an edge without a neighbour in the adjacency, and in BuildVertices and FillMesh a vertex
// that has no normal yet.
constexpr DWORD kNoNeighbour = 0xFFFFFFFF;

// When normals is not empty it runs parallel to positions, corner by corner.
struct Polygon {
  std::vector<DWORD> positions;
  std::vector<DWORD> normals;  // empty without per-corner normals
  DWORD material = 0;
};

// What was read from the file, before any splitting. The has flags choose the vertex format, and
// skinWeights points into the document, which must outlive this.
struct Source {
  std::vector<Vector3> positions;
  std::vector<Polygon> polygons;
  std::vector<Vector3> normals;
  bool hasNormals = false;
  std::vector<float> uv;  // two per position
  bool hasUv = false;
  std::vector<DWORD> colors;  // per position
  bool hasColors = false;
  std::vector<XMaterial> materials;
  std::vector<const XData*> skinWeights;
  // Per-vertex data of a DeclData child: its elements (offsets within one vertex of `extra`)
  // and `extraDwords` values per file position.
  std::vector<VertexElement> extraElements;
  std::vector<DWORD> extra;
  DWORD extraDwords = 0;
};

HRESULT Bad(std::string* error, const std::string& text, HRESULT hr = D3DXFERR_BADVALUE) {
  *error = text;
  return hr;
}

// Reads a face count and then, for each face, a corner count and its indices. Indices at or above
// vertexLimit fail the read, so later code can use them unchecked.
bool ReadFaces(XDataReader& r, DWORD vertexLimit, std::vector<std::vector<DWORD>>* faces) {
  DWORD count = 0;
  // Each face takes at least the 4 bytes of its own corner count, so a corrupt count is refused
  // before memory is reserved for it.
  if (!r.U32(&count) || !r.Has(count, 4)) return false;
  faces->resize(count);
  for (auto& face : *faces) {
    DWORD n = 0;
    if (!r.U32(&n) || !r.Has(n, 4)) return false;
    face.resize(n);
    for (DWORD& index : face)
      if (!r.U32(&index) || index >= vertexLimit) return false;
  }
  return true;
}

// Takes red, green, blue, alpha and packs them as 0xAARRGGBB. Out-of-range channels are clamped
// and the rest rounded: (1, 0.5, 0, 1) gives 0xFFFF8000, since 0.5 * 255 + 0.5 is 128.
DWORD PackColor(const float rgba[4]) {
  auto byte = [](float v) { return static_cast<DWORD>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
  return (byte(rgba[3]) << 24) | (byte(rgba[0]) << 16) | (byte(rgba[1]) << 8) | byte(rgba[2]);
}

bool ReadMaterial(const XData& m, XMaterial* out) {
  XDataReader r(m.bytes);
  float face[4], power, specular[3], emissive[3];
  // Eleven floats in file order; a material with fewer is refused.
  if (!r.Floats(face, 4) || !r.F32(&power) || !r.Floats(specular, 3) || !r.Floats(emissive, 3)) return false;
  out->MatD3D = {{face[0], face[1], face[2], face[3]},
                 {0, 0, 0, 0},
                 {specular[0], specular[1], specular[2], 1.0f},
                 {emissive[0], emissive[1], emissive[2], 1.0f},
                 power};
  for (const XData::Child& c : m.children) {
    if (!c.object->Is(kTidTextureFilename)) continue;
    XDataReader t(c.object->bytes);
    std::string name;
    if (t.Str(&name) && !name.empty()) {
      out->TextureFilename = name;
      out->HasTexture = true;
    }
    // The first TextureFilename child decides, even when its name is empty or unreadable.
    break;
  }
  return true;
}

// Fills s->materials and gives each polygon its material number, so the polygons must have been
// read before.
HRESULT ReadMaterialList(const XData& list, Source* s, std::string* error) {
  XDataReader r(list.bytes);
  DWORD materialCount = 0, indexCount = 0;
  if (!r.U32(&materialCount) || !r.U32(&indexCount) || !r.Has(indexCount, 4))
    return Bad(error, "short MeshMaterialList");
  std::vector<DWORD> indices(indexCount);
  for (DWORD& i : indices) r.U32(&i);
  // The material list stays empty here, and BuildMeshFromX supplies the default material.
  if (materialCount == 0) return S_OK;
  // Missing materials are padded with defaults below, so this bounds how many a corrupt count can
  // create: with 3 children, at most 65,539.
  if (materialCount > list.children.size() + 65536) return Bad(error, "too many materials");
  for (const XData::Child& c : list.children) {
    if (!c.object->Is(kTidMaterial) || s->materials.size() >= materialCount) continue;
    XMaterial m;
    if (!ReadMaterial(*c.object, &m)) return Bad(error, "short Material \"" + c.object->name + "\"");
    m.Name = c.object->name;
    s->materials.push_back(std::move(m));
  }
  while (s->materials.size() < materialCount) s->materials.push_back(DefaultXMaterial());
  // Faces past the list repeat its last index.
  for (std::size_t p = 0; p < s->polygons.size() && !indices.empty(); ++p) {
    // A list with a single index thus gives all polygons the same material.
    const DWORD m = indices[std::min(p, indices.size() - 1)];
    if (m >= materialCount) return Bad(error, "material index " + std::to_string(m) + " out of range");
    s->polygons[p].material = m;
  }
  return S_OK;
}

// All or nothing: the normals are stored in the Source only after the whole block has proved to
// match the polygons, and otherwise the mesh goes on without them.
void ReadNormals(const XData& n, Source* s) {
  XDataReader r(n.bytes);
  DWORD count = 0;
  if (!r.U32(&count) || !r.Has(count, 12)) return;
  std::vector<Vector3> normals(count);
  for (Vector3& v : normals) r.Floats(&v.x, 3);
  std::vector<std::vector<DWORD>> faces;
  if (!ReadFaces(r, count, &faces) || faces.size() != s->polygons.size()) return;
  // BuildVertices looks up a normal for each position corner, so the corner counts must agree face
  // by face.
  for (std::size_t p = 0; p < faces.size(); ++p)
    if (faces[p].size() != s->polygons[p].positions.size()) return;
  for (std::size_t p = 0; p < faces.size(); ++p) s->polygons[p].normals = std::move(faces[p]);
  s->normals = std::move(normals);
  s->hasNormals = true;
}

void ReadTextureCoords(const XData& t, Source* s) {
  XDataReader r(t.bytes);
  DWORD count = 0;
  if (!r.U32(&count) || !r.Has(count, 8)) return;
  s->uv.assign(s->positions.size() * 2, 0.0f);
  // The count may differ from the number of positions: 8 pairs for 10 positions leave the last two
  // at (0, 0), and surplus pairs are not read.
  const std::size_t n = std::min<std::size_t>(count, s->positions.size());
  r.Floats(s->uv.data(), n * 2);
  s->hasUv = true;
}

void ReadVertexColors(const XData& c, Source* s) {
  XDataReader r(c.bytes);
  DWORD count = 0;
  // A record is a 4-byte position index and four floats, 20 bytes in all.
  if (!r.U32(&count) || !r.Has(count, 20)) return;
  // Positions the list does not name stay opaque white, and records that name a position out of
  // range are skipped.
  s->colors.assign(s->positions.size(), 0xFFFFFFFF);
  for (DWORD i = 0; i < count; ++i) {
    DWORD index = 0;
    float rgba[4];
    r.U32(&index);
    r.Floats(rgba, 4);
    if (index < s->colors.size()) s->colors[index] = PackColor(rgba);
  }
  s->hasColors = true;
}

// The standard DeclData child: vertex elements and their values, one vertex after another
// in file order. Elements the layout already has from the other children keep those values.
HRESULT ReadDeclData(const XData& d, Source* s, std::string* error) {
  XDataReader r(d.bytes);
  DWORD count = 0;
  if (!r.U32(&count) || count > MAXD3DDECLLENGTH || !r.Has(count, 16)) return Bad(error, "bad DeclData");
  WORD offset = 0;
  for (DWORD i = 0; i < count; ++i) {
    DWORD type = 0, method = 0, usage = 0, index = 0;
    r.U32(&type), r.U32(&method), r.U32(&usage), r.U32(&index);
    // Tested before the cast to BYTE, which would turn 0x102 into the valid type 2.
    const UINT size = type <= 0xFF ? platform::gpu::DeclTypeSize(static_cast<BYTE>(type)) : 0;
    if (size == 0 || method > 6 || usage > D3DDECLUSAGE_SAMPLE || index > 15)
      return Bad(error, "DeclData element " + std::to_string(i) + " of an unknown kind");
    s->extraElements.push_back({0, offset, static_cast<BYTE>(type), static_cast<BYTE>(method), static_cast<BYTE>(usage),
                                static_cast<BYTE>(index)});
    // Elements are packed without gaps: a FLOAT3 at 0 and a FLOAT2 at 12 end at 20, which makes
    // five DWORDs per vertex.
    offset = static_cast<WORD>(offset + size);
  }
  s->extraDwords = offset / 4u;
  DWORD values = 0;
  // Multiplied in 64 bits so that a large vertex count cannot wrap and pass the check below.
  // Surplus values are allowed and ignored.
  const std::uint64_t needed = std::uint64_t{s->extraDwords} * s->positions.size();
  if (!r.U32(&values) || !r.Has(values, 4) || values < needed)
    return Bad(error, "DeclData holds " + std::to_string(values) + " values for " + std::to_string(s->positions.size()) +
                          " vertices of " + std::to_string(s->extraDwords));
  s->extra.resize(static_cast<std::size_t>(needed));
  for (DWORD& v : s->extra) r.U32(&v);
  return S_OK;
}

// The mesh after splitting. pointRep and normalOf have one entry per output vertex, and copiesOf
// leads from a file position to the output vertices made from it.
struct Built {
  std::vector<DWORD> pointRep;  // output vertex -> file position
  std::vector<DWORD> normalOf;  // output vertex -> file normal (when normals)
  std::vector<std::vector<DWORD>> copiesOf;  // file position -> output vertices
  struct Triangle {
    DWORD v[3];
    DWORD material;
  };
  std::vector<Triangle> triangles;
};

// Splits positions that carry different normals on different faces; position i keeps
// output vertex i, extra copies go after all positions.
void BuildVertices(const Source& s, Built* b) {
  const DWORD positions = static_cast<DWORD>(s.positions.size());
  b->pointRep.resize(positions);
  b->normalOf.assign(positions, kNoNeighbour);
  b->copiesOf.assign(positions, {});
  for (DWORD i = 0; i < positions; ++i) {
    b->pointRep[i] = i;
    b->copiesOf[i].push_back(i);
  }
  // Remembers the copy made for each pair of position and normal, so that faces sharing both also
  // share the vertex.
  std::map<std::pair<DWORD, DWORD>, DWORD> split;
  auto vertexFor = [&](DWORD position, DWORD normal) -> DWORD {
    if (!s.hasNormals) return position;
    // The first normal seen claims the original vertex. With 100 positions, position 4 used with
    // normal 7 stays vertex 4; with normal 9 it becomes vertex 100, and later uses of that pair
    // return 100 again.
    if (b->normalOf[position] == kNoNeighbour || b->normalOf[position] == normal) {
      b->normalOf[position] = normal;
      return position;
    }
    auto [it, added] = split.try_emplace({position, normal}, static_cast<DWORD>(b->pointRep.size()));
    if (added) {
      b->pointRep.push_back(position);
      b->normalOf.push_back(normal);
      b->copiesOf[position].push_back(it->second);
    }
    return it->second;
  };
  for (const Polygon& p : s.polygons) {
    const std::size_t n = p.positions.size();
    std::vector<DWORD> corners(n);
    for (std::size_t c = 0; c < n; ++c) corners[c] = vertexFor(p.positions[c], s.hasNormals ? p.normals[c] : 0);
    // Fans out from the first corner: a quad 0, 1, 2, 3 becomes 0, 1, 2 and 0, 2, 3. This keeps
    // the winding.
    for (std::size_t c = 1; c + 1 < n; ++c) b->triangles.push_back({{corners[0], corners[c], corners[c + 1]}, p.material});
  }
}

// Gives for each triangle edge another triangle on the same edge. Where more than two meet, the
// lowest-numbered other triangle is taken.
std::vector<DWORD> Adjacency(const Built& b) {
  std::vector<DWORD> adjacency(b.triangles.size() * 3, kNoNeighbour);
  std::unordered_map<std::uint64_t, std::vector<DWORD>> edges;
  auto key = [&](DWORD a, DWORD c) {
    // Edges are compared by file position, so triangles stay neighbours across a normal split.
    // Ordering the ends makes the direction irrelevant: edges 7-3 and 3-7 share one key.
    a = b.pointRep[a], c = b.pointRep[c];
    if (a > c) std::swap(a, c);
    return (std::uint64_t{a} << 32) | c;
  };
  for (DWORD f = 0; f < b.triangles.size(); ++f)
    for (int e = 0; e < 3; ++e) edges[key(b.triangles[f].v[e], b.triangles[f].v[(e + 1) % 3])].push_back(f);
  for (DWORD f = 0; f < b.triangles.size(); ++f)
    for (int e = 0; e < 3; ++e)
      for (DWORD other : edges[key(b.triangles[f].v[e], b.triangles[f].v[(e + 1) % 3])])
        if (other != f) {
          adjacency[f * 3 + e] = other;
          break;
        }
  return adjacency;
}

// Writes the vertices, then the faces, then the attribute table into a new mesh, and sets the
// adjacency to match the new face order.
HRESULT FillMesh(const Source& s, const Built& b, DWORD options, LoadedMesh* out) {
  DWORD fvf = D3DFVF_XYZ;
  if (s.hasNormals) fvf |= D3DFVF_NORMAL;
  if (s.hasColors) fvf |= D3DFVF_DIFFUSE;
  if (s.hasUv) fvf |= D3DFVF_TEX1;
  const DWORD vertices = static_cast<DWORD>(b.pointRep.size());
  const DWORD faces = static_cast<DWORD>(b.triangles.size());
  // Mesh::Create refuses this many vertices without the flag.
  if (vertices > 0xFFFF) options |= MESH_32BIT;
  // The format's elements without their end marker: it goes after the DeclData elements.
  std::vector<VertexElement> decl = platform::gpu::ElementsFromFvf(fvf);
  // Where each DeclData element lands in the vertex, or -1 when the layout has it already.
  std::vector<int> extraAt;
  for (VertexElement e : s.extraElements) {
    // The lists read from the other children take precedence, so a DeclData element with the same
    // usage and index is left out.
    const bool present = std::any_of(decl.begin(), decl.end(), [&](const VertexElement& d) {
      return d.Usage == e.Usage && d.UsageIndex == e.UsageIndex;
    });
    if (present || decl.size() >= MAXD3DDECLLENGTH) {
      extraAt.push_back(-1);
      continue;
    }
    // The element's offset in the DeclData values is replaced by its place at the end of the
    // layout so far. s.extraElements keeps the old offset, which is needed to find the values.
    e.Offset = static_cast<WORD>(platform::gpu::DeclVertexSize(decl));
    decl.push_back(e);
    extraAt.push_back(e.Offset);
  }
  decl.push_back(D3DDECL_END());
  HRESULT hr = Mesh::Create(faces, vertices, options, decl.data(), &out->mesh);
  if (FAILED(hr)) return hr;
  Mesh& m = *out->mesh;
  const int normalAt = FindElementOffset(m.Declaration(), D3DDECLUSAGE_NORMAL, 0);
  const int colorAt = FindElementOffset(m.Declaration(), D3DDECLUSAGE_COLOR, 0);
  const int uvAt = FindElementOffset(m.Declaration(), D3DDECLUSAGE_TEXCOORD, 0);
  std::uint8_t* v = nullptr;
  m.LockVertexBuffer(0, reinterpret_cast<void**>(&v));
  for (DWORD i = 0; i < vertices; ++i, v += m.GetNumBytesPerVertex()) {
    const DWORD p = b.pointRep[i];
    std::memcpy(v, &s.positions[p], 12);
    if (normalAt >= 0 && b.normalOf[i] != kNoNeighbour) std::memcpy(v + normalAt, &s.normals[b.normalOf[i]], 12);
    // A colour or texture coordinate that only a DeclData element brings has no list of its own.
    if (colorAt >= 0 && p < s.colors.size()) std::memcpy(v + colorAt, &s.colors[p], 4);
    if (uvAt >= 0 && std::size_t{p} * 2 + 1 < s.uv.size()) std::memcpy(v + uvAt, &s.uv[p * 2], 8);
    // For position 2 with five DWORDs per vertex, an element at DeclData offset 12 starts at
    // extra[2 * 5 + 3], which is entry 13.
    for (std::size_t e = 0; e < extraAt.size(); ++e)
      if (extraAt[e] >= 0)
        std::memcpy(v + extraAt[e], &s.extra[std::size_t{p} * s.extraDwords + s.extraElements[e].Offset / 4u],
                    platform::gpu::DeclTypeSize(s.extraElements[e].Type));
  }
  m.UnlockVertexBuffer();

  // Faces in material order, so that each material draws one range.
  std::vector<DWORD> order(faces);
  for (DWORD f = 0; f < faces; ++f) order[f] = f;
  // A stable sort keeps the file order of faces within one material.
  std::stable_sort(order.begin(), order.end(),
                   [&](DWORD a, DWORD c) { return b.triangles[a].material < b.triangles[c].material; });
  Built sorted;
  // Adjacency needs pointRep to map output vertices back to positions; the other vertex lists are
  // not used after this point.
  sorted.pointRep = b.pointRep;
  for (DWORD f : order) sorted.triangles.push_back(b.triangles[f]);
  void* indexData = nullptr;
  DWORD* attributes = nullptr;
  m.LockIndexBuffer(0, &indexData);
  m.LockAttributeBuffer(0, &attributes);
  std::vector<AttributeRange> table;
  for (DWORD f = 0; f < faces; ++f) {
    const Built::Triangle& t = sorted.triangles[f];
    for (int c = 0; c < 3; ++c) {
      if (m.GetOptions() & MESH_32BIT) {
        static_cast<DWORD*>(indexData)[f * 3 + c] = t.v[c];
      } else {
        static_cast<WORD*>(indexData)[f * 3 + c] = static_cast<WORD>(t.v[c]);
      }
    }
    attributes[f] = t.material;
    // The faces are sorted, so a change of material starts a new range and no material gets two.
    if (table.empty() || table.back().AttribId != t.material) table.push_back({t.material, f, 0, kNoNeighbour, 0});
    AttributeRange& r = table.back();
    ++r.FaceCount;
    for (DWORD c : t.v) {
      // Grows the range to cover the vertex: corners 5, 3, 9 give start 5 count 1, then start 3
      // count 3, then start 3 count 7. While the count is 0 the start is only a placeholder.
      const DWORD end = r.VertexCount ? r.VertexStart + r.VertexCount : 0;
      const DWORD lo = r.VertexCount ? std::min(r.VertexStart, c) : c;
      const DWORD hi = std::max(end, c + 1);
      r.VertexStart = lo;
      r.VertexCount = hi - lo;
    }
  }
  m.UnlockAttributeBuffer();
  m.UnlockIndexBuffer();
  m.SetAttributeTable(table.data(), static_cast<DWORD>(table.size()));
  // Computed from the sorted triangles, because entry f * 3 + e must refer to the mesh's own face
  // order.
  out->adjacency = Adjacency(sorted);
  return S_OK;
}

// Makes one bone for each SkinWeights child, in file order. The skin covers output vertices, while
// the file's weights name positions.
HRESULT BuildSkin(const Source& s, const Built& b, const VertexElement* decl, LoadedMesh* out, std::string* error) {
  HRESULT hr = SkinInfo::Create(static_cast<DWORD>(b.pointRep.size()), decl, static_cast<DWORD>(s.skinWeights.size()),
                                &out->skin);
  if (FAILED(hr)) return hr;
  for (DWORD bone = 0; bone < s.skinWeights.size(); ++bone) {
    XDataReader r(s.skinWeights[bone]->bytes);
    std::string name;
    DWORD count = 0;
    // Each influence takes 8 bytes: a 4-byte index and a 4-byte weight, with all indices stored
    // before the weights.
    if (!r.Str(&name) || !r.U32(&count) || !r.Has(count, 8)) return Bad(error, "short SkinWeights");
    std::vector<DWORD> fileVertices(count);
    std::vector<float> fileWeights(count);
    for (DWORD& v : fileVertices) r.U32(&v);
    r.Floats(fileWeights.data(), count);
    Matrix offset;
    if (!r.Floats(&offset.m[0][0], 16)) return Bad(error, "short SkinWeights \"" + name + "\"");
    std::vector<DWORD> vertices;
    std::vector<float> weights;
    for (DWORD i = 0; i < count; ++i) {
      if (fileVertices[i] >= b.copiesOf.size())
        return Bad(error, "skin weight of bone \"" + name + "\" names vertex " + std::to_string(fileVertices[i]));
      // Copies of a position must move together or the surface would tear at the split. If
      // position 4 became vertices 4 and 100, a weight of 0.5 is entered for both.
      for (DWORD copy : b.copiesOf[fileVertices[i]]) {
        vertices.push_back(copy);
        weights.push_back(fileWeights[i]);
      }
    }
    out->skin->SetBoneName(bone, name.c_str());
    out->skin->SetBoneOffsetMatrix(bone, offset);
    out->skin->SetBoneInfluence(bone, static_cast<DWORD>(vertices.size()), vertices.data(), weights.data());
  }
  return S_OK;
}

}  // namespace

// White diffuse without texture, with black ambient, specular and emissive.
XMaterial DefaultXMaterial() {
  XMaterial m;
  m.MatD3D = {{1, 1, 1, 1}, {0, 0, 0, 0}, {0, 0, 0, 1}, {0, 0, 0, 1}, 0};
  return m;
}

// Returns S_FALSE, with no mesh set, when no face has three corners. The userChildren it collects
// point into the document and are valid only as long as that is.
HRESULT BuildMeshFromX(const XData& object, DWORD options, LoadedMesh* out, std::string* error) {
  *out = LoadedMesh{};
  Source s;
  XDataReader r(object.bytes);
  DWORD count = 0;
  if (!r.U32(&count) || !r.Has(count, 12)) return Bad(error, "short Mesh \"" + object.name + "\"");
  s.positions.resize(count);
  for (Vector3& p : s.positions) r.Floats(&p.x, 3);
  std::vector<std::vector<DWORD>> faces;
  if (!ReadFaces(r, count, &faces)) return Bad(error, "bad faces in Mesh \"" + object.name + "\"");
  // Points and lines cannot form triangles and are dropped.
  for (auto& f : faces)
    if (f.size() >= 3) s.polygons.push_back({std::move(f), {}, 0});
  if (s.polygons.empty()) return S_FALSE;

  const XData* materialList = nullptr;
  const XData* declData = nullptr;
  // DeclData and the material list are only noted here and read after the loop, so with several of
  // a kind the last one counts.
  for (const XData::Child& c : object.children) {
    const XData& d = *c.object;
    if (d.Is(kTidMeshNormals)) ReadNormals(d, &s);
    else if (d.Is(kTidMeshTextureCoords)) ReadTextureCoords(d, &s);
    else if (d.Is(kTidMeshVertexColors)) ReadVertexColors(d, &s);
    else if (d.Is(kTidMeshMaterialList)) materialList = &d;
    else if (d.Is(kTidSkinWeights)) s.skinWeights.push_back(&d);
    else if (d.Is(kTidDeclData)) declData = &d;
    else if (!d.Is(kTidXSkinMeshHeader) && !d.Is(kTidVertexDuplicationIndices)) out->userChildren.push_back(&d);
  }
  if (declData) {
    HRESULT hr = ReadDeclData(*declData, &s, error);
    if (FAILED(hr)) return hr;
  }
  if (materialList) {
    HRESULT hr = ReadMaterialList(*materialList, &s, error);
    if (FAILED(hr)) return hr;
  }
  // Covers both a missing list and one that declares no materials, so each face has a material to
  // refer to.
  if (s.materials.empty()) {
    s.materials.push_back(DefaultXMaterial());
    for (Polygon& p : s.polygons) p.material = 0;
  }
  out->materials = s.materials;

  Built b;
  BuildVertices(s, &b);
  HRESULT hr = FillMesh(s, b, options, out);
  if (FAILED(hr)) return Bad(error, "Mesh \"" + object.name + "\" too large", hr);
  // Needs the mesh that FillMesh made, because the skin is created with its final declaration.
  if (!s.skinWeights.empty()) {
    hr = BuildSkin(s, b, out->mesh->Declaration(), out, error);
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

}  // namespace d3dx
