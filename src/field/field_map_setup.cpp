/*
 * Prepares one subset at a time: picks its material entry, trims the flags, assigns the handlers,
 * loads extra textures and then edits the vertex data of the container it belongs to. The flags
 * drive everything after them, so they are cut down to the device's abilities before any handler,
 * texture or vertex format is chosen. Vertex edits go to the bind-pose source of a skinned
 * container and to the drawn mesh of any other, and the format is grown before colours or second
 * coordinates are read or written. Features and water sums gather in the load context across
 * subsets, while the finished material is handed to the subset last.
 */
#include "field/field_map_setup.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/display_helpers.h"
#include "core/log.h"
#include "field/draw_groups.h"
#include "field/field_render_state.h"
#include "field/field_map_material.h"
#include "field/geometry_mesh.h"
#include "graphics/d3d_texture.h"
#include "graphics/mb_text.h"
#include "graphics/model/d3dx/mesh_geometry.h"
#include "graphics/model/model_services.h"
#include "graphics/model/skinning_workers.h"

namespace {

// Not owned. While it is set, it replaces the device queries for every subset set up, so the
// object it points to must outlive that use.
const FieldDeviceAbilities* g_testAbilities = nullptr;

using Elements = std::vector<d3dx::VertexElement>;

// The end marker is copied too, so the vector is a complete declaration whose data can go straight
// to CloneMesh.
Elements DeclarationOf(const d3dx::Mesh& mesh) {
  d3dx::VertexElement raw[d3dx::kMaxDeclLength];
  mesh.GetDeclaration(raw);
  Elements decl;
  for (const d3dx::VertexElement& e : raw) {
    decl.push_back(e);
    if (d3dx::IsDeclEnd(e)) break;
  }
  return decl;
}

// An absent element has a negative offset, so an element at offset 0 still counts as present.
bool Has(const d3dx::Mesh& mesh, BYTE usage, BYTE index = 0) {
  return D3D_FindMeshVertexElementOffset(&mesh, usage, index) >= 0;
}

// Gives every vertex opaque white in its first colour element. It is meant for a mesh that has
// just gained that element, because it overwrites whatever colours are there; without the element,
// or when the lock fails, nothing changes.
void Whiten(d3dx::Mesh* mesh) {
  const int at = D3D_FindMeshVertexElementOffset(mesh, D3DDECLUSAGE_COLOR, 0);
  std::uint8_t* v = nullptr;
  if (at < 0 || FAILED(mesh->LockVertexBuffer(0, reinterpret_cast<void**>(&v)))) return;
  const std::uint32_t white = 0xFFFFFFFF;
  for (DWORD i = 0; i < mesh->GetNumVertices(); ++i)
    std::memcpy(v + std::size_t{i} * mesh->GetNumBytesPerVertex() + at, &white, 4);
  mesh->UnlockVertexBuffer();
}

// binormal := -(n x t); the tangent turned about n by atan2(-n.z, n.x); then the two swap.
void FixTangents(d3dx::Mesh* mesh) {
  const int n = D3D_FindMeshVertexElementOffset(mesh, D3DDECLUSAGE_NORMAL, 0);
  const int t = D3D_FindMeshVertexElementOffset(mesh, D3DDECLUSAGE_TANGENT, 0);
  const int b = D3D_FindMeshVertexElementOffset(mesh, D3DDECLUSAGE_BINORMAL, 0);
  std::uint8_t* v = nullptr;
  if (n < 0 || t < 0 || b < 0 || FAILED(mesh->LockVertexBuffer(0, reinterpret_cast<void**>(&v)))) return;
  for (DWORD i = 0; i < mesh->GetNumVertices(); ++i) {
    std::uint8_t* vertex = v + std::size_t{i} * mesh->GetNumBytesPerVertex();
    D3DXVECTOR3 normal, tangent, binormal;
    std::memcpy(&normal, vertex + n, 12);
    std::memcpy(&tangent, vertex + t, 12);
    // The cross product must use the tangent before it is turned below. With n = (0,1,0) and t =
    // (1,0,0), n x t is (0,0,-1) and the binormal becomes (0,0,1); the angle is zero, so the
    // tangent slot receives (0,0,1) and the binormal slot (1,0,0).
    D3DXVec3Cross(&binormal, &normal, &tangent);
    binormal = -binormal;
    D3DXMATRIX turn;
    D3DXMatrixRotationAxis(&turn, &normal, std::atan2(-normal.z, normal.x));
    D3DXVec3TransformNormal(&tangent, &tangent, &turn);
    std::memcpy(vertex + t, &binormal, 12);
    std::memcpy(vertex + b, &tangent, 12);
  }
  mesh->UnlockVertexBuffer();
}

// The container's mesh becomes `clone` (for a skinned container: its bind-pose source).
HRESULT ReplaceMesh(D3DMesh* c, const std::shared_ptr<d3dx::Mesh>& clone) {
  // Without skinning there is a single mesh, so the clone is drawn directly and the old mesh loses
  // this reference.
  if (!c->pSkinInfo) {
    c->MeshData.pMesh = clone;
    return S_OK;
  }
  // Skinning workers may still be using the container's present meshes, so they must finish before
  // the skin's declaration and the meshes change.
  if (SkinningPending()) D3DMesh::WaitForSkinning();
  HRESULT hr = c->pSkinInfo->SetDeclaration(clone->Declaration());
  std::shared_ptr<d3dx::Mesh> target;
  // A skinned container needs two meshes of the same format: the clone keeps the bind pose, and
  // this copy, made with the old drawn mesh's options, is the one drawn. Both pointers are
  // replaced only after this has succeeded.
  if (SUCCEEDED(hr)) hr = clone->CloneMesh(c->MeshData.pMesh->GetOptions(), clone->Declaration(), &target);
  if (FAILED(hr)) return hr;
  c->skinSource = clone;
  c->MeshData.pMesh = target;
  return S_OK;
}

// The mesh the set-up edits: the bind-pose source of a skinned container.
d3dx::Mesh* SourceMesh(D3DMesh* c) { return c->pSkinInfo && c->skinSource ? c->skinSource.get() : c->MeshData.pMesh.get(); }

// Adds the vertex elements that the flags call for and fills the new ones. It runs for each subset
// but changes the whole container's mesh, so a later subset with the same needs finds the elements
// present and returns early. The clone is filled completely before ReplaceMesh, which for a
// skinned container copies it into the drawn mesh.
void GrowVertexFormat(D3DMesh* c, std::uint32_t flags, bool pixelShader2) {
  d3dx::Mesh* mesh = SourceMesh(c);
  if (!mesh) return;
  const bool multi = flags & field_feature::kMulti, normalMap = flags & field_feature::kNormalMap;
  // Noted before cloning, because the clone has these elements either way and could no longer tell
  // loaded data from unfilled space.
  const bool hadColour = Has(*mesh, D3DDECLUSAGE_COLOR), hadNormal = Has(*mesh, D3DDECLUSAGE_NORMAL);
  std::shared_ptr<d3dx::Mesh> clone;
  HRESULT hr = S_OK;
  // An FVF of zero means that the layout cannot be expressed as an FVF code, so such a mesh takes
  // the declaration path even without pixel shader 2.
  if (pixelShader2 || !mesh->GetFVF()) {
    Elements decl = DeclarationOf(*mesh);
    const std::size_t before = decl.size();
    D3DMesh::AddVertexElement(&decl, {0, 0, D3DDECLTYPE_D3DCOLOR, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_COLOR, 0});
    if (multi)
      D3DMesh::AddVertexElement(&decl, {0, 0, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 1});
    if (normalMap && pixelShader2)
      for (BYTE usage : {D3DDECLUSAGE_NORMAL, D3DDECLUSAGE_TANGENT, D3DDECLUSAGE_BINORMAL})
        D3DMesh::AddVertexElement(&decl, {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, usage, 0});
    // An unchanged element count means the mesh already has all that was asked for, which saves a
    // clone and keeps its present data.
    if (decl.size() == before) return;
    hr = mesh->CloneMesh(mesh->GetOptions(), decl.data(), &clone);
  } else {
    // The colour is a single bit, but the number of texture sets is a field inside the code, so it
    // has to be cleared and rewritten. A mesh with one set goes to two; one with two or more keeps
    // its count.
    DWORD fvf = mesh->GetFVF() | D3DFVF_DIFFUSE;
    // A second texture set for the two-stage draw of a "@multi" subset.
    if (multi && ((fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT) < 2)
      fvf = (fvf & ~D3DFVF_TEXCOUNT_MASK) | D3DFVF_TEX2;
    if (fvf == mesh->GetFVF()) return;
    hr = mesh->CloneMeshFVF(mesh->GetOptions(), fvf, &clone);
  }
  if (FAILED(hr)) return;  // the mesh stays as it was loaded
  if (normalMap && pixelShader2) {
    // Normals come first because the tangent frame is built on them, and they are computed only
    // when the mesh had none, so loaded normals survive. An error in either step is logged and the
    // clone is still used.
    if (!hadNormal && FAILED(d3dx::ComputeNormals(clone.get()))) LogPrint("D3DXComputeNormals: error.");
    if (FAILED(d3dx::ComputeTangent(clone.get(), 0, true)))
      LogPrint("D3DXComputeTangent: error.");
    else
      FixTangents(clone.get());
  }
  // Colours that came with the model were carried over by the clone and must not be whitened.
  if (!hadColour) Whiten(clone.get());
  ReplaceMesh(c, clone);
}

// Keeps a copy of the first colour of every vertex in the mesh, not only the subset's, so the list
// is indexed by mesh vertex number. It runs after the format has grown, so a model without colours
// yields white; a list that is already filled is left alone.
void CopyBumpColours(D3DMesh* c, SFieldMaterialExtend* material) {
  d3dx::Mesh* mesh = SourceMesh(c);
  const int at = mesh ? D3D_FindMeshVertexElementOffset(mesh, D3DDECLUSAGE_COLOR, 0) : -1;
  std::uint8_t* v = nullptr;
  if (!material->bumpColors.empty() || at < 0 || FAILED(mesh->LockVertexBuffer(d3dx::D3DLOCK_READONLY, reinterpret_cast<void**>(&v))))
    return;
  material->bumpColors.resize(mesh->GetNumVertices());
  for (DWORD i = 0; i < mesh->GetNumVertices(); ++i)
    std::memcpy(&material->bumpColors[i], v + std::size_t{i} * mesh->GetNumBytesPerVertex() + at, 4);
  mesh->UnlockVertexBuffer();
}

// Writes the second texture coordinates of the subset's own vertices as the first ones times
// multiU and multiV; with multiU = 4, a u of 0.25 becomes 1.0. Any second set loaded with the
// model is overwritten, and a vertex shared by two such subsets ends with the scale of the one set
// up last.
void ScaleSecondCoordinates(D3DMesh* c, const SModelSubsetInfo& s, const SFieldMaterialExtend& material) {
  d3dx::Mesh* mesh = SourceMesh(c);
  const int t0 = mesh ? D3D_FindMeshVertexElementOffset(mesh, D3DDECLUSAGE_TEXCOORD, 0) : -1;
  const int t1 = mesh ? D3D_FindMeshVertexElementOffset(mesh, D3DDECLUSAGE_TEXCOORD, 1) : -1;
  std::uint8_t* v = nullptr;
  if (t0 < 0 || t1 < 0 || FAILED(mesh->LockVertexBuffer(0, reinterpret_cast<void**>(&v)))) return;
  for (DWORD index : s.vertices) {
    if (index >= mesh->GetNumVertices()) continue;
    std::uint8_t* vertex = v + std::size_t{index} * mesh->GetNumBytesPerVertex();
    float uv[2];
    std::memcpy(uv, vertex + t0, 8);
    uv[0] *= material.multiU;
    uv[1] *= material.multiV;
    std::memcpy(vertex + t1, uv, 8);
  }
  mesh->UnlockVertexBuffer();
}

// Reads the first 12 bytes of the vertex, so the position must be the first element, and the
// caller must hold the lock and have checked the index.
D3DXVECTOR3 Position(const d3dx::Mesh& mesh, const std::uint8_t* v, DWORD index) {
  D3DXVECTOR3 p;
  std::memcpy(&p, v + std::size_t{index} * mesh.GetNumBytesPerVertex(), 12);
  return p;
}

// Adds the subset's centre and the normal of its first triangle to the context's water sums. One
// triangle speaks for the whole subset, which suits flat surfaces. Every early return comes before
// the first addition, so waterCount matches the number of subsets in the sums.
void AddWater(D3DMesh* c, const SModelSubsetInfo& s, SModelLoadContext* ctx) {
  d3dx::Mesh* mesh = c->MeshData.pMesh.get();
  const d3dx::AttributeRange* range = nullptr;
  // Ranges without faces are passed over, since the first triangle is read from the start of the
  // range.
  for (const d3dx::AttributeRange& r : c->attributeTable)
    if (r.AttribId == static_cast<DWORD>(s.subset) && r.FaceCount > 0) {
      range = &r;
      break;
    }
  if (!mesh || !range) return;
  const std::uint8_t* v = nullptr;
  if (FAILED(mesh->LockVertexBuffer(d3dx::D3DLOCK_READONLY, reinterpret_cast<void**>(const_cast<std::uint8_t**>(&v)))))
    return;
  const DWORD count = mesh->GetNumVertices();
  const DWORD i0 = mesh->Index(range->FaceStart, 0), i1 = mesh->Index(range->FaceStart, 1),
              i2 = mesh->Index(range->FaceStart, 2);
  // The indices are checked before any vertex is read, and this exit has to release the lock
  // itself.
  if (i0 >= count || i1 >= count || i2 >= count) {
    mesh->UnlockVertexBuffer();
    return;
  }
  D3DXVECTOR3 a = Position(*mesh, v, i0) - Position(*mesh, v, i1), b = Position(*mesh, v, i1) - Position(*mesh, v, i2);
  mesh->UnlockVertexBuffer();
  D3DXVec3Normalize(&a, &a);
  D3DXVec3Normalize(&b, &b);
  D3DXVECTOR3 normal;
  // The winding decides the side the normal points to: corners (0,0,0), (0,0,1), (1,0,0) give
  // edges along (0,0,-1) and (-1,0,1), and their cross product points to +y, upwards.
  D3DXVec3Cross(&normal, &a, &b);
  D3DXVec3Normalize(&normal, &normal);
  ctx->waterUpperSum = ctx->waterUpperSum + s.centre;
  ctx->waterLowerSum = ctx->waterLowerSum + s.centre;
  ctx->waterNormalSum = ctx->waterNormalSum + normal;
  D3DXVECTOR3 lo, hi;
  if (SUCCEEDED(GetSubsetBounds(s.vertices, &lo, &hi, c))) {
    ctx->waterUpperSum.y = std::max(ctx->waterUpperSum.y, hi.y);
    ctx->waterLowerSum.y = std::min(ctx->waterLowerSum.y, lo.y);
  }
  ++ctx->waterCount;
}

std::string FileNamePart(const std::string& path) { return MbFileNamePart(path.c_str()); }

}  // namespace

FieldDeviceAbilities CurrentFieldDeviceAbilities() {
  if (g_testAbilities) return *g_testAbilities;
  return {IsPixelShader2Available(), IsVertexShader2Available(), HasStencilBuffer()};
}

// Keeps the pointer and not a copy; null returns to asking the device.
void SetFieldDeviceAbilitiesForTest(const FieldDeviceAbilities* abilities) { g_testAbilities = abilities; }

std::string SubsetTexturePath(const D3DMesh* c, DWORD subset) {
  if (!c) return {};
  // The recorded path comes first because it exists even when loading the texture failed; the
  // loaded texture's own path is only the fallback.
  if (subset < c->texturePaths.size() && !c->texturePaths[subset].empty()) return c->texturePaths[subset];
  if (subset < c->textures.size() && c->textures[subset] && c->textures[subset]->sourcePath)
    return c->textures[subset]->sourcePath;
  return {};
}

std::vector<std::string> AnimationFrameNames(const std::string& texturePath, int frames) {
  const std::string file = FileNamePart(texturePath);
  const std::size_t dot = file.rfind('.');
  const std::string title = dot == std::string::npos ? file : file.substr(0, dot);
  const std::string extension = dot == std::string::npos ? "" : file.substr(dot);
  std::size_t digits = 0;
  // At most nine trailing digits are taken as the number, so it fits a 32-bit long; longer runs
  // leave their leading digits in the stem.
  while (digits < title.size() && digits < 9 && std::isdigit(static_cast<unsigned char>(title[title.size() - 1 - digits])))
    ++digits;
  const std::string stem = title.substr(0, title.size() - digits);
  const long first = digits ? std::strtol(title.c_str() + stem.size(), nullptr, 10) : 0;
  std::vector<std::string> names;
  for (int k = 0; k < frames; ++k) {
    char number[32];
    // The width is a minimum, so "water98.png" with 3 frames gives water98, water99, water100. A
    // title without digits has width 0 and starts at 0: "fire.png" gives fire0, fire1 and so on.
    std::snprintf(number, sizeof number, "%0*ld", static_cast<int>(digits), first + k);
    names.push_back(MakeSiblingPath(texturePath.c_str(), (stem + number + extension).c_str()));
  }
  return names;
}

// Every path returns S_OK, so a missing texture, a refused clone or an absent entry never stops
// the preparation of the model; the subset just goes on with what it has. The numbered steps
// depend on their order: the flags must be final before the handlers and the format, and the
// format must have grown before steps 8 and 9 touch the vertices.
HRESULT SetupFieldSubset(CModel*, D3DFrame*, D3DMesh* c, SModelSubsetInfo* s, SModelLoadContext* ctx) {
  // A subset that already has a material or a draw handler is left as it is, so a second call does
  // no harm.
  if (!c || !s || s->material || s->draw || c->Materials.empty()) return S_OK;
  const DWORD index = static_cast<DWORD>(s->subset);
  if (index >= c->Materials.size()) return S_OK;
  const std::string texturePath = SubsetTexturePath(c, index);
  // 1. The entry: by material name, else by texture file name; the defaults without one.
  const SXFileMaterialExtend* entry = nullptr;
  if (ctx && ctx->extend) {
    // A subset beyond the name list, or one without a name, passes null and is matched by its
    // texture path alone.
    const auto& name = index < c->materialNames.size() ? c->materialNames[index] : std::optional<std::string>();
    entry = ctx->extend->FindSubset(name ? name->c_str() : nullptr, texturePath.c_str());
  }
  const SXFileMaterialExtend defaults;
  const SXFileMaterialExtend& e = entry ? *entry : defaults;
  // A copy of the entry's common part, owned by this subset: the steps below write frames, colours
  // and bounds into it, which must not reach the entry or other subsets matching it.
  auto material = std::make_shared<SFieldMaterialExtend>(static_cast<const SCommonMaterialExtend&>(e));
  s->drawGroup = e.drawGroup;
  s->layer = e.layer;
  s->flags = e.flags;
  // 2. What the device cannot do.
  const FieldDeviceAbilities device = CurrentFieldDeviceAbilities();
  if (!device.pixelShader2)
    s->flags &= ~(field_feature::kReflect | field_feature::kNormalMap | field_feature::kUnderWater |
                  field_feature::kShadowDepth | field_feature::kShadowReceive);
  if (!device.vertexShader2)
    s->flags &= ~(field_feature::kReflect | field_feature::kNormalMap | field_feature::kUnderWater);
  // Clearing these bits before the handlers are chosen lets a pocket or clip subset fall through
  // to the ordinary branch, where it keeps its entry's draw group instead of moving to the copy
  // group.
  if (!device.stencil) s->flags &= ~(field_feature::kPocket | field_feature::kClip);
  // 3. Handlers, first match wins.
  std::uint32_t branch = 0;
  // See-through outranks pocket and clip: a subset with both see-through and pocket gets the fade
  // handlers and keeps the draw group of its entry.
  if (s->flags & field_feature::kSeeThrough) {
    s->update = UpdateSeeThroughFade;
    s->draw = DrawSeeThroughSubset;
    material->materialAlpha = c->Materials[index].MatD3D.Diffuse.a;
    branch = field_feature::kSeeThrough;
  } else if (s->flags & field_feature::kPocket) {
    // Replaces the entry's draw group; step 6 comes later, so the base group is the copy group as
    // well.
    s->drawGroup = field_group::kCopy;
    s->draw = DrawFieldSubset;
    branch = field_feature::kPocket;
  } else if (s->flags & field_feature::kClip) {
    s->drawGroup = field_group::kCopy;
    s->draw = DrawSubsetPlain;
    branch = field_feature::kClip;
  } else {
    s->draw = DrawFieldSubset;
    if (s->flags & field_feature::kWater) {
      branch = field_feature::kWater;
      // The under-water feature is reported only for a water subset that also kept its normal map,
      // so on a device without shader 2 support it is never set here.
      if ((s->flags & field_feature::kUnderWater) && (s->flags & field_feature::kNormalMap) && ctx)
        ctx->features |= field_feature::kUnderWater;
    }
  }
  // Bits are only ever added, so the context ends up with the union over all subsets prepared with
  // it.
  if (ctx)
    ctx->features |= branch | (s->flags & (field_feature::kReflect | field_feature::kMulti | field_feature::kBump |
                                           field_feature::kNormalMap));
  // 4. The second layer beside the subset's texture.
  if ((s->flags & field_feature::kMulti) && !material->multiName.empty() && !texturePath.empty()) {
    // The table is indexed by subset and may be shorter than this index; the new slots are null.
    if (c->secondTextures.size() <= index) c->secondTextures.resize(index + 1, nullptr);
    // The slot holds a reference, so an earlier texture is released before its pointer is
    // overwritten.
    if (c->secondTextures[index]) GetModelServices().ReleaseTexture(c->secondTextures[index]);
    c->secondTextures[index] =
        GetModelServices().LoadTexture(MakeSiblingPath(texturePath.c_str(), material->multiName.c_str()).c_str());
  }
  // 5. Animation frames.
  if (!material->animeFrames.empty() && !texturePath.empty()) {
    const auto names = AnimationFrameNames(texturePath, static_cast<int>(material->animeFrames.size()));
    for (std::size_t k = 0; k < names.size(); ++k) {
      D3DTexture* frame = nullptr;
      if (FAILED(D3D_LoadTexture(names[k].c_str(), &frame, 0, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, 1, 0))) frame = nullptr;
      // The material takes ownership of the frame. A file that fails to load leaves a null slot,
      // so the number of frames and the position of the others stay the same.
      material->animeFrames[k].reset(frame);
    }
  }
  // 6. The group a see-through fade returns to.
  material->baseGroup = s->drawGroup;
  // 7. The vertex format the subset's drawing needs.
  GrowVertexFormat(c, s->flags, device.pixelShader2);
  // 8. Bump subsets keep their vertex colours.
  if (s->flags & field_feature::kBump) CopyBumpColours(c, material.get());
  // 9. Second coordinates from the first, scaled.
  if (s->flags & field_feature::kMulti) ScaleSecondCoordinates(c, *s, *material);
  // 10. Water and reflecting subsets give the water plane.
  if ((s->flags & (field_feature::kUnderWater | field_feature::kReflect)) && ctx) AddWater(c, *s, ctx);
  // 11. The see-through ray test needs the subset's box.
  if (s->flags & field_feature::kSeeThrough) {
    // An empty vertex list counts as failure as well, because it gives no box to test a ray
    // against.
    if (FAILED(GetSubsetBounds(s->vertices, &material->boundsMin, &material->boundsMax, c)) || s->vertices.empty()) {
      // Drawn as an ordinary subset instead (it lost the ordinary bit to "@trans").
      s->flags = (s->flags & ~field_feature::kSeeThrough) | 0x1;
      // The handlers chosen in step 3 must go along with the flag, or the fade would keep running
      // on a subset without valid bounds.
      s->draw = DrawFieldSubset;
      s->update = nullptr;
    }
  }
  s->material = std::move(material);
  return S_OK;
}
